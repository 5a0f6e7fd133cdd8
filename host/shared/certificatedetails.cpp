#include "certificatedetails.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include "certificateexpiredexception.h"
#include "certificateselection.h"
#include "systeminfo.h"

namespace {

log4cplus::Logger& logger() {
    static log4cplus::Logger instance = log4cplus::Logger::getInstance("RequestHandler");
    return instance;
}

}  // namespace

void CertificateDetails::addToResponse(const jsonxx::Object& userDetails,
                                       jsonxx::Object& response) {
    CertificateSelection& selection = CertificateSelection::getInstance();
    selection.initialise(userDetails);
    response << "cert_expiry" << selection.getCertificateExpiry();
    response << "cert_issuer" << selection.getCertificateIssuer();
    response << "cert_serial" << selection.getCertificateSerialNumber();

    const CertificateHandle certificate = selection.getCertificateContext();
    if (!certificate || certificate->notAfter() < systeminfo::currentFileTime()) {
        LOG4CPLUS_ERROR(logger(), "Certificate expired");
        throw CertificateExpiredException();
    }
}
