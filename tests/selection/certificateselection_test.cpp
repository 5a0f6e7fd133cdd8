// The selection rules as tables over a store of chosen facts: which certificate is chosen
// for which user details, what the getters report, when the store is searched.
#include "certificateselection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "certificatenotfoundexception.h"
#include "certificatetext.h"
#include "fakecertificatestore.h"
#include "technicalexception.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const char kName[] = "Sam Signer";
const char kEmail[] = "sam.signer@example.com";
// Default ABN: signer writes it into the extension under kAbnOid, and details requests it.
const char kAbn[] = "51824753556";
const char kAbnOid[] = "1.2.36.1.333.1";
// The authority key identifier extension of X.509; signer stores akiExtension(keyId(aki)) under
// it.
const char kAkiOid[] = "2.5.29.35";
// 2030-01-01 and one day, as 100-nanosecond ticks since 1601.
constexpr std::int64_t kDay = 864000000000LL;
constexpr std::int64_t kYear2030 = 135379296000000000LL;

// A 20-byte key identifier whose byte i is n*7+i, so different n give different ids. For example,
// n=1 gives 07 08 ... 1a.
Bytes keyId(int n) {
    Bytes id(20, 0);
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(n * 7 + i);
    return id;
}

// The request's text form of a key identifier; the tests build upper-case and colon-separated
// variants of it.
std::string hex(const Bytes& bytes) {
    return certificatetext::toHex(bytes);
}

// The DER value of an authority key identifier that holds only the key identifier.
Bytes akiExtension(const Bytes& id) {
    // SEQUENCE (0x30), then context tag [0] (0x80) holding the id, both with short-form lengths.
    // For a 20-byte id this gives 30 16 80 14 and then the id, 24 bytes in all.
    Bytes value(id.size() + 4);
    value[0] = 0x30;
    value[1] = static_cast<std::uint8_t>(id.size() + 2);
    value[2] = 0x80;
    value[3] = static_cast<std::uint8_t>(id.size());
    std::copy(id.begin(), id.end(), value.begin() + 4);
    return value;
}

// The DER value of the ABN extension: a PrintableString.
Bytes abnExtension(const std::string& abn) {
    // Tag 0x13 and a one-byte length, so abnExtension("") is just 13 00. That is the "header only"
    // row.
    Bytes value(abn.size() + 2);
    value[0] = 0x13;
    value[1] = static_cast<std::uint8_t>(abn.size());
    std::copy(abn.begin(), abn.end(), value.begin() + 2);
    return value;
}

// firstByte is the first byte of the key usage bits. 0xc0 includes the 0x80 bit that the row using
// 0x40 leaves out, and that row is then rejected for lacking digital signature.
Certificate::KeyUsage usage(std::uint8_t firstByte) {
    Certificate::KeyUsage result;
    result.state = Certificate::KeyUsage::State::Present;
    result.firstByte = firstByte;
    return result;
}

// A certificate that qualifies for the default details, issued by CA number aki.
FakeCertificateFacts signer(const std::string& label, int aki = 1,
                            std::int64_t notAfter = kYear2030) {
    // Every fact needed to qualify for details() is filled in. The subject carries the CN that the
    // store search matches, notBefore is 365 days before notAfter, and the encoding is non-empty
    // because an empty one disqualifies.
    FakeCertificateFacts facts;
    facts.label = label;
    facts.subject = std::string("CN=") + kName + ",E=" + kEmail;
    facts.displayName = kName;
    facts.emailName = kEmail;
    facts.issuerName = "Test CA " + std::to_string(aki);
    facts.extensions = {{kAbnOid, abnExtension(kAbn)}, {kAkiOid, akiExtension(keyId(aki))}};
    facts.keyUsage = usage(0xc0);
    facts.notBefore = notAfter - 365 * kDay;
    facts.notAfter = notAfter;
    // Read most significant first this is 0x0a0201 = 655873, the serial that
    // GettersDescribeTheSelection expects.
    facts.serialLeastSignificantFirst = {0x01, 0x02, 0x0a};
    facts.der = Bytes{0x30, 0x03, 0x02, 0x01, static_cast<std::uint8_t>(label.size())};
    return facts;
}

