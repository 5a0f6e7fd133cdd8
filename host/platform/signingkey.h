#pragma once

#include <memory>
#include <string>

#include "certificate.h"

class XSECCryptoKeyRSA;

// The private key of a certificate in the form the signature library signs with, opened once
// and kept for as many signatures as it is asked for. The platform layer decides where the
// key lives (CryptoAPI provider, NSS token); the key never has to leave it.
class SigningKey {
public:
    virtual ~SigningKey() = default;

    // A key object for one signature, which owns it from then on. Throws CryptoException.
    virtual XSECCryptoKeyRSA* newKeyObject() const = 0;

    // False once the key can no longer sign as it was opened, for instance when its token
    // has logged out or was taken out and put back: it is then opened again.
    virtual bool isUsable() const { return true; }

    // The public exponent and modulus in the base64 text the key object gives.
    virtual const std::string& exponentBase64() const = 0;
    virtual const std::string& modulusBase64() const = 0;
};

// Opens the private key of the certificate for signing; where the key is behind a PIN that
// has not been given yet, the platform asks the user for it. Throws CryptoException (the error
// is logged first).
std::unique_ptr<SigningKey> acquireSigningKey(const CertificateHandle& certificate);
