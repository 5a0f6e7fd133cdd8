/*
 * Issues X.509 test certificates with OpenSSL from a CertificateSpec. issue picks the CA named by
 * the spec's AKI (caCertificate caches one self-signed CA per key identifier) and builds the
 * subject, validity and public key. It adds the extensions of the spec's fields unless a raw
 * extension with the same OID replaces them, then signs with the CA key. The three RSA keys and
 * the CA cache are function statics made on first use, so every certificate issued in a process
 * shares them. The public functions at the end return results as DER, PEM or a file.
 */
#include "testcertificates.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>

#include "opensslowners.h"
#include "tempdir.h"

namespace {

// OIDs compared against rawExtensions: a raw extension with one of these replaces the extension
// the matching spec field would add. kAbnOid is also the OID under which the ABN is written.
const char kAbnOid[] = "1.2.36.1.333.1";
const char kKeyUsageOid[] = "2.5.29.15";
const char kAkiOid[] = "2.5.29.35";
const char kSubjectAltNameOid[] = "2.5.29.17";
// Seconds in a day, for the validity arithmetic.
const std::int64_t kDay = 86400;

using namespace opensslowners;

// EVP_RSA_gen(2048) makes a 2048-bit RSA key; a null result throws through check.
KeyPtr generateKey() {
    KeyPtr key(EVP_RSA_gen(2048));
    check(key != nullptr, "RSA key generation");
    return key;
}

// Keys made once per process.
EVP_PKEY* caKey() {
    // Made on the first call and kept for the process, so every certificate with a private key
    // shares this key, and keyPem exports it.
    static KeyPtr key = generateKey();
    return key.get();
}
EVP_PKEY* userKey() {
    static KeyPtr key = generateKey();
    return key.get();
}
// The key of certificates without a private key; nothing here exports it.
EVP_PKEY* foreignKey() {
    static KeyPtr key = generateKey();
    return key.get();
}

Bytes derOf(X509* certificate) {
    unsigned char* data = nullptr;
    // With a null output pointer, i2d_X509 allocates the buffer itself; it is copied and then
    // freed with OPENSSL_free.
    const int length = i2d_X509(certificate, &data);
    check(length > 0, "DER encoding");
    Bytes der(data, data + length);
    OPENSSL_free(data);
    return der;
}

std::string pemOf(X509* certificate) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    check(bio && PEM_write_bio_X509(bio.get(), certificate) == 1, "PEM encoding");
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    // The memory BIO still owns data, so it is copied into the string before bio is released.
    return std::string(data, static_cast<std::size_t>(length));
}

void setSerial(X509* certificate, const Bytes& serial) {
    // BN_bin2bn reads the bytes big-endian as an unsigned number, so the serial is always
    // positive: {0x01, 0x00, 0x00, 0x00, 0x05} becomes 0x0100000005.
    BignumPtr number(BN_bin2bn(serial.data(), static_cast<int>(serial.size()), nullptr));
    check(number && BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate)),
          "serial number");
}

void addNameEntry(X509_NAME* name, int nid, const std::string& value) {
    // With -1 and 0, the entry is appended at the end of the name as a new RDN.
    check(X509_NAME_add_entry_by_NID(name, nid, MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(value.data()),
                                     static_cast<int>(value.size()), -1, 0) == 1,
          "name entry");
}

void addRawExtension(X509* certificate, const std::string& oid, const Bytes& value) {
    ObjectPtr object(OBJ_txt2obj(oid.c_str(), 1));
    OctetsPtr octets(ASN1_OCTET_STRING_new());
    check(object && octets &&
              ASN1_OCTET_STRING_set(octets.get(), value.data(), static_cast<int>(value.size())),
          "extension " + oid);
    // Added as non-critical (0), with the value bytes exactly as given, already DER-encoded by the
    // caller.
    ExtensionPtr extension(X509_EXTENSION_create_by_OBJ(nullptr, object.get(), 0, octets.get()));
    check(extension && X509_add_ext(certificate, extension.get(), -1) == 1, "extension " + oid);
}

