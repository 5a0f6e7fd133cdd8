#pragma once

#include <string>

#include "certificate.h"
#include "jsonxx.h"
#include "userdetails.h"

// Finds the certificate the host signs with: among the user's certificates that match the
// request's name, e-mail address and ABN, can sign and have a private key, the one that belongs to
// the earliest listed authority key identifier and, among those, expires last. The choice is kept
// and reused while the same user details come again. One instance per process.
class CertificateSelection {
public:
    static CertificateSelection& getInstance();

    CertificateSelection(const CertificateSelection&) = delete;
    CertificateSelection& operator=(const CertificateSelection&) = delete;

    // Selects the certificate for the user details, or keeps the current selection when they
    // equal the remembered ones. Throws InvalidArgumentException for malformed details,
    // TechnicalException when the store cannot be opened and CertificateNotFoundException when
    // no certificate qualifies.
    void initialise(const jsonxx::Object& userDetails);
    void initialise(const UserDetails& userDetails);

    // The selected certificate, or null.
    CertificateHandle getCertificateContext() const { return selected_; }
    // Base64 of the selected certificate's DER encoding; empty when none.
    const std::string& getEncodedCertificate() const { return encodedCertificate_; }
    // Forgets the selection and the remembered user details.
    void reset();

    // The selected certificate's not-after time as "YYYY-MM-DDTHH:MM:SS.000Z"; empty when none.
    std::string getCertificateExpiry() const;
    // The issuer's display name; empty when none or when it cannot be had.
    std::string getCertificateIssuer() const;
    // The serial number in decimal, capped at the largest signed 64-bit value; "0" when none.
    std::string getCertificateSerialNumber() const;

private:
    CertificateSelection() = default;

    bool canReuse(const UserDetails& request) const;
    std::vector<CertificateHandle> findCandidates(const UserDetails& request) const;
    bool choose(const std::vector<CertificateHandle>& candidates, const UserDetails& request);

    UserDetails remembered_;  // e-mail and AKI list lower-cased
    CertificateHandle selected_;
    std::string encodedCertificate_;
    std::string serialNumberHex_;
};
