#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Test certificates with chosen facts, issued with OpenSSL by test CAs, for any certificate
// store a test fills (an NSS database, a Windows "MY" store under Wine).
//
// Keys are made once per process: every certificate with a private key shares one RSA key (so
// any of them can sign), certificates without one share another key that never enters a
// store, and all CAs share one key. A CA is known by its subject key identifier; a
// certificate's authority key identifier names the CA that issues it.

using Bytes = std::vector<std::uint8_t>;

namespace keyusage {
// Bits of the first key-usage byte.
constexpr std::uint8_t digitalSignature = 0x80;
constexpr std::uint8_t nonRepudiation = 0x40;
constexpr std::uint8_t keyEncipherment = 0x20;
constexpr std::uint8_t dataEncipherment = 0x10;
}  // namespace keyusage

// Lower-case hexadecimal digits of the bytes, the form in which requests carry AKIs.
std::string hexText(const Bytes& bytes);

// The key identifier of the default test CA (20 bytes).
Bytes defaultAki();
// 20 bytes of key identifier made from a small number, for tests that need several CAs.
Bytes testAki(int number);

struct CertificateSpec {
    std::string label;  // nickname in the database; unique within one database
    std::optional<std::string> commonName = std::string("Test User");
    std::optional<std::string> organisationalUnit;
    std::optional<std::string> organisation;
    std::optional<std::string> emailAttribute;  // e-mail address attribute of the subject
    std::vector<std::string> emailAltNames;     // rfc822Name subject alternative names, in order
    std::optional<std::string> abn = std::string("51824753556");  // as a PrintableString
    // Key identifier of the issuing CA, written as the authority key identifier; none: the
    // default CA issues the certificate and it has no authority key identifier.
    std::optional<Bytes> aki = defaultAki();
    // First byte of the key usage; none: no key usage extension.
    std::optional<std::uint8_t> keyUsage = keyusage::digitalSignature | keyusage::nonRepudiation;
    // Seconds since 1970-01-01 UTC; by default from yesterday to a year from now.
    std::optional<std::int64_t> notBefore;
    std::optional<std::int64_t> notAfter;
    // Serial number, most significant byte first, as a positive number; empty: a fresh one.
    Bytes serial;
    bool withPrivateKey = true;
    // Further extensions as dotted OID and DER value; one with the OID of a field above
    // replaces that field's extension.
    std::vector<std::pair<std::string, Bytes>> rawExtensions;
};

struct IssuedCertificate {
    std::string label;
    Bytes der;
    std::string pemPath;
};

namespace testcertificates {

struct Certificate {
    Bytes der;
    std::string pem;
};

// Issues the certificate the spec describes; for a key held elsewhere when its DER
// SubjectPublicKeyInfo is given (withPrivateKey of the spec then does not matter).
Certificate issue(const CertificateSpec& spec, const Bytes& publicKeyInfo = Bytes());
// Issues it and writes its PEM file into the folder, named after its label.
IssuedCertificate issueInto(const std::string& folder, const CertificateSpec& spec,
                            const Bytes& publicKeyInfo = Bytes());
// PEM text of the CA with the given key identifier (the default CA without one).
std::string caPem(const Bytes& aki = defaultAki());
// The private key shared by every certificate with a private key, as PEM text: PKCS#8, and the
// PKCS#1 RSAPrivateKey that CryptoAPI decodes.
std::string userKeyPem();
std::string userKeyPkcs1Pem();
// Seconds since 1970-01-01 UTC, now.
std::int64_t now();

}  // namespace testcertificates
