#pragma once

#include <xmlsec/keys.h>
#include <xmlsec/transforms.h>

#include <string>

// What differs between the libxmlsec1 peers: the crypto backend's start, with the NSS
// database for NSS, and the key, loaded the way the backend does: the certificate's key in
// the NSS database (used where it is), or the key exported to a PEM file (OpenSSL). The
// certificate goes with the key, for the signature's X509Data.
int initialisePeerBackend(const std::string& keySource);
// The backend's RSA-SHA256 signature and SHA-256 digest transforms.
xmlSecTransformId peerSignatureMethod();
xmlSecTransformId peerDigestMethod();
xmlSecKeyPtr loadPeerKey(const std::string& keySource, const std::string& certificatePem);
