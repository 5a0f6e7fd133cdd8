// The certificate selection rules against the current user's "MY" store through CryptoAPI,
// as one table: certificates with chosen facts in the store, requests with user details, and
// the certificate each request selects (by its serial number) or the error it gets.
#include <algorithm>

#include "responsefields.h"
#include "winehosttest.h"

namespace {

using responsefields::errorCode;
using responsefields::text;

// Every certificate carries these user details unless its spec changes them. The requests vary
// them to test matching.
const char kName[] = "Jo Citizen";
const char kEmail[] = "jo.citizen@example.com";
const char kAbn[] = "51824753556";
// Seconds in a day, because notAfter and now() count seconds.
constexpr std::int64_t kDay = 86400;

std::string upper(std::string value) {
    // The cast to unsigned char keeps std::toupper defined for bytes above 127.
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return value;
}

// Puts separator between each pair of hex digits. For example, "a1b2" with ":" gives "a1" at i =
// 0, then ":b2" at i = 2, which is "a1:b2".
std::string separated(const std::string& hex, const std::string& separator) {
    std::string result;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        result += (i ? separator : "") + hex.substr(i, 2);
    return result;
}

// The AKI as hex text, the form in which requests carry it.
std::string aki(int number) {
    return hexText(testAki(number));
}

// A usable signer under the numbered AKI that expires daysLeft days from now. Later tests change
// single fields through specs.back().
CertificateSpec certificate(const std::string& label, Bytes serial, int akiNumber,
                            std::int64_t daysLeft) {
    CertificateSpec spec;
    spec.label = label;
    spec.commonName = kName;
    spec.emailAltNames = {kEmail};
    spec.abn = kAbn;
    spec.aki = testAki(akiNumber);
    spec.serial = std::move(serial);
    spec.notAfter = testcertificates::now() + daysLeft * kDay;
    return spec;
}

class SelectionTest : public WineHostTest {};

TEST_F(SelectionTest, EachRequestSelectsItsCertificateOrNone) {
    const std::int64_t now = testcertificates::now();
    // a and b share AKI 1, so b (700 days) beats a (100 days). c is alone under AKI 2.
    std::vector<CertificateSpec> specs = {
        certificate("a", {1}, 1, 100),
        certificate("b", {2}, 1, 700),
        certificate("c", {3}, 2, 2000),
    };
    // Unusable, although they would win on expiry.
    specs.push_back(certificate("no-key", {4}, 1, 3000));
    // Every certificate from no-key to bad-key-usage is under AKI 1 with 3000 days, more than b's
    // 700. The AKI 1 row still expecting "2" shows each of them was passed over.
    specs.back().withPrivateKey = false;
    specs.push_back(certificate("no-signing", {5}, 1, 3000));
    specs.back().keyUsage = keyusage::nonRepudiation | keyusage::keyEncipherment;
    specs.push_back(certificate("no-key-usage", {6}, 1, 3000));
    specs.back().keyUsage = std::nullopt;
    specs.push_back(certificate("other-abn", {7}, 1, 3000));
    // This ABN differs from kAbn in its last digit only. The "another ABN" row selects serial 7 by
    // it, because the other AKI 1 certificates carry kAbn.
    specs.back().abn = "51824753557";
    specs.push_back(certificate("no-abn", {8}, 1, 3000));
    specs.back().abn = std::nullopt;
    specs.push_back(certificate("short-aki", {17}, 1, 3000));
    // The authority key identifier holds an empty DER SEQUENCE, so there is no key identifier to
    // match.
    specs.back().rawExtensions = {{"2.5.29.35", {0x30, 0x00}}};
    // Key usage that is not a bit string: CertGetIntendedKeyUsage fails.
    specs.push_back(certificate("bad-key-usage", {18}, 1, 3000));
    specs.back().rawExtensions = {{"2.5.29.15", {0x04, 0x01, 0x80}}};
    // Names and e-mail addresses.
    specs.push_back(certificate("mixed-mail", {9}, 3, 300));
    specs.back().emailAltNames = {"Other.Person@Example.COM"};
    specs.push_back(certificate("upper-name", {10}, 4, 300));
    specs.back().commonName = upper(kName);
    specs.push_back(certificate("unit", {14}, 7, 300));
    specs.back().commonName = std::nullopt;
    specs.back().organisationalUnit = "Unit Name";
    specs.back().organisation = "Org Name";
    specs.push_back(certificate("org", {15}, 7, 300));
    specs.back().commonName = std::nullopt;
    specs.back().organisation = "Org Only";
    specs.back().emailAttribute = "rdn@example.com";
    specs.back().emailAltNames = {"san@example.com", "second@example.com"};
    specs.push_back(certificate("mail-only", {16}, 7, 300));
    specs.back().commonName = std::nullopt;
    specs.back().emailAttribute = "only@example.com";
    specs.back().emailAltNames = {};
    // Equal expiry: store order decides.
    specs.push_back(certificate("tie-1", {11}, 5, 0));
    specs.push_back(certificate("tie-2", {12}, 5, 0));
    // Both ties expire at the same moment, 400 days on, which overrides the 0 days they were made
    // with.
    specs[specs.size() - 2].notAfter = specs.back().notAfter = now + 400 * kDay;
    // Expired; a large serial number; a fixed expiry.
    specs.push_back(certificate("expired", {13}, 6, -1));
    // notBefore moves back so that it stays before a notAfter one day in the past.
    specs.back().notBefore = now - 400 * kDay;
    // Eight bytes with the top bit set is above the signed 64-bit range. The row expects
    // 9223372036854775807, the largest signed 64-bit value.
    specs.push_back(certificate("big-serial", {0x80, 0, 0, 0, 0, 0, 0, 0}, 8, 0));
    specs.back().notAfter = 1935817689;  // 2031-05-06T07:08:09Z

    std::map<std::string, IssuedCertificate> issued;
    // Kept by label, so later rows can look up a certificate's thumbprint.
    for (const CertificateSpec& spec : specs) issued[spec.label] = store().add(spec);
    // The tie goes to the one the store lists first.
    const std::vector<std::string> order = store().storeOrder();
    // The index of a certificate's thumbprint in the store listing. A thumbprint that is not
    // listed gives order.size().
    const auto position = [&order](const IssuedCertificate& c) {
        return std::find(order.begin(), order.end(), WineCertStore::thumbprint(c)) - order.begin();
    };
    // The expected serial for equal expiry depends on which tie the store lists first, so it is
    // computed here and not fixed.
    const std::string tieWinner =
        position(issued["tie-1"]) < position(issued["tie-2"]) ? "11" : "12";

    // These sentinel outcomes cannot equal any serial number, which is all digits.
    const std::string notFound = "not found";
    const std::string expired = "expired";
    const struct {
        const char* what;
        jsonxx::Object details;
        std::string outcome;  // the serial number selected, notFound or expired
    } rows[] = {
        {"latest expiry within the AKI", userDetails(kName, kEmail, kAbn, {aki(1)}), "2"},
        {"first AKI of the list decides", userDetails(kName, kEmail, kAbn, {aki(2), aki(1)}), "3"},
        {"an AKI without candidates is passed over",
         userDetails(kName, kEmail, kAbn, {aki(9), aki(2), aki(1)}), "3"},
        {"AKI in upper case", userDetails(kName, kEmail, kAbn, {upper(aki(1))}), "2"},
        {"AKI with colons", userDetails(kName, kEmail, kAbn, {separated(aki(1), ":")}), notFound},
        {"AKI with blanks", userDetails(kName, kEmail, kAbn, {separated(aki(1), " ")}), notFound},
        {"no AKI", userDetails(kName, kEmail, kAbn, {}), notFound},
        {"e-mail in upper case", userDetails(kName, upper(kEmail), kAbn, {aki(1)}), "2"},
        {"name in lower case", userDetails("jo citizen", kEmail, kAbn, {aki(1)}), notFound},
        {"part of the name", userDetails("Jo", kEmail, kAbn, {aki(1)}), notFound},
        {"another ABN", userDetails(kName, kEmail, "51824753557", {aki(1)}), "7"},
        {"mixed-case e-mail name", userDetails(kName, "other.person@example.com", kAbn, {aki(3)}),
         "9"},
        {"upper-case name", userDetails(upper(kName), kEmail, kAbn, {aki(4)}), "10"},
        {"the search ignores case, the name match does not",
         userDetails(kName, kEmail, kAbn, {aki(4)}), notFound},
        {"unit name without common name", userDetails("Unit Name", kEmail, kAbn, {aki(7)}), "14"},
        {"organisation, first alternative e-mail",
         userDetails("Org Only", "san@example.com", kAbn, {aki(7)}), "15"},
        {"not the e-mail attribute behind an alternative name",
         userDetails("Org Only", "rdn@example.com", kAbn, {aki(7)}), notFound},
        {"not the second alternative name",
         userDetails("Org Only", "second@example.com", kAbn, {aki(7)}), notFound},
        {"e-mail attribute as name and e-mail",
         userDetails("only@example.com", "only@example.com", kAbn, {aki(7)}), "16"},
        {"equal expiry", userDetails(kName, kEmail, kAbn, {aki(5)}), tieWinner},
        {"expired", userDetails(kName, kEmail, kAbn, {aki(6)}), expired},
        {"serial number above the signed 64-bit range", userDetails(kName, kEmail, kAbn, {aki(8)}),
         "9223372036854775807"},
    };

    auto host = startHost();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const jsonxx::Object response = send(*host, versionRequest(row.details));
        // Every answer carries the version, including errors.
        EXPECT_EQ(text(response, "version"), "1.0.12.105");
        if (row.outcome == notFound) {
            EXPECT_EQ(errorCode(response), 102) << response.json();
            EXPECT_EQ(text(response, "error_message"), "Certificate not found");
            EXPECT_FALSE(response.has<jsonxx::String>("cert_serial"));
        } else if (row.outcome == expired) {
            EXPECT_EQ(errorCode(response), 107) << response.json();
            EXPECT_EQ(text(response, "error_message"), "Certificate expired");
            // An expired choice still names its certificate: serial 13, the only one under AKI 6.
            EXPECT_EQ(text(response, "cert_serial"), "13");
        } else {
            EXPECT_EQ(text(response, "result"), "ok") << response.json();
            EXPECT_EQ(text(response, "cert_serial"), row.outcome);
        }
    }

