#pragma once

#include <memory>
#include <string>

#include "certificate.h"

class XSECCryptoKeyRSA;

// The private key of a certificate in the form the signature library signs with, together
// with whatever must stay open while it signs and be released afterwards. Made by
// acquireSigningKey; the platform layer decides where the key lives (CryptoAPI provider,
// NSS token) and the key never has to leave it.
class SigningKey {
public:
    virtual ~SigningKey() = default;

    // The key object. The caller hands it to a signature, which owns it from then on; the key
    // must be released (with its signature) before this object goes.
    virtual XSECCryptoKeyRSA* takeKey() = 0;

    // The public exponent and modulus as the key object gives them in base64 text. Valid while
    // the key object lives. Throw CryptoException when the key cannot give them.
    virtual std::string exponentBase64() const = 0;
    virtual std::string modulusBase64() const = 0;
};

// Opens the private key of the certificate for signing. Throws CryptoException (the error is
// logged first).
std::unique_ptr<SigningKey> acquireSigningKey(const CertificateHandle& certificate);
