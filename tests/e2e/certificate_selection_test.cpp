// The host selects the signing certificate from a real NSS database for "version" requests
// that carry user details.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostexpectations.h"
#include "hostprocess.h"
#include "jsonxx.h"
#include "nssfixture.h"
#include "responsefields.h"
#include "tempdir.h"
#include "textcount.h"

namespace {

// These are the default user's details. userCertificate writes them into each certificate and
// details sends them, so each test changes only what it tests.
const char kName[] = "Jo Citizen";
const char kEmail[] = "jo.citizen@example.com";
const char kAbn[] = "51824753556";

// Changes ASCII letters only, which is enough for hex digits and the e-mail addresses used here.
std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Builds the user_details object: name, email and abn as strings, and aki as an array of strings.
// The array keeps the given order, which the first-AKI rule depends on.
jsonxx::Object details(const std::string& name, const std::string& email, const std::string& abn,
                       const std::vector<std::string>& akis) {
    jsonxx::Array aki;
    for (const std::string& a : akis) aki << a;
    jsonxx::Object object;
    object << "name" << name << "email" << email << "abn" << abn << "aki" << aki;
    return object;
}

jsonxx::Object details(const std::vector<std::string>& akis) {
    // The default user's name, e-mail and ABN, with only the AKI list chosen.
    return details(kName, kEmail, kAbn, akis);
}

// A certificate of the default user with a serial number that identifies it.
CertificateSpec userCertificate(const std::string& label, std::uint8_t serial) {
    // The serial is a single byte, so the answer's serial text is the number passed: 42 gives
    // "42". Fields not set here keep CertificateSpec's defaults, including the AKI that
    // hexText(defaultAki()) requests.
    CertificateSpec spec;
    spec.label = label;
    spec.commonName = kName;
    spec.emailAltNames = {kEmail};
    spec.abn = kAbn;
    spec.serial = {serial};
    return spec;
}

// "d" in the pattern stands for any decimal digit; every other character for itself.
bool matchesPattern(const std::string& text, const std::string& pattern) {
    // The lengths must match first, so the pattern covers the whole text. A 'd' in the pattern can
    // never stand for the letter d itself.
    if (text.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == 'd' ? !digit : text[i] != pattern[i]) return false;
    }
    return true;
}

class CertificateSelectionTest : public ::testing::Test {
protected:
    // Each call starts a new host process. extraEnvironment is applied after TARN_NSS_DB, so a
    // test can point the host at another database by setting that variable there.
    std::unique_ptr<HostProcess> startHost() {
        HostProcess::Options options;
        options.environment = hostEnvironment(home.path());
        options.environment["TARN_NSS_DB"] = store.path();
        for (const auto& [name, value] : extraEnvironment) options.environment[name] = value;
        return std::make_unique<HostProcess>(options);
    }

    // Sends a version request with the user details; returns the parsed answer.
    jsonxx::Object version(HostProcess& host, const jsonxx::Object& userDetails,
                           bool verbose = false) {
        jsonxx::Object request;
        request << "type"
                << "version"
                << "user_details" << userDetails;
        // The log tests send verbose requests and then look for the host's steps in its log.
        if (verbose)
            request << "verbose"
                    << "ON";
        // With no answer, or text that does not parse, the failure is recorded and the caller's
        // checks run on an empty object.
        const auto text = host.request(request.json());
        jsonxx::Object response;
        EXPECT_TRUE(text && response.parse(*text)) << (text ? *text : "no answer");
        return response;
    }

    jsonxx::Object version(const jsonxx::Object& userDetails) {
        // A fresh host serves this single request, so changes to extraEnvironment take effect on
        // every call.
        auto host = startHost();
        return version(*host, userDetails);
    }

    // The host's log file, in the home folder given to hostEnvironment.
    std::string log() const { return readFile(home.file("tarn-signing.log")); }

    // Declared in this order because store is built from data's path, and members are initialised
    // in declaration order.
    TempDir home{"tarn-cert-home"};
    TempDir data{"tarn-cert-db"};
    NssFixture store{data.path()};
    // Variables that override what startHost sets, applied to every host started afterwards.
    std::map<std::string, std::string> extraEnvironment;
};

using responsefields::errorCode;
using responsefields::text;

void expectSelected(const jsonxx::Object& response, const std::string& serial) {
    // serial is the decimal text the answer must carry.
    EXPECT_EQ(text(response, "result"), "ok") << response.json();
    EXPECT_EQ(text(response, "cert_serial"), serial) << response.json();
}

