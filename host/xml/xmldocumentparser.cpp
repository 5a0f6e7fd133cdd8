/*
 * Parses request XML into a DOM under limits. The constructor sets up GuardedDOMParser: namespaces
 * on, an entity-expansion cap, no external DTD, and one ParseProblemRecorder as both error handler
 * and entity resolver. Both public entry points wrap their input in a source and share
 * parse(source, xmlBytes). That method sets the memory bound from the input size and turns every
 * library failure or recorded problem into XMLDataParsingException. The returned document stays
 * with the parser, so it lives only as long as this object.
 */
#include "xmldocumentparser.h"

#include <log4cplus/loggingmacros.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>

#include <algorithm>
#include <sstream>

#include "base64inputsource.h"
#include "base64reader.h"
#include "hostloggers.h"
#include "xmldataparsingexception.h"
#include "xmltext.h"

XERCES_CPP_NAMESPACE_USE

// What the parser complained about, and whether the document asked for anything external.
// The first problem is kept; parsing stops at the first fatal error.
class ParseProblemRecorder : public ErrorHandler, public XMLEntityResolver {
public:
    // Warnings are ignored; errors and fatal errors are recorded without throwing.
    void warning(const SAXParseException&) override {}
    void error(const SAXParseException& e) override { record(e); }
    void fatalError(const SAXParseException& e) override { record(e); }
    // Called by the parser when a parse starts, so a reused parser does not report an earlier
    // document's problem.
    void resetErrors() override { problem.clear(); }

    // Every external resource (entity, DTD) is refused: none is opened.
    InputSource* resolveEntity(XMLResourceIdentifier* resource) override {
        if (problem.empty()) {
            problem = "The document refers to the external resource \"" +
                      XMLText::toUtf8(resource->getSystemId()) + "\", which is not loaded";
        }
        // Null, with default resolution disabled in the constructor, means nothing is opened. The
        // recorded problem makes the parse fail afterwards.
        return nullptr;
    }

    const std::string& firstProblem() const { return problem; }

private:
    void record(const SAXParseException& e) {
        // Keeps only the first problem.
        if (!problem.empty()) return;
        std::ostringstream text;
        text << XMLText::toUtf8(e.getMessage()) << " (line " << e.getLineNumber() << ", column "
             << e.getColumnNumber() << ")";
        problem = text.str();
    }

    std::string problem;
};

namespace {

constexpr auto logger = hostloggers::xmlSigner;

[[noreturn]] void refuse(const std::string& message) {
    LOG4CPLUS_ERROR(logger(), message);
    throw XMLDataParsingException(message);
}

}  // namespace

XMLDocumentParser::XMLDocumentParser() : XMLDocumentParser(Limits()) {}

XMLDocumentParser::XMLDocumentParser(const Limits& limits)
    : problems(std::make_unique<ParseProblemRecorder>()),
      limits(limits),
      parser(limits.depth, &memory) {
    // Namespace processing on: the signature library and any verifier canonicalise the
    // document with its namespaces, and so must the signer.
    parser.setDoNamespaces(true);
    // Caps how many entity expansions one document may cause.
    securityManager.setEntityExpansionLimit(entityExpansionLimit);
    parser.setSecurityManager(&securityManager);
    // Together with the resolver's null, no external resource is fetched.
    parser.setDisableDefaultEntityResolution(true);
    parser.setLoadExternalDTD(false);
    // The same recorder hears both refused resources and parse errors.
    parser.setXMLEntityResolver(problems.get());
    parser.setErrorHandler(problems.get());
}

XMLDocumentParser::~XMLDocumentParser() = default;

DOMDocument* XMLDocumentParser::parse(const std::string& bytes) {
    // The bytes are not copied: the caller's string must stay alive until parsing ends.
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                             "XSECMem", false);
    // The parser reads the caller's bytes where they are, without a copy of its own.
    source.setCopyBufToStream(false);
    return parse(source, bytes.size());
}

DOMDocument* XMLDocumentParser::parseBase64(const std::string& base64Text) {
    Base64InputSource source(base64Text);
    // The decoded size is not known before reading, so an upper bound sizes the memory limit.
    return parse(source, Base64Reader::decodedSizeBound(base64Text.size()));
}

DOMDocument* XMLDocumentParser::parse(InputSource& source, std::size_t xmlBytes) {
    // Scaled by input size with a floor. For example, with 10 bytes per input byte and a 1 MiB
    // minimum, a 300 KiB document is allowed about 3 MiB.
    const std::size_t memoryBound =
        std::max(limits.minimumMemory, xmlBytes * limits.bytesPerInputByte);
    // Set on every parse, so each document gets a bound from its own size.
    memory.setLimit(memoryBound);
    try {
        parser.parse(source);
    } catch (const GuardedDOMParser::Refusal& e) {
        refuse(std::string("Failed to parse request XML data. ") + e.what());
    } catch (const XMLException& e) {
        refuse("Caught XMLException parsing request XML data. Exception message = " +
               XMLText::toUtf8(e.getMessage()));
    } catch (const BoundedMemoryManager::BoundReached&) {
        // The bound is shown in whole MiB, rounded down. For example, 3145728 >> 20 = 3.
        refuse("Failed to parse request XML data. The document needs more than " +
               std::to_string(memoryBound >> 20) + " MiB of memory when parsed");
    } catch (const OutOfMemoryException&) {
        refuse("Failed to parse request XML data. Out of memory");
    } catch (const DOMException& e) {
        std::string message = "Caught DOMException parsing request XML data";
        XMLCh text[2048];
        // A capacity of 2047 leaves room in the 2048-slot buffer for the terminator.
        if (DOMImplementation::loadDOMExceptionMsg(e.code, text, 2047)) {
            message += ". " + XMLText::toUtf8(text);
        }
        refuse(message);
    }
    // error() and fatalError() only record, and a refused resource also only records, so parse can
    // return normally after any of these. The problem is checked here.
    if (!problems->firstProblem().empty()) {
        refuse("Failed to parse request XML data. " + problems->firstProblem());
    }
    DOMDocument* document = parser.getDocument();
    // An empty input or a stopped parse can leave no document or no root element.
    if (document == nullptr || document->getDocumentElement() == nullptr) {
        refuse("Failed to parse request XML data. No document element found");
    }
    return document;
}
