#pragma once

#include "certificatestore.h"
#include "platform/windows/uniquehandle.h"

// The current user's personal store "MY", opened read-only through CryptoAPI.
class CapiCertificateStore : public CertificateStore {
public:
    explicit CapiCertificateStore(UniqueHandle<handletraits::CertStore> store);

    // The store's own subject search: the text anywhere in the subject, without regard to case.
    std::vector<CertificateHandle> findBySubject(const std::string& text) const override;

private:
    UniqueHandle<handletraits::CertStore> store_;
};