void expectNotFound(const jsonxx::Object& response) {
    // Not found is error 102: the version members are still present and the serial member is
    // absent.
    EXPECT_EQ(text(response, "result"), "error") << response.json();
    EXPECT_EQ(errorCode(response), 102) << response.json();
    EXPECT_EQ(text(response, "error_message"), "Certificate not found");
    EXPECT_FALSE(response.has<jsonxx::String>("cert_serial"));
    EXPECT_EQ(text(response, "version"), "1.0.12.105");
}

TEST_F(CertificateSelectionTest, SelectsTheMatchingCertificateAndDescribesIt) {
    CertificateSpec spec = userCertificate("only", 0x2a);
    spec.notAfter = 1935817689;  // 2031-05-06T07:08:09Z
    store.add(spec);
    // The expiry is written with milliseconds and Z. The issuer text ends with the first eight hex
    // digits of the AKI.
    const jsonxx::Object response = version(details({hexText(defaultAki())}));
    expectSelected(response, "42");
    EXPECT_EQ(text(response, "cert_expiry"), "2031-05-06T07:08:09.000Z");
    EXPECT_EQ(text(response, "cert_issuer"), "Tarn Test CA " + hexText(defaultAki()).substr(0, 8));
    for (const char* member :
         {"major", "minor", "release", "build", "version", "os", "os_type", "install_location"}) {
        EXPECT_TRUE(response.has<jsonxx::String>(member)) << member;
    }
}

TEST_F(CertificateSelectionTest, FirstAkiOfTheListDecidesEvenAgainstALaterExpiry) {
    // Certificate 1 expires in 100 days and certificate 2 in 900. Yet with AKI 1 first, serial 1
    // is chosen: the order of the list decides before expiry does.
    const std::int64_t now = NssFixture::now();
    CertificateSpec first = userCertificate("first-aki", 1);
    first.aki = testAki(1);
    first.notAfter = now + 100 * 86400;
    CertificateSpec second = userCertificate("second-aki", 2);
    second.aki = testAki(2);
    second.notAfter = now + 900 * 86400;
    store.add(first);
    store.add(second);
    auto host = startHost();
    expectSelected(version(*host, details({hexText(testAki(1)), hexText(testAki(2))})), "1");
    expectSelected(version(*host, details({hexText(testAki(2)), hexText(testAki(1))})), "2");
    // Only the second AKI of the list belongs to a candidate: it decides.
    expectSelected(
        version(*host, details({hexText(testAki(3)), hexText(testAki(2)), hexText(testAki(1))})),
        "2");
    // An AKI that no certificate has, sent alone, gives not found.
    expectNotFound(version(*host, details({hexText(testAki(3))})));
}

TEST_F(CertificateSelectionTest, LatestExpiryWinsWithinTheDecidingAki) {
    const std::int64_t now = NssFixture::now();
    const struct {
        const char* label;
        std::uint8_t serial;
        int aki;
        int days;
    } certificates[] = {
        {"a", 1, 1, 100}, {"b", 2, 1, 700}, {"c", 3, 1, 300}, {"d", 4, 2, 2000}, {"e", 5, 1, -5},
    };
    // With AKIs 1 then 2, only AKI 1's certificates compete. b, at 700 days, beats c at 300, a at
    // 100 and the expired e, while d's 2000 days under AKI 2 do not count. AKI 2 alone gets d,
    // serial 4.
    for (const auto& c : certificates) {
        CertificateSpec spec = userCertificate(c.label, c.serial);
        spec.aki = testAki(c.aki);
        spec.notAfter = now + c.days * 86400;
        store.add(spec);
    }
    auto host = startHost();
    expectSelected(version(*host, details({hexText(testAki(1)), hexText(testAki(2))})), "2");
    expectSelected(version(*host, details({hexText(testAki(2))})), "4");
}

