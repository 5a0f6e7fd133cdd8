/*
 * Opens the current user's read-only "MY" store and searches it by subject text, turning each
 * match into a CapiCertificate. The search walks the store one context at a time, and each found
 * certificate gets its own duplicated reference, so the certificates stay valid after the store is
 * closed.
 */
#include "capicertificatestore.h"

#include <string>
#include <utility>

#include "capicertificate.h"

std::unique_ptr<CertificateStore> CertificateStore::openCurrentUser() {
    UniqueHandle<handletraits::CertStore> store(
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, X509_ASN_ENCODING, 0,
                      CERT_SYSTEM_STORE_CURRENT_USER | CERT_STORE_READONLY_FLAG, L"MY"));
    if (!store) {
        const DWORD error = GetLastError();
        // The system error code is kept both as a number and in the message.
        throw Failure(static_cast<long>(error),
                      "Cannot open the current user's certificate store \"MY\": system error " +
                          std::to_string(error));
    }
    return std::make_unique<CapiCertificateStore>(std::move(store));
}

CapiCertificateStore::CapiCertificateStore(UniqueHandle<handletraits::CertStore> store)
    : store_(std::move(store)) {}

std::vector<CertificateHandle> CapiCertificateStore::findBySubject(const std::string& text) const {
    std::vector<CertificateHandle> found;
    // Each search call releases the context it is given and returns the next match, or none.
    UniqueHandle<handletraits::CertContext> current;
    for (;;) {
        PCCERT_CONTEXT next =
            CertFindCertificateInStore(store_.get(), X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                       CERT_FIND_SUBJECT_STR_A, text.c_str(), current.release());
        if (next == nullptr) {
            // The search ends with "not found"; anything else is a failure of the store.
            const DWORD error = GetLastError();
            if (error != static_cast<DWORD>(CRYPT_E_NOT_FOUND)) {
                throw Failure(static_cast<long>(error),
                              "Cannot search the current user's certificate store \"MY\": "
                              "system error " +
                                  std::to_string(error));
            }
            break;
        }
        // Holds the match so the next loop passes it back to continue the search, or frees it if a
        // throw leaves the loop.
        current.reset(next);
        found.push_back(std::make_shared<CapiCertificate>(
            UniqueHandle<handletraits::CertContext>(CertDuplicateCertificateContext(next))));
    }
    return found;
}