// toupper is given an unsigned char value, because passing a negative char is undefined.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Inserts ':' between byte pairs, so "0708" becomes "07:08". Selection rejects this form.
std::string withColons(const std::string& hexText) {
    std::string text;
    for (std::size_t i = 0; i < hexText.size(); i += 2) {
        if (i > 0) text += ':';
        text += hexText.substr(i, 2);
    }
    return text;
}

// The defaults match signer("c") with CA 1: same name, e-mail, ABN, and keyId(1) as the only AKI.
UserDetails details(std::vector<std::string> akis = {hex(keyId(1))}, std::string name = kName,
                    std::string email = kEmail, std::string abn = kAbn) {
    UserDetails d;
    d.name = std::move(name);
    d.email = std::move(email);
    d.abn = std::move(abn);
    d.aki = std::move(akis);
    return d;
}

// The label of the certificate the details select, or "not found".
std::string selectedFor(const UserDetails& request) {
    CertificateSelection& selection = CertificateSelection::getInstance();
    try {
        selection.initialise(request);
    } catch (const CertificateNotFoundException&) {
        return "not found";
    }
    return selection.getCertificateContext() ? selection.getCertificateContext()->handleText()
                                             : "none";
}

// The selection is a process-wide singleton and the fake store keeps its failure codes, so both
// are reset around every test to stop one test's selection or failure from leaking into the next.
class CertificateSelectionRules : public ::testing::Test {
protected:
    void SetUp() override {
        CertificateSelection::getInstance().reset();
        fakestore::setOpenFailure(0);
        fakestore::setListFailure(0);
    }
    void TearDown() override { CertificateSelection::getInstance().reset(); }
};

TEST_F(CertificateSelectionRules, WhoQualifies) {
    struct Row {
        const char* what;
        FakeCertificateFacts certificate;
        UserDetails request;
        bool selected;
    };
    // Copies the facts, applies one change to the copy and returns it, so each row departs from
    // signer("c") in a single way.
    auto with = [](FakeCertificateFacts facts, auto change) {
        change(facts);
        return facts;
    };
    // In this table the name is compared case-sensitively and the e-mail and request AKI
    // case-insensitively. An ABN extension of only its header carries the empty ABN, while a
    // one-byte extension cannot be read at all.
    const Row rows[] = {
        {"all facts match", signer("c"), details(), true},
        {"name differs in case only", signer("c"), details({hex(keyId(1))}, "sam signer"), false},
        {"e-mail differs in case only", signer("c"),
         details({hex(keyId(1))}, kName, "SAM.Signer@EXAMPLE.com"), true},
        {"no display name", with(signer("c"), [](auto& f) { f.displayName.reset(); }), details(),
         false},
        {"no e-mail name", with(signer("c"), [](auto& f) { f.emailName.reset(); }), details(),
         false},
        {"other ABN", signer("c"), details({hex(keyId(1))}, kName, kEmail, "51824753557"), false},
        {"no ABN extension",
         with(signer("c"), [](auto& f) { f.extensions.erase(f.extensions.begin()); }), details(),
         false},
        {"ABN extension of its header only holds the empty ABN",
         with(signer("c"), [](auto& f) { f.extensions[0].second = abnExtension(""); }),
         details({hex(keyId(1))}, kName, kEmail, ""), true},
        {"ABN extension shorter than its header",
         with(signer("c"), [](auto& f) { f.extensions[0].second = {0x13}; }),
         details({hex(keyId(1))}, kName, kEmail, ""), false},
        {"key usage without digital signature",
         with(signer("c"), [](auto& f) { f.keyUsage = usage(0x40); }), details(), false},
        {"no key usage", with(signer("c"), [](auto& f) { f.keyUsage = {}; }), details(), false},
        {"key usage cannot be read",
         with(signer("c"),
              [](auto& f) {
                  // A key usage that could not be read, even with its error code, disqualifies
                  // just as a missing one does.
                  f.keyUsage.state = Certificate::KeyUsage::State::Failed;
                  f.keyUsage.errorCode = 5;
              }),
         details(), false},
        {"private key cannot be opened", with(signer("c"), [](auto& f) { f.privateKey = false; }),
         details(), false},
        {"no AKI extension", with(signer("c"), [](auto& f) { f.extensions.pop_back(); }), details(),
         false},
        {"AKI extension shorter than its headers",
         with(signer("c"),
              [](auto& f) {
                  // The inner [0] has no length byte, so this AKI cannot be read and not even the
                  // empty request AKI matches it.
                  f.extensions[1].second = {0x30, 0x02, 0x80};
              }),
         details({""}), false},
        {"request AKI in upper case", signer("c"), details({upper(hex(keyId(1)))}), true},
        {"request AKI with colons", signer("c"), details({withColons(hex(keyId(1)))}), false},
        {"empty AKI list", signer("c"), details({}), false},
        {"encoding cannot be had", with(signer("c"), [](auto& f) { f.der.clear(); }), details(),
         false},
        {"the store search ignores case, the name comparison does not",
         with(signer("c"), [](auto& f) { f.subject = "cn=SAM SIGNER"; }), details(), true},
        {"a subject without the name is never searched",
         with(signer("c"), [](auto& f) { f.subject = "CN=Someone Else"; }), details(), false},
    };
    // Reset per row, because identical details would otherwise reuse the previous row's selection
    // without reading the new store.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CertificateSelection::getInstance().reset();
        fakestore::setCertificates({row.certificate});
        EXPECT_EQ(selectedFor(row.request), row.selected ? "c" : "not found");
    }
}

