#include "key_container.hpp"

#include <stdexcept>

#include "text.hpp"
#include "unique_handle.hpp"
#include "win_error.hpp"

namespace tarn::wintest {

namespace {

// CryptoAPI's PRIVATEKEYBLOB of a PKCS#1 RSAPrivateKey, marked as a signature key.
LocalMemory privateKeyBlob(const std::vector<std::uint8_t>& pkcs1Der, DWORD& blobSize) {
    LocalMemory blob;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, PKCS_RSA_PRIVATE_KEY,
                             pkcs1Der.data(), static_cast<DWORD>(pkcs1Der.size()),
                             CRYPT_DECODE_ALLOC_FLAG, nullptr, blob.receive(), &blobSize))
        throwLastError("CryptDecodeObjectEx(PKCS_RSA_PRIVATE_KEY)");
    if (blobSize < sizeof(BLOBHEADER)) throw std::runtime_error("private key blob too short");
    // The key's algorithm picks its slot in the container: CALG_RSA_SIGN is AT_SIGNATURE.
    static_cast<BLOBHEADER*>(blob.get())->aiKeyAlg = CALG_RSA_SIGN;
    return blob;
}

// True when the container's signature key is the key of the certificate.
bool holdsKeyOf(HCRYPTPROV provider, PCCERT_CONTEXT certificate) {
    DWORD size = 0;
    if (!CryptExportPublicKeyInfo(provider, AT_SIGNATURE, X509_ASN_ENCODING, nullptr, &size))
        throwLastError("CryptExportPublicKeyInfo");
    std::vector<std::uint8_t> buffer(size);
    auto* info = reinterpret_cast<CERT_PUBLIC_KEY_INFO*>(buffer.data());
    if (!CryptExportPublicKeyInfo(provider, AT_SIGNATURE, X509_ASN_ENCODING, info, &size))
        throwLastError("CryptExportPublicKeyInfo");
    return CertComparePublicKeyInfo(X509_ASN_ENCODING,
                                    &certificate->pCertInfo->SubjectPublicKeyInfo, info);
}

}  // namespace

void importSignatureKey(const std::wstring& container, const std::vector<std::uint8_t>& pkcs1Der,
                        PCCERT_CONTEXT certificate) {
    DWORD blobSize = 0;
    const LocalMemory blob = privateKeyBlob(pkcs1Der, blobSize);

    deleteKeyContainer(container);
    CryptProv provider;
    if (!CryptAcquireContextW(provider.receive(), container.c_str(), MS_ENH_RSA_AES_PROV_W,
                              PROV_RSA_AES, CRYPT_NEWKEYSET))
        throwLastError("CryptAcquireContextW(CRYPT_NEWKEYSET, " + narrow(container) + ")");

    bool matches = false;
    {
        CryptKey key;
        if (!CryptImportKey(provider.get(), static_cast<const BYTE*>(blob.get()), blobSize, 0, 0,
                            key.receive()))
            throwLastError("CryptImportKey");
        CryptKey signatureKey;
        if (!CryptGetUserKey(provider.get(), AT_SIGNATURE, signatureKey.receive()))
            throwLastError("CryptGetUserKey(AT_SIGNATURE)");
        matches = holdsKeyOf(provider.get(), certificate);
    }
    if (!matches) {
        provider.reset();
        deleteKeyContainer(container);
        throw std::runtime_error("the private key does not belong to the certificate");
    }
}

bool deleteKeyContainer(const std::wstring& container) {
    HCRYPTPROV unused = 0;  // CRYPT_DELETEKEYSET returns no handle
    return CryptAcquireContextW(&unused, container.c_str(), MS_ENH_RSA_AES_PROV_W, PROV_RSA_AES,
                                CRYPT_DELETEKEYSET) != FALSE;
}

}  // namespace tarn::wintest
