// The NSS peer's key: the certificate's private key in the NSS database, used where it is.
#include <cert.h>
#include <keyhi.h>
#include <nss.h>
#include <pk11pub.h>
#include <xmlsec/nss/app.h>
#include <xmlsec/nss/crypto.h>
#include <xmlsec/nss/pkikeys.h>

#include <string>

#include "xmlsecpeer.h"

xmlSecTransformId peerSignatureMethod() {
    return xmlSecNssTransformRsaSha256Id;
}

xmlSecTransformId peerDigestMethod() {
    return xmlSecNssTransformSha256Id;
}

int initialisePeerBackend(const std::string& database) {
    return xmlSecNssAppInit(("sql:" + database).c_str());
}

xmlSecKeyPtr loadPeerKey(const std::string&, const std::string& certificatePem) {
    CERTCertList* list = PK11_ListCerts(PK11CertListUser, nullptr);
    if (list == nullptr || CERT_LIST_EMPTY(list)) return nullptr;
    CERTCertificate* certificate = CERT_LIST_HEAD(list)->cert;
    SECKEYPrivateKey* privateKey = PK11_FindKeyByAnyCert(certificate, nullptr);
    SECKEYPublicKey* publicKey = CERT_ExtractPublicKey(certificate);
    CERT_DestroyCertList(list);
    if (privateKey == nullptr || publicKey == nullptr) return nullptr;
    xmlSecKeyDataPtr data = xmlSecNssPKIAdoptKey(privateKey, publicKey);
    xmlSecKeyPtr key = xmlSecKeyCreate();
    if (data == nullptr || key == nullptr || xmlSecKeySetValue(key, data) < 0 ||
        xmlSecNssAppKeyCertLoad(key, certificatePem.c_str(), xmlSecKeyDataFormatPem) < 0) {
        return nullptr;
    }
    return key;
}
