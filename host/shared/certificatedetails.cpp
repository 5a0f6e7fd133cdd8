/*
 * Fills the certificate members of a response from the process-wide CertificateSelection and
 * refuses the request when no usable certificate stands behind them. The selection is initialised
 * first, so every getter read afterwards describes the certificate chosen for these user details.
 */
#include "certificatedetails.h"

#include <log4cplus/loggingmacros.h>

#include "certificateexpiredexception.h"
#include "certificateselection.h"
#include "hostloggers.h"
#include "systeminfo.h"

namespace {

constexpr auto logger = hostloggers::requestHandler;

}  // namespace

void CertificateDetails::addToResponse(const jsonxx::Object& userDetails, jsonxx::Object& response,
                                       bool withToken) {
    CertificateSelection& selection = CertificateSelection::getInstance();
    selection.initialise(userDetails);
    response << "cert_expiry" << selection.getCertificateExpiry();
    response << "cert_issuer" << selection.getCertificateIssuer();
    response << "cert_serial" << selection.getCertificateSerialNumber();

    const CertificateHandle certificate = selection.getCertificateContext();
    if (withToken) {
        const std::string token = certificate ? certificate->tokenName() : std::string();
        LOG4CPLUS_DEBUG(logger(), "Certificate token = " << token);
        response << "cert_token" << token;
    }
    // The check comes after the members are inserted, so a thrown CertificateExpiredException
    // leaves them in the response; a null handle counts as expired.
    if (!certificate || certificate->notAfter() < systeminfo::currentFileTime()) {
        LOG4CPLUS_ERROR(logger(), "Certificate expired");
        throw CertificateExpiredException();
    }
}

bool CertificateDetails::tokenRequested(const jsonxx::Object& request) {
    // A "cert_token" that is present but not a boolean counts as not asked for.
    return request.has<jsonxx::Boolean>("cert_token") && request.get<jsonxx::Boolean>("cert_token");
}
