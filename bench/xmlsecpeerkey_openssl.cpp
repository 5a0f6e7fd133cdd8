// The OpenSSL peer's key: the private key exported to a PEM file.
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/crypto.h>

#include <string>

#include "xmlsecpeer.h"

// Names the signature transform the OpenSSL peer signs with: RSA over SHA-256, as xmlsec's OpenSSL
// backend provides it.
xmlSecTransformId peerSignatureMethod() {
    return xmlSecOpenSSLTransformRsaSha256Id;
}

xmlSecTransformId peerDigestMethod() {
    return xmlSecOpenSSLTransformSha256Id;
}

// The argument is not used; xmlsec's OpenSSL backend is started with no configuration, and its
// status code is passed back as it is.
int initialisePeerBackend(const std::string&) {
    return xmlSecOpenSSLAppInit(nullptr);
}

// Reads the private key from the PEM file at keyPem with no password or callbacks, then attaches
// the certificate from certificatePem; null when either step fails.
xmlSecKeyPtr loadPeerKey(const std::string& keyPem, const std::string& certificatePem) {
    xmlSecKeyPtr key =
        xmlSecOpenSSLAppKeyLoad(keyPem.c_str(), xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
    if (key == nullptr ||
        xmlSecOpenSSLAppKeyCertLoad(key, certificatePem.c_str(), xmlSecKeyDataFormatPem) < 0) {
        return nullptr;
    }
    return key;
}
