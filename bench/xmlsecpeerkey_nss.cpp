// The NSS peer's key: the certificate's private key in the NSS database, used where it is.
#include <cert.h>
#include <keyhi.h>
#include <nss.h>
#include <pk11pub.h>
#include <xmlsec/nss/app.h>
#include <xmlsec/nss/crypto.h>
#include <xmlsec/nss/pkikeys.h>
#include <xmlsec/nss/x509.h>

#include <string>

#include "xmlsecpeer.h"

xmlSecTransformId peerSignatureMethod() {
    return xmlSecNssTransformRsaSha256Id;
}

xmlSecTransformId peerDigestMethod() {
    return xmlSecNssTransformSha256Id;
}

// The sql: prefix opens the SQLite database format, the same way sign_bench's measureNss opens it.
int initialisePeerBackend(const std::string& database) {
    return xmlSecNssAppInit(("sql:" + database).c_str());
}

// The certificate comes from the database too, as the host takes it.
xmlSecKeyPtr loadPeerKey(const std::string&, const std::string&) {
    // Both arguments are ignored: key and certificate come from the database that
    // initialisePeerBackend opened. An empty list of user certificates yields nullptr.
    CERTCertList* list = PK11_ListCerts(PK11CertListUser, nullptr);
    if (list == nullptr || CERT_LIST_EMPTY(list)) return nullptr;
    // The certificate is duplicated before the list is destroyed, so it outlives the list that
    // held it.
    CERTCertificate* certificate = CERT_DupCertificate(CERT_LIST_HEAD(list)->cert);
    CERT_DestroyCertList(list);
    SECKEYPrivateKey* privateKey = PK11_FindKeyByAnyCert(certificate, nullptr);
    SECKEYPublicKey* publicKey = CERT_ExtractPublicKey(certificate);
    // The private and public halves are both needed; once adopted, they belong to the key data.
    if (privateKey == nullptr || publicKey == nullptr) return nullptr;
    xmlSecKeyDataPtr data = xmlSecNssPKIAdoptKey(privateKey, publicKey);
    xmlSecKeyDataPtr x509 = xmlSecKeyDataCreate(xmlSecNssKeyDataX509Id);
    xmlSecKeyPtr key = xmlSecKeyCreate();
    // Any failed step returns nullptr, which main treats as fatal.
    if (data == nullptr || x509 == nullptr || key == nullptr || xmlSecKeySetValue(key, data) < 0 ||
        xmlSecNssKeyDataX509AdoptKeyCert(x509, certificate) < 0 ||
        xmlSecKeyAdoptData(key, x509) < 0) {
        return nullptr;
    }
    return key;
}
