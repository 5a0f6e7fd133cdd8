#pragma once

#include <string>

#include "certificate.h"
#include "platform/windows/uniquehandle.h"
#include "signingkey.h"

// The private key of a certificate in a CryptoAPI key container, opened once: the provider
// handle lives as long as this object, and each signature gets a key object of its own over
// it (the key objects never release the handle).
class CapiSigningKey : public SigningKey {
public:
    // Reads the public numbers through a first key object. Throws CryptoException (logged).
    CapiSigningKey(CertificateHandle certificate, UniqueHandle<handletraits::CryptProv> provider,
                   DWORD keySpec);

    XSECCryptoKeyRSA* newKeyObject() const override;
    const std::string& exponentBase64() const override { return exponent; }
    const std::string& modulusBase64() const override { return modulus; }

private:
    CertificateHandle certificate;
    UniqueHandle<handletraits::CryptProv> provider;
    DWORD keySpec;
    std::string exponent;
    std::string modulus;
};
