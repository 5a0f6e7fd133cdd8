#pragma once

#include <memory>

#include "certificatestore.h"

class NssSession;

// The user certificates (those with a private key) of the user's NSS database. Their order,
// which decides between equal candidates, is fixed: by issuer, then by serial number (NSS's
// own listing order changes between searches).
class NssCertificateStore : public CertificateStore {
public:
    explicit NssCertificateStore(std::shared_ptr<NssSession> session);

    std::vector<CertificateHandle> findBySubject(const std::string& text) const override;

private:
    std::shared_ptr<NssSession> session_;
};
