#pragma once

#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <memory>
#include <string>

#include "boundedmemorymanager.h"

class ParseProblemRecorder;

// Parses the XML of a request, which comes from a web page and is untrusted: no external DTD
// is loaded, no external entity is resolved and entity expansion is bounded. A document that
// is not well-formed, that refers to anything external or that expands entities beyond the
// bound is refused with XMLDataParsingException; the caller then signs nothing.
class XMLDocumentParser {
public:
    // At most this many entity references are expanded in one document.
    static constexpr unsigned entityExpansionLimit = 10000;
    // The parsed document may hold at most this many bytes per byte of XML, and at least
    // minimumMemoryBound bytes.
    static constexpr std::size_t memoryBytesPerInputByte = 32;
    static constexpr std::size_t minimumMemoryBound = 64u << 20;

    XMLDocumentParser();
    ~XMLDocumentParser();
    XMLDocumentParser(const XMLDocumentParser&) = delete;
    XMLDocumentParser& operator=(const XMLDocumentParser&) = delete;

    // Parses the bytes of one document. The document belongs to this parser and lives as
    // long as it does.
    xercesc::DOMDocument* parse(const std::string& bytes);

private:
    std::unique_ptr<ParseProblemRecorder> problems;
    BoundedMemoryManager memory{minimumMemoryBound};
    xercesc::SecurityManager securityManager;
    xercesc::XercesDOMParser parser;
};