TEST_F(CertificateSelectionTest, EqualExpiryFallsBackToTheStoresFixedOrder) {
    // The store's order among certificates of one issuer is their serial number's: the
    // lowest wins a tie, whatever order they were added in and NSS lists them in.
    const std::int64_t notAfter = NssFixture::now() + 400 * 86400;
    // The serials are added out of order, so picking the lowest cannot come from insertion order.
    for (const std::uint8_t serial : {13, 11, 12, 10}) {
        CertificateSpec spec = userCertificate("s" + std::to_string(serial), serial);
        spec.notAfter = notAfter;
        store.add(spec);
    }
    // A later certificate that expires earlier changes nothing.
    CertificateSpec earlier = userCertificate("t", 9);
    earlier.notAfter = notAfter - 86400;
    store.add(earlier);

    // The same request gets the same certificate every time, also after failed searches
    // in between (which change the order NSS lists the database in).
    auto host = startHost();
    // Three rounds on one host, each a hit followed by a miss.
    for (int run = 0; run < 3; ++run) {
        expectSelected(version(*host, details({hexText(defaultAki())})), "10");
        expectNotFound(version(*host, details({hexText(testAki(5))})));
    }
}

TEST_F(CertificateSelectionTest, AkiIsComparedAsLowerCaseHexWithoutSeparators) {
    store.add(userCertificate("only", 7));
    const std::string aki = hexText(defaultAki());
    std::string withColons;
    std::string withSpaces;
    // Two hex digits per byte: for a0b1, the loop builds a0:b1 and a0 b1.
    for (std::size_t i = 0; i < aki.size(); i += 2) {
        withColons += (i ? ":" : "") + aki.substr(i, 2);
        withSpaces += (i ? " " : "") + aki.substr(i, 2);
    }
    // Case is ignored, whether all or part of the text is upper case. Colons, spaces, a missing
    // first byte, an extra byte and the empty text all fail, so only the exact run of hex digits
    // matches.
    const struct {
        std::string aki;
        bool matches;
    } rows[] = {
        {aki, true},
        {upper(aki), true},
        {upper(aki.substr(0, 20)) + aki.substr(20), true},
        {withColons, false},
        {upper(withColons), false},
        {withSpaces, false},
        {aki.substr(2), false},
        {aki + "00", false},
        {"", false},
    };
    auto host = startHost();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.aki);
        const jsonxx::Object response = version(*host, details({row.aki}));
        if (row.matches) {
            expectSelected(response, "7");
        } else {
            expectNotFound(response);
        }
    }
}

TEST_F(CertificateSelectionTest, EmailIgnoresCaseNameDoesNot) {
    CertificateSpec spec = userCertificate("mixed", 9);
    spec.commonName = "Jo Citizen";
    spec.emailAltNames = {"Jo.Citizen@Example.COM"};
    store.add(spec);
    const std::string aki = hexText(defaultAki());
    // The e-mail matches in any case. The name must match exactly, including case and a trailing
    // space. A shortened domain or another local part fails.
    const struct {
        std::string name;
        std::string email;
        bool matches;
    } rows[] = {
        {"Jo Citizen", "jo.citizen@example.com", true},
        {"Jo Citizen", "JO.CITIZEN@EXAMPLE.COM", true},
        {"Jo Citizen", "Jo.Citizen@Example.COM", true},
        {"jo citizen", "jo.citizen@example.com", false},
        {"JO CITIZEN", "jo.citizen@example.com", false},
        {"Jo", "jo.citizen@example.com", false},
        {"Jo Citizen ", "jo.citizen@example.com", false},
        {"Jo Citizen", "jo.citizen@example.co", false},
        {"Jo Citizen", "other@example.com", false},
    };
    auto host = startHost();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name + " / " + row.email);
        const jsonxx::Object response = version(*host, details(row.name, row.email, kAbn, {aki}));
        if (row.matches) {
            expectSelected(response, "9");
        } else {
            expectNotFound(response);
        }
    }
}

