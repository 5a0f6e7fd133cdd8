#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Test certificates: a test CA made with OpenSSL issues certificates with chosen facts, and a
// fresh NSS database (with an empty password unless one is given) receives them, as the user's
// certificate store does.
//
//   NssFixture store(dir.path());          // or NssFixture(dir.path(), "password")
//   store.add(spec);                       // any number; the first use of path() imports them
//   env["TARN_NSS_DB"] = store.path();
//   xmlsec1 ... --trusted-pem store.caPemPath()
//
// Keys are made once per process: every certificate with a private key shares one RSA key (so
// any of them can sign), certificates without one share another key that never enters the
// database, and all CAs share one key. A CA is known by its subject key identifier; a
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

class NssFixture {
public:
    // The database goes into folder/"nssdb"; PEM files into folder (created when missing). A
    // password protects the database's keys as Firefox's primary password does (certutil -W).
    explicit NssFixture(std::string folder, std::string password = std::string());
    NssFixture(const NssFixture&) = delete;
    NssFixture& operator=(const NssFixture&) = delete;

    // Issues the certificate and queues it for import (in the order of the calls).
    IssuedCertificate add(const CertificateSpec& spec);
    // Issues the certificate for a key held elsewhere (its DER SubjectPublicKeyInfo) without
    // importing it; withPrivateKey of the spec does not matter.
    IssuedCertificate issueForKey(const CertificateSpec& spec, const Bytes& publicKeyInfo);
    // The database folder (plain path, for TARN_NSS_DB), created and filled with every queued
    // certificate first.
    std::string path();
    // PEM file of the CA with the given key identifier (the default CA without one).
    std::string caPemPath(const Bytes& aki = defaultAki());
    // PEM file of the private key shared by every certificate with a private key.
    std::string userKeyPemPath();
    // Labels of the database's user certificates in the order NSS lists them.
    std::vector<std::string> storeOrder();

    // Seconds since 1970-01-01 UTC, now.
    static std::int64_t now();

private:
    void importQueued();

    std::string folder_;
    std::string database_;
    std::string password_;
    bool created_ = false;
    std::vector<std::pair<IssuedCertificate, bool>> queued_;  // with private key?
    int imports_ = 0;
};

// Runs a tool (searched on PATH) with its output going to a log file; throws with that output
// when it fails.
void runTool(const std::vector<std::string>& arguments, const std::string& logPath);
