#pragma once

#include "jsonxx.h"

// The certificate part of a version or sign request: selects the certificate for the request's
// "user_details" and describes it in the response.
class CertificateDetails {
public:
    // Selects the certificate for the user details (CertificateSelection::initialise), then
    // inserts "cert_expiry", "cert_issuer" and "cert_serial" into the response, and "cert_token"
    // (the token that holds the key) when the request asks for it. Throws what the selection
    // throws, and CertificateExpiredException (after inserting the members) when no certificate
    // is held or its not-after time has passed.
    static void addToResponse(const jsonxx::Object& userDetails, jsonxx::Object& response,
                              bool withToken = false);
    // True when the request asks for "cert_token" with "cert_token": true. Answers to requests
    // without it stay as they always were, byte for byte.
    static bool tokenRequested(const jsonxx::Object& request);
};
