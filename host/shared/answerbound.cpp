#include "answerbound.h"

#include <log4cplus/loggingmacros.h>

#include <string>

#include "hostloggers.h"
#include "invalidxmldataexception.h"

namespace {

constexpr auto logger = hostloggers::requestHandler;

// A signature holds the certificate text, the key's modulus and exponent, and a fixed shape
// of elements and digests; this covers all but the certificate for keys up to 8192 bits.
constexpr std::size_t signatureBytesBesideCertificate = 4096;
// The members and layout of one answer element.
constexpr std::size_t elementOverheadBytes = 64;

[[noreturn]] void refuse(const std::string& message) {
    LOG4CPLUS_ERROR(logger(), message);
    throw InvalidXMLDataException(message);
}

}  // namespace

void AnswerBound::checkDocumentCount(const jsonxx::Array& documents) {
    if (documents.size() <= maximumDocuments) return;
    refuse("Request XML data is invalid. The request holds " + std::to_string(documents.size()) +
           " documents; at most " + std::to_string(maximumDocuments) +
           " are signed in one request");
}

std::size_t AnswerBound::estimateAnswerBytes(const jsonxx::Array& documents,
                                             std::size_t certificateTextBytes) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const jsonxx::Object& document = documents.get<jsonxx::Object>(i);
        // The decoded document, its two signatures, then base64 again (4 bytes for 3).
        const std::size_t xmlBytes = document.get<jsonxx::String>("data").size() / 4 * 3 + 3;
        const std::size_t signedBytes =
            xmlBytes + 2 * (certificateTextBytes + signatureBytesBesideCertificate);
        total += (signedBytes + 2) / 3 * 4 + elementOverheadBytes;
        if (document.has<jsonxx::String>("id")) total += document.get<jsonxx::String>("id").size();
    }
    return total;
}

void AnswerBound::checkAnswerSize(const jsonxx::Array& documents,
                                  std::size_t certificateTextBytes) {
    const std::size_t estimate = estimateAnswerBytes(documents, certificateTextBytes);
    if (estimate <= maximumAnswerBytes) return;
    refuse("Request XML data is invalid. The signed documents would take about " +
           std::to_string((estimate + (1u << 20) - 1) >> 20) + " MiB; at most " +
           std::to_string(maximumAnswerBytes >> 20) + " MiB are answered in one request");
}
