#pragma once

#include <memory>

#include "certificate.h"
#include "nssowners.h"

class NssSession;

// A certificate of the user's NSS database. Holds its own reference to the NSS certificate and
// keeps the NSS session alive while it exists.
class NssCertificate : public Certificate {
public:
    // Takes a new reference to the certificate; the caller keeps its own.
    NssCertificate(std::shared_ptr<NssSession> session, CERTCertificate* certificate);
    NssCertificate(const NssCertificate&) = delete;
    NssCertificate& operator=(const NssCertificate&) = delete;
    ~NssCertificate() override;

    // The NSS certificate, valid while this object lives; for finding its private key.
    CERTCertificate* nssCertificate() const { return certificate_.get(); }

    std::optional<std::string> simpleDisplayName() const override;
    std::optional<std::string> emailName() const override;
    std::optional<std::vector<std::uint8_t>> extensionValue(const std::string& oid) const override;
    KeyUsage keyUsage() const override;
    bool canOpenPrivateKey() const override;
    std::string tokenName() const override;
    std::int64_t notBefore() const override;
    std::int64_t notAfter() const override;
    std::vector<std::uint8_t> serialNumber() const override;
    std::vector<std::uint8_t> derEncoding() const override;
    std::optional<std::string> issuerDisplayName() const override;
    std::string handleText() const override;

private:
    CERTCertificate* certificate() const { return certificate_.get(); }
    // The token that holds the private key, or null when no token does.
    nssowners::Slot keyToken() const;

    std::shared_ptr<NssSession> session_;
    nssowners::Certificate certificate_;
};
