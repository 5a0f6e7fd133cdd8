// The host selects the signing certificate from a real NSS database for "version" requests
// that carry user details.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "hostexpectations.h"
#include "hostprocess.h"
#include "jsonxx.h"
#include "nssfixture.h"
#include "tempdir.h"

namespace {

const char kName[] = "Jo Citizen";
const char kEmail[] = "jo.citizen@example.com";
const char kAbn[] = "51824753556";

std::string hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

[[maybe_unused]] std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

jsonxx::Object details(const std::string& name, const std::string& email, const std::string& abn,
                       const std::vector<std::string>& akis) {
    jsonxx::Array aki;
    for (const std::string& a : akis) aki << a;
    jsonxx::Object object;
    object << "name" << name << "email" << email << "abn" << abn << "aki" << aki;
    return object;
}

jsonxx::Object details(const std::vector<std::string>& akis) {
    return details(kName, kEmail, kAbn, akis);
}

// A certificate of the default user with a serial number that identifies it.
CertificateSpec userCertificate(const std::string& label, std::uint8_t serial) {
    CertificateSpec spec;
    spec.label = label;
    spec.commonName = kName;
    spec.emailAltNames = {kEmail};
    spec.abn = kAbn;
    spec.serial = {serial};
    return spec;
}

[[maybe_unused]] int count(const std::string& text, const std::string& part) {
    int found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

class CertificateSelectionTest : public ::testing::Test {
protected:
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
        if (verbose)
            request << "verbose"
                    << "ON";
        const auto text = host.request(request.json());
        jsonxx::Object response;
        EXPECT_TRUE(text && response.parse(*text)) << (text ? *text : "no answer");
        return response;
    }

    jsonxx::Object version(const jsonxx::Object& userDetails) {
        auto host = startHost();
        return version(*host, userDetails);
    }

    std::string log() const { return readFile(home.file("tarn-signing.log")); }

    TempDir home{"tarn-cert-home"};
    TempDir data{"tarn-cert-db"};
    NssFixture store{data.path()};
    std::map<std::string, std::string> extraEnvironment;
};

std::string text(const jsonxx::Object& o, const std::string& key) {
    return o.has<jsonxx::String>(key) ? o.get<jsonxx::String>(key) : "<" + key + " missing>";
}

int errorCode(const jsonxx::Object& o) {
    return o.has<jsonxx::Number>("error_code")
               ? static_cast<int>(o.get<jsonxx::Number>("error_code"))
               : 0;
}

void expectSelected(const jsonxx::Object& response, const std::string& serial) {
    EXPECT_EQ(text(response, "result"), "ok") << response.json();
    EXPECT_EQ(text(response, "cert_serial"), serial) << response.json();
}

[[maybe_unused]] void expectNotFound(const jsonxx::Object& response) {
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
    const jsonxx::Object response = version(details({hex(defaultAki())}));
    expectSelected(response, "42");
    EXPECT_EQ(text(response, "cert_expiry"), "2031-05-06T07:08:09.000Z");
    EXPECT_EQ(text(response, "cert_issuer"), "Tarn Test CA " + hex(defaultAki()).substr(0, 8));
    for (const char* member :
         {"major", "minor", "release", "build", "version", "os", "os_type", "install_location"}) {
        EXPECT_TRUE(response.has<jsonxx::String>(member)) << member;
    }
}

}  // namespace
