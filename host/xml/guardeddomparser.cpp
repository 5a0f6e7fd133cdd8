/*
 * Intercepts parser callbacks. startElement counts open elements and throws Refusal before a new
 * element would exceed depthLimit, and endElement counts down. doctypeDecl refuses any DOCTYPE.
 * The element callbacks then pass on to XercesDOMParser, which builds the DOM as usual.
 */
#include "guardeddomparser.h"

XERCES_CPP_NAMESPACE_USE

GuardedDOMParser::GuardedDOMParser(std::size_t depthLimit, MemoryManager* memoryManager)
    : XercesDOMParser(nullptr, memoryManager, nullptr), depthLimit(depthLimit) {}

void GuardedDOMParser::startElement(const XMLElementDecl& elemDecl, const unsigned int urlId,
                                    const XMLCh* const elemPrefix,
                                    const RefVectorOf<XMLAttr>& attrList, const XMLSize_t attrCount,
                                    const bool isEmpty, const bool isRoot) {
    // For example, with depthLimit 2, the root makes 1 and a child makes 2. A grandchild is
    // refused, since 2 + 1 > 2.
    if (openElements + 1 > depthLimit) {
        throw Refusal("The document nests elements deeper than " + std::to_string(depthLimit) +
                      " levels");
    }
    // An empty element is checked but not counted as open, since it encloses nothing.
    if (!isEmpty) ++openElements;
    XercesDOMParser::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty,
                                  isRoot);
}

void GuardedDOMParser::endElement(const XMLElementDecl& elemDecl, const unsigned int urlId,
                                  const bool isRoot, const XMLCh* const elemPrefix) {
    // The count never goes below zero.
    if (openElements > 0) --openElements;
    XercesDOMParser::endElement(elemDecl, urlId, isRoot, elemPrefix);
}

void GuardedDOMParser::doctypeDecl(const DTDElementDecl&, const XMLCh* const, const XMLCh* const,
                                   const bool, const bool) {
    // Thrown at the declaration itself, so nothing it declares is used.
    throw Refusal("The document has a document type declaration (DOCTYPE), which is not accepted");
}