// Which subject attribute is the name and which address is the e-mail.
TEST_F(CertificateSelectionTest, NameAndEmailComeFromTheirFirstSource) {
    struct Row {
        const char* label;
        std::optional<std::string> commonName, unit, organisation, emailAttribute;
        std::vector<std::string> altNames;
        std::string requestName, requestEmail;
    };
    // Each row describes one certificate's subject and the name and e-mail a request must give to
    // select it. The name comes from the common name, else the unit, else the organisation, else
    // the e-mail attribute. The e-mail comes from the first alternative name, else the e-mail
    // attribute.
    const std::vector<Row> rows = {
        {"cn",
         "Common",
         "Unit",
         "Org",
         "rdn@example.com",
         {"san@example.com"},
         "Common",
         "san@example.com"},
        {"ou",
         std::nullopt,
         "Unit",
         "Org",
         std::nullopt,
         {"san@example.com"},
         "Unit",
         "san@example.com"},
        {"o", std::nullopt, std::nullopt, "Org", "rdn@example.com", {}, "Org", "rdn@example.com"},
        {"mail",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         "only@example.com",
         {},
         "only@example.com",
         "only@example.com"},
        {"san2",
         "Two Alt",
         std::nullopt,
         std::nullopt,
         "rdn@example.com",
         {"first@example.com", "second@example.com"},
         "Two Alt",
         "first@example.com"},
    };
    // Serials 30 to 34 go in row order. The second loop restarts at 30, so each row expects its
    // own certificate's serial.
    std::uint8_t serial = 30;
    for (const Row& row : rows) {
        CertificateSpec spec = userCertificate(row.label, serial++);
        spec.commonName = row.commonName;
        spec.organisationalUnit = row.unit;
        spec.organisation = row.organisation;
        spec.emailAttribute = row.emailAttribute;
        spec.emailAltNames = row.altNames;
        store.add(spec);
    }
    auto host = startHost();
    serial = 30;
    const std::string aki = hexText(defaultAki());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        expectSelected(version(*host, details(row.requestName, row.requestEmail, kAbn, {aki})),
                       std::to_string(serial++));
    }
    // Not the first alternative name, not the attribute behind an alternative name, not the
    // unit behind a common name.
    expectNotFound(version(*host, details("Two Alt", "second@example.com", kAbn, {aki})));
    // The first of these rows gives the attribute while an alternative name exists; the second
    // gives the unit while a common name exists.
    expectNotFound(version(*host, details("Common", "rdn@example.com", kAbn, {aki})));
    expectNotFound(version(*host, details("Unit", "rdn@example.com", kAbn, {aki})));
}

TEST_F(CertificateSelectionTest, UnusableCertificatesAreNeverCandidates) {
    const std::int64_t now = NssFixture::now();
    CertificateSpec noKeyUsage = userCertificate("no-key-usage", 51);
    noKeyUsage.keyUsage = std::nullopt;
    CertificateSpec noSigning = userCertificate("no-signing", 52);
    noSigning.keyUsage = keyusage::nonRepudiation | keyusage::keyEncipherment;
    CertificateSpec noPrivateKey = userCertificate("no-private-key", 53);
    noPrivateKey.withPrivateKey = false;
    CertificateSpec otherAbn = userCertificate("other-abn", 54);
    otherAbn.abn = "51824753557";
    CertificateSpec noAbn = userCertificate("no-abn", 55);
    noAbn.abn = std::nullopt;
    CertificateSpec noAki = userCertificate("no-aki", 56);
    noAki.aki = std::nullopt;
    CertificateSpec shortAbn = userCertificate("short-abn", 57);
    shortAbn.rawExtensions = {{"1.2.36.1.333.1", {0x13}}};
    CertificateSpec shortAki = userCertificate("short-aki", 58);
    shortAki.rawExtensions = {{"2.5.29.35", {0x30, 0x00}}};
    CertificateSpec badKeyUsage = userCertificate("bad-key-usage", 59);
    badKeyUsage.rawExtensions = {{"2.5.29.15", {0x04, 0x01, 0x80}}};
    // Each certificate breaks one requirement but otherwise keeps the default user's details.
    // Three of them carry raw extension values in place of generated ones. All of them expire far
    // later than the usable one added below.
    std::vector<CertificateSpec> unusable = {noKeyUsage, noSigning, noPrivateKey, otherAbn,   noAbn,
                                             noAki,      shortAbn,  shortAki,     badKeyUsage};
    for (CertificateSpec& spec : unusable) {
        spec.notAfter = now + 3000 * 86400;
        store.add(spec);
    }
    auto host = startHost();
    // The empty and all-zero AKIs match nothing. The not-found answer shows that even the
    // certificate without an AKI is not selected by them.
    const std::vector<std::string> akis = {hexText(defaultAki()), "", "00000000"};
    expectNotFound(version(*host, details(akis)));

    // Next to them, a usable certificate that expires much earlier is chosen.
    CertificateSpec usable = userCertificate("usable", 60);
    usable.notAfter = now + 10 * 86400;
    store.add(usable);
    // A new host is started after the usable certificate is added, and it selects that certificate
    // even though every unusable one expires later.
    host = startHost();
    expectSelected(version(*host, details(akis)), "60");
    // waitExit with 100 returns nothing while the host is still running.
    EXPECT_EQ(host->waitExit(100), std::nullopt) << "the host still serves";
}

