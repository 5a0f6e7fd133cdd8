#pragma once

#include "jsonxx.h"

// The certificate part of a version or sign request: selects the certificate for the request's
// "user_details" and describes it in the response.
class CertificateDetails {
public:
    // Selects the certificate for the user details (CertificateSelection::initialise), then
    // inserts "cert_expiry", "cert_issuer" and "cert_serial" into the response. Throws what the
    // selection throws, and CertificateExpiredException (after inserting the three members) when
    // no certificate is held or its not-after time has passed.
    static void addToResponse(const jsonxx::Object& userDetails, jsonxx::Object& response);
};