    // What the answer says about the selected certificate.
    const jsonxx::Object fixed =
        send(*host, versionRequest(userDetails(kName, kEmail, kAbn, {aki(8)})));
    EXPECT_EQ(text(fixed, "cert_expiry"), "2031-05-06T07:08:09.000Z");
    // The issuer name ends with the first eight hex digits of the AKI.
    EXPECT_EQ(text(fixed, "cert_issuer"), "Tarn Test CA " + aki(8).substr(0, 8));
    host->closeInput();
    EXPECT_EQ(host->waitExit(), 0);
    // The bad-key-usage certificate makes CertGetIntendedKeyUsage fail. This is logged at INFO and
    // the selection goes on.
    EXPECT_NE(log().find("INFO  CertificateSelection - CertGetIntendedKeyUsage failed: "),
              std::string::npos)
        << log();
}

// Four requests to one host: the first searches, the second has equal details and reuses, the
// third searches and fails, and the fourth searches again. That is three searches and one reuse,
// so a failed search also drops the earlier selection.
TEST_F(SelectionTest, EqualDetailsReuseTheSelectionAndAFailedSearchIsNotReused) {
    store().add(certificate("only", {70}, 1, 300));
    // Verbose logging is what writes the DEBUG key usage line checked at the end.
    auto host = startHost({{"TARN_VERBOSE_LOGGING", "ON"}});
    const jsonxx::Object details = userDetails(kName, kEmail, kAbn, {aki(1)});
    EXPECT_EQ(text(send(*host, versionRequest(details)), "cert_serial"), "70");
    EXPECT_EQ(text(send(*host, versionRequest(details)), "cert_serial"), "70");
    EXPECT_EQ(errorCode(send(*host, versionRequest(userDetails(kName, kEmail, kAbn, {aki(2)})))),
              102);
    EXPECT_EQ(text(send(*host, versionRequest(details)), "cert_serial"), "70");
    host->closeInput();
    EXPECT_EQ(host->waitExit(), 0);
    const std::string text = log();
    EXPECT_EQ(count(text, "Finding signing certificate in system certificate store"), 3) << text;
    EXPECT_EQ(count(text, "Using existing signing certificate"), 1) << text;
    EXPECT_NE(text.find("DEBUG CertificateSelection - Key usage includes Digital Signature = true"),
              std::string::npos);
}

}  // namespace