TEST_F(CertificateSelectionTest, ShortExtensionValuesCompareWhatIsThere) {
    // An ABN extension of just its two header bytes holds the empty ABN.
    CertificateSpec emptyAbn = userCertificate("empty-abn", 61);
    emptyAbn.abn = "";
    store.add(emptyAbn);
    auto host = startHost();
    // The empty ABN in the certificate matches only an empty ABN in the request.
    expectSelected(version(*host, details(kName, kEmail, "", {hexText(defaultAki())})), "61");
    expectNotFound(version(*host, details(kName, kEmail, kAbn, {hexText(defaultAki())})));
}

TEST_F(CertificateSelectionTest, SameDetailsReuseTheSelectionWithoutSearching) {
    store.add(userCertificate("only", 70));
    auto host = startHost();
    const std::string aki = hexText(defaultAki());
    // The first request searches the store. The second, and the third with its e-mail and AKI in
    // upper case, reuse the selection.
    expectSelected(version(*host, details({aki}), true), "70");
    expectSelected(version(*host, details({aki}), true), "70");
    // The e-mail address and the AKI list are compared without regard to case.
    expectSelected(version(*host, details(kName, upper(kEmail), kAbn, {upper(aki)}), true), "70");
    const std::string text = log();
    EXPECT_EQ(count(text, "Finding signing certificate in system certificate store"), 1) << text;
    EXPECT_EQ(count(text, "Using existing signing certificate"), 2) << text;
    // The third request's upper-case AKI list appears once, written as it was sent.
    EXPECT_EQ(count(text, "CertificateSelection - Request AKI list = " + upper(aki)), 1) << text;
}

