#include "capisigningkey.h"

#include <xsec/enc/WinCAPI/WinCAPICryptoKeyRSA.hpp>

#include <memory>
#include <utility>

#include "signingkeyfailures.h"

namespace {

// Room for the base64 text, line breaks included, of the numbers of any RSA key in use.
constexpr unsigned publicNumberBufferSize = 8192;

}  // namespace

CapiSigningKey::CapiSigningKey(CertificateHandle certificate,
                               UniqueHandle<handletraits::CryptProv> provider, DWORD keySpec)
    : certificate(std::move(certificate)), provider(std::move(provider)), keySpec(keySpec) {
    const std::unique_ptr<XSECCryptoKeyRSA> key(newKeyObject());
    auto* capiKey = static_cast<WinCAPICryptoKeyRSA*>(key.get());
    // Reading a number may fail in the library too.
    exponent = signingkeyfailures::publicNumberText(
        publicNumberBufferSize, [capiKey](char* buffer, unsigned size) {
            return signingkeyfailures::guarded(
                [&] { return capiKey->getExponentBase64BigNums(buffer, size); });
        });
    modulus = signingkeyfailures::publicNumberText(
        publicNumberBufferSize, [capiKey](char* buffer, unsigned size) {
            return signingkeyfailures::guarded(
                [&] { return capiKey->getModulusBase64BigNums(buffer, size); });
        });
}

XSECCryptoKeyRSA* CapiSigningKey::newKeyObject() const {
    return signingkeyfailures::guarded([this]() -> XSECCryptoKeyRSA* {
        return new WinCAPICryptoKeyRSA(provider.get(), keySpec, true);
    });
}
