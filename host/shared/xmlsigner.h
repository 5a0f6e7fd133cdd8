#pragma once

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMImplementation.hpp>

#include <memory>
#include <string>

#include "certificate.h"

class SigningKey;
class XMLLibraries;

// Puts an enveloped XML Signature into the elements "CounterpartData" and "RenderedData" of
// XML documents, made with the private key of the selected certificate. One instance per
// process; it loads the XML libraries on first use and unloads them at the end.
class XMLSigner {
public:
    enum SignatureAlgorithm { RSA_SHA1 = 0, RSA_SHA256 = 1, RSA_SHA512 = 2 };

    static XMLSigner& getInstance();

    XMLSigner(const XMLSigner&) = delete;
    XMLSigner& operator=(const XMLSigner&) = delete;
    virtual ~XMLSigner();

    // Loads the XML libraries on the first call (TechnicalException on failure) and sets the
    // signature and digest method of the following signatures.
    void initialise(SignatureAlgorithm algorithm);
    // Signs the document given as base64 text and returns the signed document as base64 text.
    // Throws XMLDataParsingException, InvalidXMLDataException or CryptoException.
    std::string sign(std::string base64Xml);
    // Unloads the XML libraries when they were loaded.
    void cleanup();

    // Signs the one element of the document with that tag name.
    void generateSignature(xercesc::DOMDocument* document, const std::string& elementName);
    // The whole document as UTF-8 text, with an XML declaration and no added whitespace.
    // expectedBytes: about how long the text will be, so that it is made with room enough.
    std::string serialiseDocument(xercesc::DOMDocument* document, std::size_t expectedBytes = 4096);

private:
    XMLSigner() = default;
    // The key of the certificate, opened on first use and kept while the same certificate
    // stays selected and the key stays usable.
    const SigningKey& signingKeyFor(const CertificateHandle& certificate);
    // The one element of the document with that tag name, in no namespace; throws
    // InvalidXMLDataException otherwise.
    xercesc::DOMNode* findSignedElement(xercesc::DOMDocument* document,
                                        const std::string& elementName);
    void signElement(xercesc::DOMDocument* document, xercesc::DOMNode* element,
                     const std::string& elementName);

    std::unique_ptr<XMLLibraries> libraries;  // while the XML libraries are loaded
    CertificateHandle signingKeyCertificate;
    std::unique_ptr<SigningKey> signingKey;
    const XMLCh* signatureMethodURI = nullptr;
    const XMLCh* digestMethodURI = nullptr;
    xercesc::DOMImplementation* domImplementation = nullptr;
};
