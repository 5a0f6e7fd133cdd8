#pragma once

#include <memory>

#include "certificatestore.h"

class NssSession;

// The user certificates (those with a private key) of the user's NSS database, in the order NSS
// lists them.
class NssCertificateStore : public CertificateStore {
public:
    explicit NssCertificateStore(std::shared_ptr<NssSession> session);

    std::vector<CertificateHandle> findBySubject(const std::string& text) const override;

private:
    std::shared_ptr<NssSession> session_;
};