void addKeyUsage(X509* certificate, std::uint8_t firstByte, std::uint16_t more = 0) {
    BitsPtr bits(ASN1_BIT_STRING_new());
    check(bits != nullptr, "key usage");
    // firstByte fills the high byte, and bit 0 is 0x8000. The default 0xc0 sets bits 0 and 1
    // (digitalSignature, nonRepudiation); 0x06 sets bits 5 and 6.
    const unsigned value = (static_cast<unsigned>(firstByte) << 8) | more;
    for (int bit = 0; bit < 16; ++bit) {
        if (value & (0x8000u >> bit)) ASN1_BIT_STRING_set_bit(bits.get(), bit, 1);
    }
    // Key usage is marked critical (1); the other extensions made here are non-critical.
    check(X509_add1_ext_i2d(certificate, NID_key_usage, bits.get(), 1, X509V3_ADD_DEFAULT) == 1,
          "key usage");
}

void addAuthorityKeyId(X509* certificate, const Bytes& keyId) {
    KeyIdPtr akid(AUTHORITY_KEYID_new());
    check(akid != nullptr, "authority key identifier");
    // Only the key identifier is set; the issuer name and serial of the AKI stay absent.
    akid->keyid = ASN1_OCTET_STRING_new();
    check(akid->keyid &&
              ASN1_OCTET_STRING_set(akid->keyid, keyId.data(), static_cast<int>(keyId.size())),
          "authority key identifier");
    check(X509_add1_ext_i2d(certificate, NID_authority_key_identifier, akid.get(), 0,
                            X509V3_ADD_DEFAULT) == 1,
          "authority key identifier");
}

void addEmailAltNames(X509* certificate, const std::vector<std::string>& emails) {
    NamesPtr names(GENERAL_NAMES_new());
    check(names != nullptr, "alternative names");
    for (const std::string& email : emails) {
        GENERAL_NAME* name = GENERAL_NAME_new();
        ASN1_IA5STRING* text = ASN1_IA5STRING_new();
        check(name && text && ASN1_STRING_set(text, email.data(), static_cast<int>(email.size())),
              "alternative name");
        // set0 hands text to name, and the push hands name to names, so both are freed with names.
        GENERAL_NAME_set0_value(name, GEN_EMAIL, text);
        sk_GENERAL_NAME_push(names.get(), name);
    }
    check(X509_add1_ext_i2d(certificate, NID_subject_alt_name, names.get(), 0,
                            X509V3_ADD_DEFAULT) == 1,
          "alternative names");
}

void setValidity(X509* certificate, std::int64_t notBefore, std::int64_t notAfter) {
    check(ASN1_TIME_set(X509_getm_notBefore(certificate), static_cast<time_t>(notBefore)) &&
              ASN1_TIME_set(X509_getm_notAfter(certificate), static_cast<time_t>(notAfter)),
          "validity");
}

std::string caName(const Bytes& keyId) {
    // Takes the first 8 hex digits (4 bytes) of the key identifier, so the default CA is named
    // "Tarn Test CA a0adbac7".
    return "Tarn Test CA " + hexText(keyId).substr(0, 8);
}

// The CA certificate for a key identifier, made once per process.
X509* caCertificate(const Bytes& keyId) {
    // Cached per key identifier for the process, so every certificate naming the same AKI gets the
    // same CA certificate.
    static std::map<Bytes, X509Ptr> made;
    auto found = made.find(keyId);
    if (found != made.end()) return found->second.get();
    X509Ptr ca(X509_new());
    check(ca && X509_set_version(ca.get(), 2), "CA certificate");
    // Serial 0x0c followed by a count: the first CA made gets 0x0c01, the second 0x0c02; the cast
    // wraps after 255 CAs.
    setSerial(ca.get(), {0x0c, static_cast<std::uint8_t>(made.size() + 1)});
    X509_NAME* name = X509_get_subject_name(ca.get());
    addNameEntry(name, NID_organizationName, "Tarn Test");
    addNameEntry(name, NID_commonName, caName(keyId));
    // Issuer equals subject: the CA is self-signed.
    check(X509_set_issuer_name(ca.get(), name) == 1, "CA issuer");
    const std::int64_t now = testcertificates::now();
    // Valid from 30 days ago for 20 years of 365 days.
    setValidity(ca.get(), now - 30 * kDay, now + 20 * 365 * kDay);
    check(X509_set_pubkey(ca.get(), caKey()) == 1, "CA key");
    BASIC_CONSTRAINTS* constraints = BASIC_CONSTRAINTS_new();
    // Any non-zero value marks CA true; the extension is added as critical (1).
    constraints->ca = 0xff;
    const int added =
        X509_add1_ext_i2d(ca.get(), NID_basic_constraints, constraints, 1, X509V3_ADD_DEFAULT);
    BASIC_CONSTRAINTS_free(constraints);
    check(added == 1, "CA constraints");
    OctetsPtr subjectKeyId(ASN1_OCTET_STRING_new());
    check(subjectKeyId && ASN1_OCTET_STRING_set(subjectKeyId.get(), keyId.data(),
                                                static_cast<int>(keyId.size())),
          "CA key identifier");
    check(X509_add1_ext_i2d(ca.get(), NID_subject_key_identifier, subjectKeyId.get(), 0,
                            X509V3_ADD_DEFAULT) == 1,
          "CA key identifier");
    addKeyUsage(ca.get(), 0x06);  // keyCertSign, cRLSign
    // Signed with the CA key, which every CA shares.
    check(X509_sign(ca.get(), caKey(), EVP_sha256()) > 0, "CA signature");
    // The cache keeps ownership; callers get a borrowed pointer that stays valid for the process.
    return made.emplace(keyId, std::move(ca)).first->second.get();
}

