#pragma once

#include <cstddef>

#include "jsonxx.h"

// What one sign request may make the host produce, checked before any document is signed: a
// few documents of a few megabytes are real use; thousands of tiny documents would each come
// back with two signatures and a certificate, many times their size.
class AnswerBound {
public:
    static constexpr std::size_t maximumDocuments = 1000;
    static constexpr std::size_t maximumAnswerBytes = 64u << 20;

    // Throws InvalidXMLDataException when the request holds more than maximumDocuments.
    static void checkDocumentCount(const jsonxx::Array& documents);
    // Throws InvalidXMLDataException when the signed documents, each with two signatures that
    // carry the certificate of the given base64 size, would take more than maximumAnswerBytes.
    static void checkAnswerSize(const jsonxx::Array& documents, std::size_t certificateTextBytes);
    // An upper estimate of the answer's size.
    static std::size_t estimateAnswerBytes(const jsonxx::Array& documents,
                                           std::size_t certificateTextBytes);
};
