#pragma once

#include <xercesc/util/SecurityManager.hpp>

#include <memory>
#include <string>

#include "boundedmemorymanager.h"
#include "guardeddomparser.h"

class ParseProblemRecorder;

// Parses the XML of a request, which comes from a web page and is untrusted: nothing external
// is loaded, a document type declaration is refused, and the depth of nesting and the memory
// the document takes are bounded. A document that is not well-formed or that breaks one of
// these rules is refused with XMLDataParsingException while it is read; the caller then signs
// nothing.
class XMLDocumentParser {
public:
    // Elements nest at most this deep. Real documents stay far below it; parts of the XML
    // libraries recurse once per level, and this keeps them far from the end of the stack.
    static constexpr std::size_t maximumDepth = 2000;
    // At most this many entity references are expanded in one document.
    static constexpr unsigned entityExpansionLimit = 10000;
    // The parsed document may hold at most this many bytes per byte of XML, and at least
    // minimumMemoryBound bytes. The densest documents measured take about 80 bytes per byte
    // (text and empty elements in turn, "x<a/>"; bench/parser_memory_bench), so every
    // well-formed document within the request limit fits.
    static constexpr std::size_t memoryBytesPerInputByte = 96;
    static constexpr std::size_t minimumMemoryBound = 64u << 20;

    struct Limits {
        std::size_t depth = maximumDepth;
        std::size_t bytesPerInputByte = memoryBytesPerInputByte;
        std::size_t minimumMemory = minimumMemoryBound;
    };

    XMLDocumentParser();
    explicit XMLDocumentParser(const Limits& limits);
    ~XMLDocumentParser();
    XMLDocumentParser(const XMLDocumentParser&) = delete;
    XMLDocumentParser& operator=(const XMLDocumentParser&) = delete;

    // Parses the bytes of one document. The document belongs to this parser and lives as
    // long as it does.
    xercesc::DOMDocument* parse(const std::string& bytes);
    // Parses the document a base64 text decodes to, decoding it while it is read (text that
    // is not base64 reads as a document cut short). The text must outlive the parse.
    xercesc::DOMDocument* parseBase64(const std::string& base64Text);
    // Bytes the parsed document holds now.
    std::size_t memoryInUse() const { return memory.bytesInUse(); }

private:
    // xmlBytes: about how long the document is, for the memory bound.
    xercesc::DOMDocument* parse(xercesc::InputSource& source, std::size_t xmlBytes);

    std::unique_ptr<ParseProblemRecorder> problems;
    BoundedMemoryManager memory{minimumMemoryBound};
    xercesc::SecurityManager securityManager;
    Limits limits;
    GuardedDOMParser parser;
};
