#include "store_commands.hpp"

#include <ostream>
#include <stdexcept>

#include "key_container.hpp"
#include "my_store.hpp"
#include "text.hpp"
#include "unique_handle.hpp"
#include "win_error.hpp"

namespace tarn::wintest {

namespace {

const std::wstring kContainerPrefix = L"tarn-test-";

CertContext certificateFromDer(const std::vector<std::uint8_t>& der) {
    CertContext certificate(CertCreateCertificateContext(
        X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size())));
    if (!certificate) throwLastError("CertCreateCertificateContext");
    return certificate;
}

const CRYPT_KEY_PROV_INFO* asKeyProvInfo(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() < sizeof(CRYPT_KEY_PROV_INFO)
               ? nullptr
               : reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(bytes.data());
}

std::wstring textOrEmpty(const wchar_t* text) {
    return text != nullptr ? text : L"";
}

// Deletes the certificate's key container when it is one of ours.
void deleteTestContainer(const std::vector<std::uint8_t>& keyProvInfo) {
    const CRYPT_KEY_PROV_INFO* info = asKeyProvInfo(keyProvInfo);
    if (info == nullptr) return;
    const std::wstring container = textOrEmpty(info->pwszContainerName);
    if (container.compare(0, kContainerPrefix.size(), kContainerPrefix) == 0)
        deleteKeyContainer(container);
}

// Deletes the store's copy of the certificate, and its test key, if there is one. Adding
// with CERT_STORE_ADD_REPLACE_EXISTING is not enough: Wine keeps the old copy's
// properties (its key provider info among them).
void removeExisting(const CertStore& store, PCCERT_CONTEXT certificate) {
    CertContext existing(CertFindCertificateInStore(store.get(), X509_ASN_ENCODING, 0,
                                                    CERT_FIND_EXISTING, certificate, nullptr));
    if (!existing) return;
    const std::vector<std::uint8_t> infoBytes = keyProvInfoBytes(existing.get());
    // CertDeleteCertificateFromStore frees the context it is given.
    if (!CertDeleteCertificateFromStore(existing.release()))
        throwLastError("CertDeleteCertificateFromStore");
    deleteTestContainer(infoBytes);
}

void addToStore(const CertStore& store, PCCERT_CONTEXT certificate) {
    if (!CertAddCertificateContextToStore(store.get(), certificate, CERT_STORE_ADD_NEW, nullptr))
        throwLastError("CertAddCertificateContextToStore");
    commitStore(store);
}

}  // namespace

void addCertificateWithKey(const std::vector<std::uint8_t>& certificateDer,
                           const std::vector<std::uint8_t>& pkcs1KeyDer,
                           const ProviderChoice& provider, std::ostream& out) {
    const CertContext certificate = certificateFromDer(certificateDer);
    const CertStore store = openCurrentUserMyStore();
    removeExisting(store, certificate.get());
    std::wstring container = kContainerPrefix + widen(thumbprint(certificate.get()));
    importSignatureKey(container, pkcs1KeyDer, certificate.get());

    std::wstring providerName = provider.name;
    CRYPT_KEY_PROV_INFO info{};
    info.pwszContainerName = container.data();
    info.pwszProvName = providerName.data();
    info.dwProvType = provider.type;
    info.dwKeySpec = AT_SIGNATURE;
    if (!CertSetCertificateContextProperty(certificate.get(), CERT_KEY_PROV_INFO_PROP_ID, 0, &info))
        throwLastError("CertSetCertificateContextProperty(KEY_PROV_INFO)");
    addToStore(store, certificate.get());
    out << "added " << displayName(certificate.get()) << " with key container " << narrow(container)
        << '\n';
}

void addCertificate(const std::vector<std::uint8_t>& certificateDer, std::ostream& out) {
    const CertContext certificate = certificateFromDer(certificateDer);
    const CertStore store = openCurrentUserMyStore();
    removeExisting(store, certificate.get());
    addToStore(store, certificate.get());
    out << "added " << displayName(certificate.get()) << " without a key\n";
}

void deleteKeyOf(const std::vector<std::uint8_t>& certificateDer, std::ostream& out) {
    const CertContext certificate = certificateFromDer(certificateDer);
    const CertStore store = openCurrentUserMyStore();
    const CertContext existing(CertFindCertificateInStore(
        store.get(), X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, certificate.get(), nullptr));
    if (!existing) throw std::runtime_error("the certificate is not in the store");
    const std::vector<std::uint8_t> infoBytes = keyProvInfoBytes(existing.get());
    const CRYPT_KEY_PROV_INFO* info = asKeyProvInfo(infoBytes);
    if (info == nullptr) throw std::runtime_error("the certificate has no key provider info");
    const std::wstring container = textOrEmpty(info->pwszContainerName);
    if (!deleteKeyContainer(container))
        throw std::runtime_error("no key container " + narrow(container));
    out << "deleted key container " << narrow(container) << '\n';
}

int clearStore() {
    const CertStore store = openCurrentUserMyStore();
    std::vector<CertContext> certificates = allCertificates(store);
    for (CertContext& certificate : certificates) {
        const std::vector<std::uint8_t> infoBytes = keyProvInfoBytes(certificate.get());
        // CertDeleteCertificateFromStore frees the context it is given.
        if (!CertDeleteCertificateFromStore(certificate.release()))
            throwLastError("CertDeleteCertificateFromStore");
        deleteTestContainer(infoBytes);
    }
    commitStore(store);
    return static_cast<int>(certificates.size());
}

void listStore(std::ostream& out) {
    const CertStore store = openCurrentUserMyStore();
    for (const CertContext& certificate : allCertificates(store)) {
        out << thumbprint(certificate.get()) << '\t' << displayName(certificate.get());
        const std::vector<std::uint8_t> infoBytes = keyProvInfoBytes(certificate.get());
        if (const CRYPT_KEY_PROV_INFO* info = asKeyProvInfo(infoBytes)) {
            out << '\t' << narrow(textOrEmpty(info->pwszContainerName)) << '\t'
                << narrow(textOrEmpty(info->pwszProvName)) << '\t' << info->dwProvType << '\t'
                << info->dwKeySpec;
        } else {
            out << "\t-";
        }
        out << '\n';
    }
}

}  // namespace tarn::wintest
