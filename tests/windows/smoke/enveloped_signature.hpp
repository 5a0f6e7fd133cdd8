// Enveloped XML signatures over a small document, made with a CryptoAPI key.
#pragma once

#include <string>

#include <xercesc/util/XercesDefs.hpp>

#include "signing_certificate.hpp"

namespace tarn::wintest {

struct SignatureAlgorithm {
    std::string name;           // "rsa-sha256"
    const XMLCh* signatureUri;  // DSIGConstants::s_unicodeStrURIRSA_SHA256
    const XMLCh* digestUri;     // DSIGConstants::s_unicodeStrURISHA256
};

// The algorithms of the smoke test, in the order they are tried; valid once the XML
// libraries are initialised.
std::vector<SignatureAlgorithm> smokeAlgorithms();

// The smoke document with one enveloped signature (enveloped-signature transform, then
// C14N without comments) made with the certificate's CryptoAPI key, the certificate in
// its KeyInfo. Before returning, checks the signature with the library's default
// provider (OpenSSL) and the certificate's public key; throws when that fails.
std::string signSmokeDocument(const SignatureAlgorithm& algorithm,
                              const SigningCertificate& signer);

}  // namespace tarn::wintest
