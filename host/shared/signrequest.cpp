/*
 * Validates and carries out a sign request on the caller's request object. validate checks the
 * shape of user_details and xml_data; handle then picks the algorithm, bounds the document count,
 * selects the certificate, bounds the estimated answer size and signs each document in turn with
 * the shared XMLSigner.
 */
#include "signrequest.h"

#include <log4cplus/loggingmacros.h>

#include "answerbound.h"
#include "certificatedetails.h"
#include "certificateselection.h"
#include "hostloggers.h"
#include "invalidargumentexception.h"
#include "invalidsignaturealgorithmexception.h"
#include "userdetails.h"
#include "xmlsigner.h"

namespace {

constexpr auto logger = hostloggers::requestHandler;

XMLSigner::SignatureAlgorithm signatureAlgorithm(const jsonxx::Object& request) {
    // A missing or non-string "signature_algorithm" means RSA_SHA256; names are matched exactly,
    // so "rsa_sha256" is rejected.
    if (!request.has<jsonxx::String>("signature_algorithm")) return XMLSigner::RSA_SHA256;
    const std::string& name = request.get<jsonxx::String>("signature_algorithm");
    if (name == "RSA_SHA1") return XMLSigner::RSA_SHA1;
    if (name == "RSA_SHA256") return XMLSigner::RSA_SHA256;
    if (name == "RSA_SHA512") return XMLSigner::RSA_SHA512;
    const std::string message = "Unrecognised signature algorithm: " + name;
    LOG4CPLUS_ERROR(logger(), message);
    throw InvalidSignatureAlgorithmException(message);
}

}  // namespace

SignRequest::SignRequest(jsonxx::Object& request) : request(request) {}

void SignRequest::validate() const {
    if (!request.has<jsonxx::Object>("user_details")) {
        throw InvalidArgumentException("User details are missing from the signing request message");
    }
    // Name, e-mail, ABN and AKI list, in that order. The AKI list's elements are read, and
    // answered when they are not texts, while the certificate is selected.
    UserDetails::checkMembers(request.get<jsonxx::Object>("user_details"));

    if (!request.has<jsonxx::Array>("xml_data")) {
        throw InvalidArgumentException(
            "XML data array is missing from the signing request message");
    }
    const jsonxx::Array& documents = request.get<jsonxx::Array>("xml_data");
    if (documents.empty()) {
        throw InvalidArgumentException("XML data array from the signing request message is empty");
    }
    // Each element must be an object with a string "data"; "id" is optional and not checked here.
    for (std::size_t i = 0; i < documents.size(); ++i) {
        if (!documents.has<jsonxx::Object>(i)) {
            throw InvalidArgumentException(
                "XML data object is missing from the signing request message");
        }
        if (!documents.get<jsonxx::Object>(i).has<jsonxx::String>("data")) {
            throw InvalidArgumentException(
                "XML data field is missing from the signing request message");
        }
    }
}

void SignRequest::handle(jsonxx::Object& response) {
    const XMLSigner::SignatureAlgorithm algorithm = signatureAlgorithm(request);
    LOG4CPLUS_INFO(logger(), "Signature algorithm = " << static_cast<int>(algorithm));

    jsonxx::Array& documents = request.get<jsonxx::Array>("xml_data");
    // The document count is checked before the certificate store is touched; the size check needs
    // the selected certificate's encoded length, so it comes after addToResponse.
    AnswerBound::checkDocumentCount(documents);

    CertificateDetails::addToResponse(request.get<jsonxx::Object>("user_details"), response,
                                      CertificateDetails::tokenRequested(request));
    AnswerBound::checkAnswerSize(
        documents, CertificateSelection::getInstance().getEncodedCertificate().size());

    XMLSigner& signer = XMLSigner::getInstance();
    // The signer is initialised only once every check has passed.
    signer.initialise(algorithm);

    // Signed documents gather in a local array that reaches the response only after every document
    // is signed, so a failure part-way adds no "signed_data".
    jsonxx::Array signedDocuments;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        jsonxx::Object& document = documents.get<jsonxx::Object>(i);
        jsonxx::Object signedDocument;
        // An "id" that is not a string is left out of the answer.
        if (document.has<jsonxx::String>("id")) {
            signedDocument << "id" << document.get<jsonxx::String>("id");
        }
        // The document's text leaves the request, which has no more use for it: a large
        // document is held once, not twice.
        signedDocument << "data" << signer.sign(std::move(document.get<jsonxx::String>("data")));
        signedDocuments << std::move(signedDocument);
    }
    response << "signed_data" << std::move(signedDocuments);
}