TEST_F(CertificateSelectionTest, SelectionLogsItsStepsInVerboseMode) {
    store.add(userCertificate("only", 71));
    auto host = startHost();
    // The list puts ff, which no certificate has, before the default AKI. Serial 71 is logged in
    // hex as 47.
    expectSelected(version(*host, details({"ff", hexText(defaultAki())}), true), "71");
    const std::string text = log();
    // Each line is searched for anywhere in the log, not in order. Lines that end after "= " are
    // prefixes, because their values vary.
    const std::vector<std::string> lines = {
        "DEBUG CertificateSelection - Request name = Jo Citizen",
        "DEBUG CertificateSelection - Request email = jo.citizen@example.com",
        "DEBUG CertificateSelection - Request ABN = 51824753556",
        "DEBUG CertificateSelection - Request AKI list = ff, " + hexText(defaultAki()),
        "INFO  CertificateSelection - Finding signing certificate in system certificate store",
        "DEBUG CertificateSelection - Certificate name = Jo Citizen",
        "DEBUG CertificateSelection - Certificate email = jo.citizen@example.com",
        "DEBUG CertificateSelection - Certificate ABN = 51824753556",
        "DEBUG CertificateSelection - Key usage includes Digital Signature = true",
        "DEBUG CertificateSelection - Certificate AKI = " + hexText(defaultAki()),
        "INFO  CertificateSelection - Found certificate match",
        "DEBUG CertificateSelection - Certificate serial number (hex) = 47",
        "DEBUG CertificateSelection - Base64 encoded certificate = ",
        "DEBUG CertificateSelection - Certificate not valid after date = ",
        "DEBUG CertificateSelection - Selected certificate serial number (hex) = 47",
        "DEBUG CertificateSelection - Certificate issuer name = Tarn Test CA "};
    for (const std::string& line : lines) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

TEST_F(CertificateSelectionTest, AfterAFailedSearchTheSameDetailsSearchAgain) {
    store.add(userCertificate("only", 72));
    auto host = startHost();
    const jsonxx::Object found = details({hexText(defaultAki())});
    expectSelected(version(*host, found, true), "72");
    expectNotFound(version(*host, details({hexText(testAki(5))}), true));
    expectSelected(version(*host, found, true), "72");
    const std::string text = log();
    // A failed search drops the remembered selection, so all three requests search and none reuse.
    EXPECT_EQ(count(text, "Finding signing certificate in system certificate store"), 3) << text;
    EXPECT_EQ(count(text, "Using existing signing certificate"), 0) << text;
}

TEST_F(CertificateSelectionTest, EmptyDetailsSelectNothingAndAreRefusedAsExpired) {
    store.add(userCertificate("only", 73));
    auto host = startHost();
    // With empty name, e-mail, ABN and AKI list, no search is logged. The answer is 107, with
    // empty expiry and issuer and serial 0.
    const jsonxx::Object response = version(*host, details("", "", "", {}), true);
    EXPECT_EQ(text(response, "result"), "error");
    EXPECT_EQ(errorCode(response), 107);
    EXPECT_EQ(text(response, "error_message"), "Certificate expired");
    EXPECT_EQ(text(response, "cert_expiry"), "");
    EXPECT_EQ(text(response, "cert_issuer"), "");
    EXPECT_EQ(text(response, "cert_serial"), "0");
    EXPECT_EQ(text(response, "version"), "1.0.12.105");
    EXPECT_EQ(count(log(), "Finding signing certificate"), 0);
    // An empty AKI list with real details can choose nothing.
    expectNotFound(version(*host, details({})));
}

TEST_F(CertificateSelectionTest, ExpiredSelectionIsAnsweredWithAllMembers) {
    const std::int64_t now = NssFixture::now();
    // Valid from 400 days ago until a day ago, so it is selected and then refused as expired. Its
    // expiry varies with now, so only the shape of the text is checked.
    CertificateSpec expired = userCertificate("expired", 74);
    expired.notBefore = now - 400 * 86400;
    expired.notAfter = now - 86400;
    store.add(expired);
    auto host = startHost();
    const jsonxx::Object response = version(*host, details({hexText(defaultAki())}));
    EXPECT_EQ(text(response, "result"), "error");
    EXPECT_EQ(errorCode(response), 107);
    EXPECT_EQ(text(response, "error_message"), "Certificate expired");
    EXPECT_EQ(text(response, "cert_serial"), "74");
    EXPECT_EQ(text(response, "cert_issuer"), "Tarn Test CA " + hexText(defaultAki()).substr(0, 8));
    EXPECT_TRUE(matchesPattern(text(response, "cert_expiry"), "dddd-dd-ddTdd:dd:dd.000Z"))
        << text(response, "cert_expiry");
    for (const char* member :
         {"major", "minor", "release", "build", "version", "os", "os_type", "install_location"}) {
        EXPECT_TRUE(response.has<jsonxx::String>(member)) << member;
    }
    // The host goes on serving; a certificate that is not valid yet is not refused.
    CertificateSpec future = userCertificate("future", 75);
    // Another name keeps the expired certificate out of this request's candidates.
    future.commonName = "Future User";
    future.notBefore = now + 30 * 86400;
    future.notAfter = now + 90 * 86400;
    store.add(future);
    // Started after the future certificate was added, like the host in the unusable-certificate
    // test.
    host = startHost();
    expectSelected(version(*host, details("Future User", kEmail, kAbn, {hexText(defaultAki())})),
                   "75");
}

TEST_F(CertificateSelectionTest, SerialNumberAndExpiryTexts) {
    // Serials are read as unsigned: 0xff gives 255, and 01 02 0a gives 66058. From 0x80 followed
    // by seven zero bytes upwards, and for longer serials, the text is capped at
    // 9223372036854775807, the largest signed 64-bit value.
    const struct {
        Bytes serial;
        std::string decimal;
    } rows[] = {
        {{0x0a}, "10"},
        {{0xff}, "255"},
        {{0x01, 0x02, 0x0a}, "66058"},
        {{0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe}, "9223372036854775806"},
        {{0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, "9223372036854775807"},
        {{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "9223372036854775807"},
        {{0xc3, 0x5a, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d,
          0x0e},
         "9223372036854775807"},
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}, "9223372036854775807"},
    };
    const struct {
        std::int64_t notAfter;
        std::string text;
    } times[] = {
        {1935817689, "2031-05-06T07:08:09.000Z"},
        {2524607999, "2049-12-31T23:59:59.000Z"},
        {2524608000, "2050-01-01T00:00:00.000Z"},
    };
    // The eight rows cycle through the three times by index % 3, in both loops, so each row
    // expects the time it was given.
    int index = 0;
    for (const auto& row : rows) {
        CertificateSpec spec = userCertificate("serial" + std::to_string(index), 0);
        // Each certificate gets its own common name, so every request selects exactly one. The
        // serial 0 passed above is replaced by the row's bytes.
        spec.commonName = "Serial User " + std::to_string(index);
        spec.serial = row.serial;
        spec.notAfter = times[index % 3].notAfter;
        store.add(spec);
        ++index;
    }
    auto host = startHost();
    index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.decimal);
        const jsonxx::Object response = version(
            *host,
            details("Serial User " + std::to_string(index), kEmail, kAbn, {hexText(defaultAki())}));
        expectSelected(response, row.decimal);
        EXPECT_EQ(text(response, "cert_expiry"), times[index % 3].text);
        ++index;
    }
}

