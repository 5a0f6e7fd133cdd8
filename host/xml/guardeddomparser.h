#pragma once

#include <xercesc/parsers/XercesDOMParser.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>

// A DOM parser that stops, while it reads, at what no document of ours may have: a document
// type declaration (its entities and external identifiers change what is signed) and nesting
// deeper than a bound (parts of the libraries recurse once per level). The refusal leaves
// parse() as a GuardedDOMParser::Refusal carrying the reason.
class GuardedDOMParser : public xercesc::XercesDOMParser {
public:
    class Refusal : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    GuardedDOMParser(std::size_t depthLimit, xercesc::MemoryManager* memoryManager);

    void startElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                      const XMLCh* const elemPrefix,
                      const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
                      const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) override;
    void endElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                    const bool isRoot, const XMLCh* const elemPrefix) override;
    void doctypeDecl(const xercesc::DTDElementDecl& elemDecl, const XMLCh* const publicId,
                     const XMLCh* const systemId, const bool hasIntSubset,
                     const bool hasExtSubset) override;

private:
    std::size_t depthLimit;
    std::size_t openElements = 0;
};
