#pragma once

#include "certificate.h"
#include "platform/windows/uniquehandle.h"

// A certificate of the current user's store, read through CryptoAPI. Holds its own reference
// to the certificate context, which stays valid after the store is closed.
class CapiCertificate : public Certificate {
public:
    // Takes over the reference the caller holds.
    explicit CapiCertificate(UniqueHandle<handletraits::CertContext> context);

    // The certificate context, valid while this object lives; for opening its private key.
    PCCERT_CONTEXT context() const { return context_.get(); }

    std::optional<std::string> simpleDisplayName() const override;
    std::optional<std::string> emailName() const override;
    std::optional<std::vector<std::uint8_t>> extensionValue(const std::string& oid) const override;
    KeyUsage keyUsage() const override;
    bool canOpenPrivateKey() const override;
    std::int64_t notBefore() const override;
    std::int64_t notAfter() const override;
    std::vector<std::uint8_t> serialNumber() const override;
    std::vector<std::uint8_t> derEncoding() const override;
    std::optional<std::string> issuerDisplayName() const override;
    std::string handleText() const override;

private:
    UniqueHandle<handletraits::CertContext> context_;
};