TEST_F(CertificateSelectionTest, MalformedUserDetailsAreAnsweredAndTheHostKeepsServing) {
    store.add(userCertificate("only", 76));
    const std::string name = "Name is missing from the signing request message";
    const std::string email = "Email is missing from the signing request message";
    const std::string abn = "ABN is missing from the signing request message";
    const std::string aki = "AKI list is missing from the signing request message";
    // Each row lacks one member or gives it with the wrong type, including an AKI list with a
    // non-string entry. The empty object reports the name.
    const struct {
        const char* details;
        const std::string& message;
    } rows[] = {
        {R"({})", name},
        {R"({"name":1,"email":"e","abn":"a","aki":[]})", name},
        {R"({"name":"n","abn":"a","aki":[]})", email},
        {R"({"name":"n","email":null,"abn":"a","aki":[]})", email},
        {R"({"name":"n","email":"e","aki":[]})", abn},
        {R"({"name":"n","email":"e","abn":["a"],"aki":[]})", abn},
        {R"({"name":"n","email":"e","abn":"a"})", aki},
        {R"({"name":"n","email":"e","abn":"a","aki":"ab"})", aki},
        {R"({"name":"n","email":"e","abn":"a","aki":["ab",7]})", aki},
        {R"({"name":"n","email":"e","abn":"a","aki":[{}]})", aki},
    };
    auto host = startHost();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.details);
        const auto answer =
            host->request(std::string(R"({"type":"version","user_details":)") + row.details + "}");
        jsonxx::Object response;
        ASSERT_TRUE(answer && response.parse(*answer)) << (answer ? *answer : "no answer");
        EXPECT_EQ(responsefields::errorCode(response), 101) << *answer;
        EXPECT_EQ(responsefields::text(response, "error_message"), row.message);
        EXPECT_EQ(responsefields::text(response, "result"), "error");
        // The version members come before the failure.
        EXPECT_EQ(responsefields::text(response, "version"), "1.0.12.105");
        EXPECT_FALSE(response.has<jsonxx::String>("cert_serial")) << *answer;
    }
    // After ten malformed details, a plain version request is answered as usual.
    EXPECT_EQ(host->request(R"({"type":"version"})"), hostexpectations::versionResponse());
}

TEST_F(CertificateSelectionTest, UserDetailsOfAnotherKindAreIgnored) {
    store.add(userCertificate("only", 77));
    auto host = startHost();
    // A string, an array and null in user_details are each treated as if the member were absent.
    for (const char* request : {R"({"type":"version","user_details":"Jo Citizen"})",
                                R"({"type":"version","user_details":["Jo Citizen"]})",
                                R"({"type":"version","user_details":null})"}) {
        EXPECT_EQ(host->request(request), hostexpectations::versionResponse()) << request;
    }
}