// The request's AKIs are tried in order, and the first one that has any usable candidate decides.
// Among that AKI's candidates the latest notAfter wins, and ties go to store order. Expiry ranks
// candidates but never removes one.
TEST_F(CertificateSelectionRules, WhichCandidateWins) {
    struct Row {
        const char* what;
        std::vector<FakeCertificateFacts> store;
        std::vector<std::string> akis;
        const char* expected;
    };
    const std::string aki1 = hex(keyId(1));
    const std::string aki2 = hex(keyId(2));
    const Row rows[] = {
        {"latest expiry of the deciding AKI",
         {signer("early", 1, kYear2030), signer("late", 1, kYear2030 + kDay)},
         {aki1},
         "late"},
        {"equal expiry: first in store order",
         {signer("first", 1), signer("second", 1)},
         {aki1},
         "first"},
        {"the first AKI with a candidate decides, even against a later expiry",
         {signer("later-aki", 2, kYear2030 + 100 * kDay), signer("first-aki", 1)},
         {aki1, aki2},
         "first-aki"},
        {"an AKI without candidates gives way to the next",
         {signer("second-aki", 2)},
         {aki1, aki2},
         "second-aki"},
        {"the request's AKI order counts, not the store's",
         {signer("one", 1), signer("two", 2)},
         {aki2, aki1},
         "two"},
        {"an expired certificate is still chosen when it is the only one",
         {signer("expired", 1, 100 * kDay)},
         {aki1},
         "expired"},
        {"unusable candidates never win",
         {[&] {
              // Its expiry is later than "usable", but without a private key it is not a candidate
              // at all.
              FakeCertificateFacts f = signer("no-key", 1, kYear2030 + kDay);
              f.privateKey = false;
              return f;
          }(),
          signer("usable", 1)},
         {aki1},
         "usable"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CertificateSelection::getInstance().reset();
        fakestore::setCertificates(row.store);
        EXPECT_EQ(selectedFor(details(row.akis)), row.expected);
    }
}

TEST_F(CertificateSelectionRules, SameDetailsReuseTheSelectionWithoutOpeningTheStore) {
    fakestore::setCertificates({signer("c")});
    EXPECT_EQ(selectedFor(details()), "c");
    EXPECT_EQ(selectedFor(details()), "c");
    // The e-mail address and the AKI list are compared lower-cased.
    EXPECT_EQ(selectedFor(details({upper(hex(keyId(1)))}, kName, "SAM.SIGNER@example.com")), "c");
    // Three calls opened the store only once: the third call's details equal the remembered ones
    // after lower-casing.
    EXPECT_EQ(fakestore::openCount(), 1);
    // Other details search again.
    EXPECT_EQ(selectedFor(details({hex(keyId(1)), "00"})), "c");
    EXPECT_EQ(fakestore::openCount(), 2);
}

// All-empty details equal the state after reset, so initialise neither opens the store nor throws,
// and no context is selected.
TEST_F(CertificateSelectionRules, EmptyDetailsEqualTheEmptyStateAndSelectNothing) {
    fakestore::setCertificates({signer("c")});
    EXPECT_EQ(selectedFor(details({}, "", "", "")), "none");
    EXPECT_EQ(fakestore::openCount(), 0);
}

// Three opens: the first search, the failed one, and the repeat. The repeat is needed because a
// failed search clears the encoding even though the remembered details are the old ones.
TEST_F(CertificateSelectionRules, FailedSearchEmptiesTheTextsAndIsNeverReused) {
    fakestore::setCertificates({signer("c")});
    ASSERT_EQ(selectedFor(details()), "c");
    EXPECT_EQ(selectedFor(details({hex(keyId(9))})), "not found");
    CertificateSelection& selection = CertificateSelection::getInstance();
    EXPECT_EQ(selection.getEncodedCertificate(), "");
    EXPECT_EQ(selection.getCertificateSerialNumber(), "0");
    // The remembered details are the old ones, but their encoding is gone: search again.
    EXPECT_EQ(selectedFor(details()), "c");
    EXPECT_EQ(fakestore::openCount(), 3);
    EXPECT_NE(selection.getEncodedCertificate(), "");
}

// Whether opening or listing fails, the same code 8174 comes back as a TechnicalException with one
// message. A successful selection is made first and keyId(2) then forces a new search.
TEST_F(CertificateSelectionRules, StoreThatFailsIsATechnicalFailureNotAMissingCertificate) {
    for (const bool whileReading : {false, true}) {
        SCOPED_TRACE(whileReading ? "reading" : "opening");
        CertificateSelection::getInstance().reset();
        fakestore::setCertificates({signer("c")});
        ASSERT_EQ(selectedFor(details()), "c");
        fakestore::setOpenFailure(whileReading ? 0 : 8174);
        fakestore::setListFailure(whileReading ? 8174 : 0);
        try {
            CertificateSelection::getInstance().initialise(details({hex(keyId(2))}));
            // Reached only if initialise returned normally.
            FAIL() << "no exception";
        } catch (const TechnicalException& e) {
            EXPECT_EQ(e.getErrorMessage(),
                      "Failed to open system certificate store. System error code = 8174");
        }
        // Cleared so the next iteration's first selection, which must succeed, can open the store.
        fakestore::setOpenFailure(0);
        fakestore::setListFailure(0);
    }
}

// Before any selection the getters give empty texts and serial "0".
TEST_F(CertificateSelectionRules, GettersDescribeTheSelection) {
    CertificateSelection& selection = CertificateSelection::getInstance();
    EXPECT_EQ(selection.getCertificateExpiry(), "");
    EXPECT_EQ(selection.getCertificateIssuer(), "");
    EXPECT_EQ(selection.getCertificateSerialNumber(), "0");

    // 1234567 ticks is 0.1234567 s past midnight, yet the expiry reads .000Z, so the fraction of a
    // second is dropped.
    FakeCertificateFacts facts = signer("c", 1, kYear2030 + 1234567);
    facts.issuerName = std::string(1100, 'i');
    facts.der = {0x01, 0x02, 0xff};
    fakestore::setCertificates({facts});
    ASSERT_EQ(selectedFor(details()), "c");
    EXPECT_EQ(selection.getCertificateExpiry(), "2030-01-01T00:00:00.000Z");
    // The 1100-byte issuer is cut to its first 1023 bytes.
    EXPECT_EQ(selection.getCertificateIssuer(), std::string(1023, 'i'));
    EXPECT_EQ(selection.getCertificateSerialNumber(), "655873");  // 0x0a0201
    // The Base64 of the encoding 01 02 ff.
    EXPECT_EQ(selection.getEncodedCertificate(), "AQL/");
}

// Only the first 1023 bytes of the certificate's name take part, so that prefix matches and the
// full 1100-byte request does not. The reset in between forces the second search.
TEST_F(CertificateSelectionRules, NamesAreComparedUpToTheirFirst1023Bytes) {
    const std::string longName(1100, 'n');
    FakeCertificateFacts facts = signer("c");
    facts.subject = "CN=" + longName;
    facts.displayName = longName;
    fakestore::setCertificates({facts});
    EXPECT_EQ(selectedFor(details({hex(keyId(1))}, longName.substr(0, 1023))), "c");
    CertificateSelection::getInstance().reset();
    EXPECT_EQ(selectedFor(details({hex(keyId(1))}, longName)), "not found");
}

}  // namespace