bool hasRaw(const CertificateSpec& spec, const char* oid) {
    // Compares the dotted OID text exactly, so a raw extension must write its OID as the constants
    // above do.
    return std::any_of(spec.rawExtensions.begin(), spec.rawExtensions.end(),
                       [oid](const auto& extension) { return extension.first == oid; });
}

Bytes freshSerial() {
    // A process-wide counter: the first serial is {0x01, 0, 0, 0, 1}, the next ends in 2. The
    // leading 0x01 keeps these apart from the two-byte CA serials starting 0x0c.
    static std::uint32_t counter = 0;
    ++counter;
    return {0x01, static_cast<std::uint8_t>(counter >> 24),
            static_cast<std::uint8_t>(counter >> 16), static_cast<std::uint8_t>(counter >> 8),
            static_cast<std::uint8_t>(counter)};
}

// Issues the certificate for the spec; its public key is publicKey when given, else the one the
// spec asks for.
X509Ptr issue(const CertificateSpec& spec, EVP_PKEY* publicKey) {
    // With no aki the default CA signs, but no authority key identifier extension is written then.
    const Bytes issuerKeyId = spec.aki ? *spec.aki : defaultAki();
    X509* ca = caCertificate(issuerKeyId);
    X509Ptr certificate(X509_new());
    check(certificate && X509_set_version(certificate.get(), 2), "certificate");
    setSerial(certificate.get(), spec.serial.empty() ? freshSerial() : spec.serial);

    X509_NAME* name = X509_get_subject_name(certificate.get());
    // A locality with the label keeps every subject distinct without touching the names used.
    addNameEntry(name, NID_localityName, "fixture " + spec.label);
    if (spec.organisation) addNameEntry(name, NID_organizationName, *spec.organisation);
    if (spec.organisationalUnit)
        addNameEntry(name, NID_organizationalUnitName, *spec.organisationalUnit);
    if (spec.commonName) addNameEntry(name, NID_commonName, *spec.commonName);
    // Passed as MBSTRING_ASC, unlike the UTF-8 entries above, since the e-mail address attribute
    // is an IA5String.
    if (spec.emailAttribute) {
        check(X509_NAME_add_entry_by_NID(
                  name, NID_pkcs9_emailAddress, MBSTRING_ASC,
                  reinterpret_cast<const unsigned char*>(spec.emailAttribute->data()),
                  static_cast<int>(spec.emailAttribute->size()), -1, 0) == 1,
              "e-mail attribute");
    }
    check(X509_set_issuer_name(certificate.get(), X509_get_subject_name(ca)) == 1, "issuer");

    const std::int64_t now = testcertificates::now();
    // Defaults run from a day ago to 365 days from now, computed at each issue.
    setValidity(certificate.get(), spec.notBefore.value_or(now - kDay),
                spec.notAfter.value_or(now + 365 * kDay));
    // A given key, such as one held on a token, takes precedence over withPrivateKey; otherwise
    // the shared user key or the foreign one is used.
    if (publicKey == nullptr) publicKey = spec.withPrivateKey ? userKey() : foreignKey();
    check(X509_set_pubkey(certificate.get(), publicKey) == 1, "public key");

    // A raw extension with the same OID replaces this one and is added below instead.
    if (spec.keyUsage && !hasRaw(spec, kKeyUsageOid))
        addKeyUsage(certificate.get(), *spec.keyUsage);
    if (!spec.emailAltNames.empty() && !hasRaw(spec, kSubjectAltNameOid))
        addEmailAltNames(certificate.get(), spec.emailAltNames);
    if (spec.aki && !hasRaw(spec, kAkiOid)) addAuthorityKeyId(certificate.get(), *spec.aki);
    if (spec.abn && !hasRaw(spec, kAbnOid)) {
        // The value is a DER PrintableString: tag 0x13, a short-form length byte, then the digits.
        // The short form only reaches 127, hence the check; "51824753556" gives 0x13 0x0b followed
        // by 11 bytes.
        check(spec.abn->size() < 128, "ABN length");
        Bytes value{0x13, static_cast<std::uint8_t>(spec.abn->size())};
        value.insert(value.end(), spec.abn->begin(), spec.abn->end());
        addRawExtension(certificate.get(), kAbnOid, value);
    }
    // Raw extensions come last, in spec order, all non-critical.
    for (const auto& [oid, value] : spec.rawExtensions) {
        addRawExtension(certificate.get(), oid, value);
    }
    // Every certificate, whichever CA it names, is signed with the shared CA key using SHA-256.
    check(X509_sign(certificate.get(), caKey(), EVP_sha256()) > 0, "signature");
    return certificate;
}

