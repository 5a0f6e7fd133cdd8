/*
 * Opens the current user's MY system store and reads certificates and their properties through
 * CryptoAPI. Failures throw WinError through throwLastError, except a missing key provider
 * property, which gives an empty buffer.
 */
#include "my_store.hpp"

#include "text.hpp"
#include "win_error.hpp"

namespace tarn::wintest {

CertStore openCurrentUserMyStore() {
    CertStore store(
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"MY"));
    if (!store) throwLastError("CertOpenStore(MY)");
    return store;
}

void commitStore(const CertStore& store) {
    if (!CertControlStore(store.get(), 0, CERT_STORE_CTRL_COMMIT, nullptr))
        throwLastError("CertControlStore(COMMIT)");
}

std::vector<CertContext> allCertificates(const CertStore& store) {
    std::vector<CertContext> certificates;
    PCCERT_CONTEXT current = nullptr;
    // CertEnumCertificatesInStore frees the context passed back to it, so each one is duplicated
    // before the vector keeps it.
    while ((current = CertEnumCertificatesInStore(store.get(), current)) != nullptr)
        certificates.emplace_back(CertDuplicateCertificateContext(current));
    return certificates;
}

std::vector<std::uint8_t> keyProvInfoBytes(PCCERT_CONTEXT certificate) {
    DWORD size = 0;
    // The first call only asks for the size. The second may report a smaller size, hence the
    // resize.
    if (!CertGetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size))
        return {};
    std::vector<std::uint8_t> bytes(size);
    if (!CertGetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, bytes.data(),
                                           &size))
        throwLastError("CertGetCertificateContextProperty(KEY_PROV_INFO)");
    bytes.resize(size);
    return bytes;
}

std::string thumbprint(PCCERT_CONTEXT certificate) {
    // A SHA-1 hash is 20 bytes, so one call fills the buffer, and the result is 40 hexadecimal
    // characters.
    std::vector<std::uint8_t> hash(20);
    DWORD size = static_cast<DWORD>(hash.size());
    if (!CertGetCertificateContextProperty(certificate, CERT_SHA1_HASH_PROP_ID, hash.data(), &size))
        throwLastError("CertGetCertificateContextProperty(SHA1_HASH)");
    hash.resize(size);
    return hexText(hash);
}

std::string displayName(PCCERT_CONTEXT certificate) {
    // The length counts the terminating NUL, which is dropped before narrowing.
    const DWORD length =
        CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
    std::wstring name(length, L'\0');
    CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), length);
    if (!name.empty() && name.back() == L'\0') name.pop_back();
    return narrow(name);
}

}  // namespace tarn::wintest