TEST_F(CertificateSelectionTest, StoreFailuresAreLoggedWithTheirPathAndName) {
    store.add(userCertificate("only", 79));
    const std::string good = store.path();
    const std::string missing = data.file("no-such-folder");
    const std::string corrupt = data.file("corrupt");
    std::filesystem::create_directories(corrupt);
    // Files named as NSS's SQL databases, but filled with one repeated byte.
    writeFile(corrupt + "/cert9.db", std::string(8192, 'x'));
    writeFile(corrupt + "/key4.db", std::string(8192, 'y'));
    const struct {
        const char* what;
        std::string folder;
    } rows[] = {{"missing", missing}, {"corrupt", corrupt}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The log is emptied before each start, so the searched text comes from this row's host.
        writeFile(home.file("tarn-signing.log"), "");
        extraEnvironment["TARN_NSS_DB"] = row.folder;
        auto host = startHost();
        const jsonxx::Object response = version(*host, details({hexText(defaultAki())}));
        EXPECT_EQ(errorCode(response), 100) << response.json();
        // rfind from position 0 finds the prefix only at the start of the message.
        EXPECT_EQ(text(response, "error_message")
                      .rfind("Failed to open system certificate store. System error code = -", 0),
                  0u);
        const std::string text = log();
        // The log names the folder with the sql: prefix, followed by the NSS error name.
        EXPECT_NE(text.find("Cannot open the NSS database sql:" + row.folder + ": SEC_ERROR_"),
                  std::string::npos)
            << text;
    }
    // A database that breaks while the host runs is a store failure, not a missing
    // certificate.
    const std::string copy = data.file("breaks");
    std::filesystem::copy(good, copy);
    extraEnvironment["TARN_NSS_DB"] = copy;
    auto host = startHost();
    expectSelected(version(*host, details({hexText(defaultAki())})), "79");
    for (const char* file : {"/cert9.db", "/key4.db"}) {
        // Both database files are overwritten in place with as many 'z' bytes as they held, after
        // the host has opened them and selected once.
        writeFile(copy + file, std::string(readFile(copy + file).size(), 'z'));
    }
    // Other details, so that the store is searched again; they select the same certificate.
    const jsonxx::Object broken =
        version(*host, details({hexText(testAki(4)), hexText(defaultAki())}), true);
    // Error 100 is the store failure, not 102.
    EXPECT_EQ(errorCode(broken), 100) << broken.json() << log();
}

TEST_F(CertificateSelectionTest, DatabaseLocation) {
    store.add(userCertificate("only", 78));
    const std::string location = store.path();
    const jsonxx::Object request = details({hexText(defaultAki())});
    // "sql:" in front of the folder is accepted.
    extraEnvironment["TARN_NSS_DB"] = "sql:" + location;
    // version(request) starts its own host with the sql: value.
    expectSelected(version(request), "78");

    // A folder that holds no database: the store cannot be opened.
    extraEnvironment["TARN_NSS_DB"] = data.file("missing");
    auto host = startHost();
    jsonxx::Object response = version(*host, request);
    EXPECT_EQ(errorCode(response), 100);
    const std::string prefix = "Failed to open system certificate store. System error code = -";
    const std::string message = text(response, "error_message");
    // After the prefix, at least one character must follow and all of them must be digits: the
    // pattern is as many d's as the rest is long. Together with the prefix's trailing "-", the
    // code reads as a negative number.
    EXPECT_TRUE(message.size() > prefix.size() && message.compare(0, prefix.size(), prefix) == 0 &&
                matchesPattern(message.substr(prefix.size()),
                               std::string(message.size() - prefix.size(), 'd')))
        << "NSS error numbers are negative: " << message;
    EXPECT_FALSE(response.has<jsonxx::String>("cert_serial"));
    EXPECT_NE(log().find("ERROR CertificateSelection - Failed to open system certificate store"),
              std::string::npos);
    // The host goes on serving.
    EXPECT_EQ(host->request(R"({"type":"version"})"), hostexpectations::versionResponse());
}

// Names and contents of the files of a folder.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    // Keyed by file name, so the comparison covers which files exist as well as their bytes.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = readFile(entry.path().string());
    }
    return files;
}

TEST_F(CertificateSelectionTest, TheDatabaseIsOnlyRead) {
    store.add(userCertificate("only", 80));
    const std::map<std::string, std::string> before = snapshot(store.path());
    {
        auto host = startHost();
        expectSelected(version(*host, details({hexText(defaultAki())})), "80");
        expectNotFound(version(*host, details({hexText(testAki(4))})));
        // The host is closed and has exited before the second snapshot is taken.
        host->closeInput();
        EXPECT_EQ(host->waitExit(), 0);
    }
    // Names and bytes must be unchanged after a hit and a miss.
    EXPECT_TRUE(snapshot(store.path()) == before);
}

TEST_F(CertificateSelectionTest, DefaultDatabaseIsInTheHomeFolder) {
    // The store is made in .pki under the home folder and TARN_NSS_DB is not set, so the host can
    // find it only by its default location.
    NssFixture homeStore(home.file(".pki"));
    homeStore.add(userCertificate("home", 79));
    homeStore.path();
    HostProcess::Options options;
    options.environment = hostEnvironment(home.path());
    HostProcess host(options);
    expectSelected(version(host, details({hexText(defaultAki())})), "79");
}

}  // namespace