std::string keyPem(bool pkcs1) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    // pkcs1 writes the traditional RSAPrivateKey form, otherwise PKCS#8; both are unencrypted (no
    // cipher and no passphrase).
    const int written =
        bio ? (pkcs1 ? PEM_write_bio_PrivateKey_traditional(bio.get(), userKey(), nullptr, nullptr,
                                                            0, nullptr, nullptr)
                     : PEM_write_bio_PrivateKey(bio.get(), userKey(), nullptr, nullptr, 0, nullptr,
                                                nullptr))
            : 0;
    check(written == 1, "key PEM");
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace

Bytes defaultAki() {
    return testAki(0);
}

Bytes testAki(int number) {
    Bytes keyId(20);
    for (std::size_t i = 0; i < keyId.size(); ++i) {
        // Byte i is 0xa0 + 7·number + 13·i, wrapped to 8 bits: testAki(0) starts a0 ad ba c7,
        // testAki(1) starts a7 b4 c1 ce.
        keyId[i] = static_cast<std::uint8_t>(0xa0 + number * 7 + static_cast<int>(i) * 13);
    }
    return keyId;
}

std::string hexText(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        // High nibble first: byte 0xa0 becomes "a0".
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

namespace testcertificates {

Certificate issue(const CertificateSpec& spec, const Bytes& publicKeyInfo) {
    KeyPtr publicKey;
    if (!publicKeyInfo.empty()) {
        const unsigned char* data = publicKeyInfo.data();
        // d2i_PUBKEY decodes a DER SubjectPublicKeyInfo. An empty publicKeyInfo leaves publicKey
        // null, so ::issue picks the key by withPrivateKey.
        publicKey.reset(d2i_PUBKEY(nullptr, &data, static_cast<long>(publicKeyInfo.size())));
        check(publicKey != nullptr, "public key decoding");
    }
    // ::issue names the helper in the unnamed namespace, not this function of the same name.
    X509Ptr certificate = ::issue(spec, publicKey.get());
    return {derOf(certificate.get()), pemOf(certificate.get())};
}

IssuedCertificate issueInto(const std::string& folder, const CertificateSpec& spec,
                            const Bytes& publicKeyInfo) {
    const Certificate certificate = issue(spec, publicKeyInfo);
    IssuedCertificate issued;
    issued.label = spec.label;
    issued.der = certificate.der;
    // Written as folder/label.pem, replacing any file of that name.
    issued.pemPath = folder + "/" + spec.label + ".pem";
    writeFile(issued.pemPath, certificate.pem);
    return issued;
}

std::string caPem(const Bytes& aki) {
    // Makes the CA if no certificate has asked for it yet.
    return pemOf(caCertificate(aki));
}

std::string userKeyPem() {
    return keyPem(false);
}

std::string userKeyPkcs1Pem() {
    return keyPem(true);
}

std::int64_t now() {
    // Wall-clock seconds since the epoch, so validity times follow changes to the system clock.
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace testcertificates
