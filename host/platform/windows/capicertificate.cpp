/*
 * Reads certificate facts for the shared Certificate interface from the CryptoAPI context that the
 * object owns. Names come through CertGetNameStringA into a fixed buffer, and raw fields are
 * copied into byte vectors. keyUsage tells a missing extension apart from a failed call by the
 * last error code. canOpenPrivateKey only tests whether CryptoAPI can open the key and lets the
 * handle go at once.
 */
#include "capicertificate.h"

#include <sstream>
#include <utility>

#include "filetimeticks.h"

namespace {

// Names are fetched into a buffer of this many characters, the terminating NUL included.
constexpr DWORD nameBufferSize = 1024;

// CertGetNameStringA's text for the type and flags; none when it returns zero.
std::optional<std::string> nameString(PCCERT_CONTEXT context, DWORD type, DWORD flags) {
    char buffer[nameBufferSize];
    // A zero return is the only case turned into none.
    if (CertGetNameStringA(context, type, flags, nullptr, buffer, nameBufferSize) == 0) {
        return std::nullopt;
    }
    // Keeps the buffer a C string even if the call filled it to the end.
    buffer[nameBufferSize - 1] = '\0';
    return std::string(buffer);
}

std::vector<std::uint8_t> blobBytes(const BYTE* data, DWORD size) {
    // Null data gives an empty vector whatever the size says.
    if (data == nullptr) return {};
    return std::vector<std::uint8_t>(data, data + size);
}

}  // namespace

CapiCertificate::CapiCertificate(UniqueHandle<handletraits::CertContext> context)
    : context_(std::move(context)) {}

std::optional<std::string> CapiCertificate::simpleDisplayName() const {
    return nameString(context(), CERT_NAME_SIMPLE_DISPLAY_TYPE, 0);
}

std::optional<std::string> CapiCertificate::emailName() const {
    return nameString(context(), CERT_NAME_EMAIL_TYPE, CERT_NAME_STR_ENABLE_PUNYCODE_FLAG);
}

std::optional<std::vector<std::uint8_t>> CapiCertificate::extensionValue(
    const std::string& oid) const {
    const CERT_INFO* info = context()->pCertInfo;
    const CERT_EXTENSION* extension =
        CertFindExtension(oid.c_str(), info->cExtension, info->rgExtension);
    // A missing extension gives none, while a present extension with an empty value gives an empty
    // vector.
    if (extension == nullptr) return std::nullopt;
    return blobBytes(extension->Value.pbData, extension->Value.cbData);
}

Certificate::KeyUsage CapiCertificate::keyUsage() const {
    KeyUsage usage;
    BYTE firstByte = 0;
    // A certificate without key usage fails the call and leaves the error code at zero.
    SetLastError(0);
    // Only the first byte of the key usage bits is read, which holds flags such as digital
    // signature and non-repudiation.
    if (CertGetIntendedKeyUsage(X509_ASN_ENCODING, context()->pCertInfo, &firstByte, 1)) {
        usage.state = KeyUsage::State::Present;
        usage.firstByte = firstByte;
        return usage;
    }
    const DWORD error = GetLastError();
    if (error == 0) {
        usage.state = KeyUsage::State::Absent;
        return usage;
    }
    // Any other error code is kept, with the name of the call, so it can be reported.
    usage.state = KeyUsage::State::Failed;
    usage.errorCode = static_cast<long>(error);
    usage.failedOperation = "CertGetIntendedKeyUsage";
    return usage;
}

bool CapiCertificate::canOpenPrivateKey() const {
    UniqueHandle<handletraits::CryptProv> provider;
    DWORD keySpec = 0;
    // The provider handle is released when this returns; only whether the call succeeded counts.
    return CryptAcquireCertificatePrivateKey(context(), 0, nullptr, provider.receive(), &keySpec,
                                             nullptr) == TRUE;
}

std::int64_t CapiCertificate::notBefore() const {
    return fileTimeTicks(context()->pCertInfo->NotBefore);
}

std::int64_t CapiCertificate::notAfter() const {
    return fileTimeTicks(context()->pCertInfo->NotAfter);
}

std::vector<std::uint8_t> CapiCertificate::serialNumber() const {
    const CRYPT_INTEGER_BLOB& serial = context()->pCertInfo->SerialNumber;
    return blobBytes(serial.pbData, serial.cbData);
}

std::vector<std::uint8_t> CapiCertificate::derEncoding() const {
    return blobBytes(context()->pbCertEncoded, context()->cbCertEncoded);
}

std::optional<std::string> CapiCertificate::issuerDisplayName() const {
    return nameString(context(), CERT_NAME_SIMPLE_DISPLAY_TYPE, CERT_NAME_ISSUER_FLAG);
}

std::string CapiCertificate::handleText() const {
    std::ostringstream text;
    // The context pointer's address, for telling certificates apart in logs.
    text << static_cast<const void*>(context());
    return text.str();
}
