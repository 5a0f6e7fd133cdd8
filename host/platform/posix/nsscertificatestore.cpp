#include "nsscertificatestore.h"

#include <cert.h>
#include <pk11pub.h>
#include <prerror.h>
#include <secerr.h>

#include <algorithm>
#include <utility>

#include "asciicase.h"
#include "nsscertificate.h"
#include "nssowners.h"
#include "nsssession.h"

namespace {

bool containsIgnoringCase(const std::string& haystack, const std::string& needle) {
    const auto equal = [](char a, char b) {
        return asciicase::toLower(a) == asciicase::toLower(b);
    };
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), equal) !=
           haystack.end();
}

// The subject as one text (RFC 4514 form) or any one decoded attribute value contains the text,
// ignoring case. The attribute values cover names that the text form escapes.
bool subjectContains(const CERTCertificate& certificate, const std::string& text) {
    if (certificate.subjectName != nullptr && containsIgnoringCase(certificate.subjectName, text)) {
        return true;
    }
    if (certificate.subject.rdns == nullptr) {
        return false;
    }
    for (CERTRDN** rdn = certificate.subject.rdns; *rdn != nullptr; ++rdn) {
        if ((*rdn)->avas == nullptr) {
            continue;
        }
        for (CERTAVA** ava = (*rdn)->avas; *ava != nullptr; ++ava) {
            nssowners::Item value(CERT_DecodeAVAValue(&(*ava)->value));
            if (value &&
                containsIgnoringCase(
                    std::string(reinterpret_cast<const char*>(value->data), value->len), text)) {
                return true;
            }
        }
    }
    return false;
}

bool isDatabaseFailure(PRErrorCode error) {
    switch (error) {
        case SEC_ERROR_BAD_DATABASE:
        case SEC_ERROR_PKCS11_DEVICE_ERROR:
        case SEC_ERROR_PKCS11_GENERAL_ERROR:
        case SEC_ERROR_IO:
            return true;
        default:
            return false;
    }
}

std::vector<std::uint8_t> bytes(const SECItem& item) {
    return item.data == nullptr ? std::vector<std::uint8_t>()
                                : std::vector<std::uint8_t>(item.data, item.data + item.len);
}

// A serial number as an unsigned number: without leading zero bytes, shorter is smaller.
std::vector<std::uint8_t> serialKey(const SECItem& serial) {
    std::vector<std::uint8_t> value = bytes(serial);
    const auto first =
        std::find_if(value.begin(), value.end(), [](std::uint8_t b) { return b != 0; });
    value.erase(value.begin(), first);
    return value;
}

// The store's order: by issuer (its DER encoding), then by serial number, then by the whole
// encoding. NSS lists a database in an order that changes between searches.
bool comesFirst(const CERTCertificate& a, const CERTCertificate& b) {
    const auto issuerA = bytes(a.derIssuer);
    const auto issuerB = bytes(b.derIssuer);
    if (issuerA != issuerB) return issuerA < issuerB;
    const auto serialA = serialKey(a.serialNumber);
    const auto serialB = serialKey(b.serialNumber);
    if (serialA.size() != serialB.size()) return serialA.size() < serialB.size();
    if (serialA != serialB) return serialA < serialB;
    return bytes(a.derCert) < bytes(b.derCert);
}

}  // namespace

std::unique_ptr<CertificateStore> CertificateStore::openCurrentUser() {
    return std::make_unique<NssCertificateStore>(NssSession::acquire());
}

NssCertificateStore::NssCertificateStore(std::shared_ptr<NssSession> session)
    : session_(std::move(session)) {}

std::vector<CertificateHandle> NssCertificateStore::findBySubject(const std::string& text) const {
    std::vector<CertificateHandle> found;
    // NSS hands back what its cache holds when the database fails while it is read; only the
    // error the token left tells that the list is not the database's.
    PORT_SetError(0);
    nssowners::CertificateList list(PK11_ListCerts(PK11CertListUserUnique, nullptr));
    if (!list || isDatabaseFailure(PORT_GetError())) {
        const PRErrorCode error = PORT_GetError();
        throw Failure(error, "Cannot list the certificates of the NSS database " +
                                 session_->database() + ": " + NssSession::errorText(error));
    }
    std::vector<CERTCertificate*> matching;
    for (CERTCertListNode* node = CERT_LIST_HEAD(list.get()); !CERT_LIST_END(node, list.get());
         node = CERT_LIST_NEXT(node)) {
        if (subjectContains(*node->cert, text)) matching.push_back(node->cert);
    }
    std::sort(
        matching.begin(), matching.end(),
        [](const CERTCertificate* a, const CERTCertificate* b) { return comesFirst(*a, *b); });
    for (CERTCertificate* certificate : matching) {
        found.push_back(std::make_shared<NssCertificate>(session_, certificate));
    }
    return found;
}
