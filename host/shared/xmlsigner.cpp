/*
 * Signs request XML. sign() parses the base64 text through XMLDocumentParser and finds the
 * CounterpartData and RenderedData elements. signElement then appends an enveloped signature to
 * each, and serialiseDocument writes the result as UTF-8, which is returned base64 encoded.
 * initialise must run first: it loads the XML libraries once, fetches the DOM implementation that
 * serialisation uses and sets the method URIs that sign checks and signElement writes. The signing
 * key stays cached across calls together with the certificate it belongs to, and cleanup drops
 * that pair before the libraries are unloaded.
 */
#include "xmlsigner.h"

#include <log4cplus/loggingmacros.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUniDefs.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/dsig/DSIGKeyInfoX509.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/dsig/DSIGTransformXPathFilter.hpp>
#include <xsec/dsig/DSIGXPathFilterExpr.hpp>
#include <xsec/enc/XSECCryptoException.hpp>
#include <xsec/enc/XSECCryptoKeyRSA.hpp>
#include <xsec/framework/XSECException.hpp>
#include <xsec/framework/XSECProvider.hpp>

#include <memory>

#include "base64.h"
#include "base64reader.h"
#include "certificateselection.h"
#include "cryptoexception.h"
#include "hostloggers.h"
#include "invalidxmldataexception.h"
#include "signingkey.h"
#include "stringformattarget.h"
#include "technicalexception.h"
#include "xmldocumentparser.h"
#include "xmllibraries.h"
#include "xmltext.h"

XERCES_CPP_NAMESPACE_USE

namespace {

constexpr auto logger = hostloggers::xmlSigner;

// Logs the message at ERROR and throws an Exception built from the same text, so the log and the
// exception always carry identical wording.
template <class Exception>
[[noreturn]] void fail(const std::string& message) {
    LOG4CPLUS_ERROR(logger(), message);
    throw Exception(message);
}

// A signature of the provider, released to it when the signing step ends.
class ProvidedSignature {
public:
    // The signature comes from the provider here, and the destructor hands it back. It is
    // therefore returned even when a step in signElement throws. The provider must outlive this
    // object.
    explicit ProvidedSignature(XSECProvider& provider)
        : provider(provider), signature(provider.newSignature()) {}
    ~ProvidedSignature() { provider.releaseSignature(signature); }
    // A copy would release the same signature a second time.
    ProvidedSignature(const ProvidedSignature&) = delete;
    ProvidedSignature& operator=(const ProvidedSignature&) = delete;

    DSIGSignature* operator->() const { return signature; }

private:
    XSECProvider& provider;
    DSIGSignature* signature;
};

// The serializer and the output are made by the DOM implementation, so they are given back with
// release() rather than deleted.
struct SerializerDeleter {
    void operator()(DOMLSSerializer* serializer) const { serializer->release(); }
};
struct OutputDeleter {
    void operator()(DOMLSOutput* output) const { output->release(); }
};

// Writes the certificate's base64 text into the X509Data element as its X509Certificate,
// without decoding the certificate again (the library's own append loads it).
void appendX509Certificate(DSIGKeyInfoX509& x509Data, const std::string& base64Certificate) {
    // The new element takes the prefix of its X509Data parent in the signature namespace. For
    // example, prefix "ds" gives "ds:X509Certificate", and no prefix gives plain
    // "X509Certificate".
    DOMNode* data = x509Data.getKeyInfoDOMNode();
    DOMDocument* document = data->getOwnerDocument();
    const std::string prefix = XMLText::toUtf8(data->getPrefix());
    DOMElement* certificate = document->createElementNS(
        DSIGConstants::s_unicodeStrURIDSIG,
        XMLText(prefix.empty() ? "X509Certificate" : prefix + ":X509Certificate"));
    certificate->appendChild(document->createTextNode(XMLText(base64Certificate)));
    data->appendChild(certificate);
}

// Whether node lies inside container.
bool isInside(const DOMNode* node, const DOMNode* container) {
    // The walk starts at the parent, so a node never counts as inside itself. It stops at the top,
    // where getParentNode returns null.
    for (const DOMNode* parent = node->getParentNode(); parent != nullptr;
         parent = parent->getParentNode()) {
        if (parent == container) return true;
    }
    return false;
}

// About what the two signatures add to a document (their elements, digests, signature values,
// key value and certificate), so that its text is made with room enough at once.
constexpr std::size_t signaturesBytes = 16384;

}  // namespace

// Built on the first call and kept for the process; the private constructor allows no other
// instance.
XMLSigner& XMLSigner::getInstance() {
    static XMLSigner instance;
    return instance;
}

XMLSigner::~XMLSigner() = default;

void XMLSigner::initialise(SignatureAlgorithm algorithm) {
    // The libraries load only once; later calls only change the algorithm. If construction throws,
    // libraries stays empty and the next call tries again.
    if (!libraries) {
        LOG4CPLUS_DEBUG(logger(), "Initialising XML libraries");
        try {
            libraries = std::make_unique<XMLLibraries>();
            // The registry is asked for the implementation with the "Core" feature.
            static const XMLCh core[] = {chLatin_C, chLatin_o, chLatin_r, chLatin_e, chNull};
            domImplementation = DOMImplementationRegistry::getDOMImplementation(core);
        } catch (const XMLException& e) {
            fail<TechnicalException>(
                "Caught XMLException initialising XML system libraries. Exception message = " +
                XMLText::toUtf8(e.getMessage()));
        }
    }
    // A value outside the three cases leaves both URIs as they were. On a first call they stay
    // null, and sign refuses that.
    switch (algorithm) {
        case RSA_SHA1:
            signatureMethodURI = DSIGConstants::s_unicodeStrURIRSA_SHA1;
            digestMethodURI = DSIGConstants::s_unicodeStrURISHA1;
            break;
        case RSA_SHA256:
            signatureMethodURI = DSIGConstants::s_unicodeStrURIRSA_SHA256;
            digestMethodURI = DSIGConstants::s_unicodeStrURISHA256;
            break;
        case RSA_SHA512:
            signatureMethodURI = DSIGConstants::s_unicodeStrURIRSA_SHA512;
            digestMethodURI = DSIGConstants::s_unicodeStrURISHA512;
            break;
    }
}

std::string XMLSigner::sign(std::string base64Xml) {
    LOG4CPLUS_INFO(logger(), "Signing XML data");
    // Both conditions come from initialise: libraries loaded and an algorithm chosen.
    if (!libraries || signatureMethodURI == nullptr) {
        fail<TechnicalException>("XML libraries are not initialised");
    }
    // The document is decoded while it is parsed; decoded on its own only for the log.
    LOG4CPLUS_DEBUG(logger(), "XML data to be signed = " << Base64::decode(base64Xml));

    std::string signedXml;
    {
        XMLDocumentParser parser;
        DOMDocument* document = parser.parseBase64(base64Xml);
        // Taken before the text is cleared on the next line, because after the swap its size is 0.
        const std::size_t xmlBytes = Base64Reader::decodedSizeBound(base64Xml.size());
        // Swapping with an empty string frees the buffer, which clear() would keep. The parameter
        // is taken by value, so this frees this call's own copy.
        std::string().swap(base64Xml);  // the document holds it all from here on

        // Both lookups happen before any signing, so a missing, duplicated or namespaced element
        // fails before the document is changed.
        DOMNode* counterpart = findSignedElement(document, "CounterpartData");
        DOMNode* rendered = findSignedElement(document, "RenderedData");
        // An element inside the other one is signed first, so that the outer signature
        // covers the inner one as it stays.
        if (isInside(rendered, counterpart)) {
            signElement(document, rendered, "RenderedData");
            signElement(document, counterpart, "CounterpartData");
        } else {
            // Also covers CounterpartData nested in RenderedData: the inner element is again
            // signed first.
            signElement(document, counterpart, "CounterpartData");
            signElement(document, rendered, "RenderedData");
        }
        LOG4CPLUS_INFO(logger(), "Finished signing XML");
        // Room for the decoded bound plus the signatures. For example, a bound of 3000 bytes
        // reserves 3000 + 16384 = 19384 bytes.
        signedXml = serialiseDocument(document, xmlBytes + signaturesBytes);
    }  // the document goes before its text is encoded
    LOG4CPLUS_DEBUG(logger(), "Signed XML = " << signedXml);
    return Base64::encode(signedXml);
}

// Returns at once when nothing is loaded, so a second call does nothing.
void XMLSigner::cleanup() {
    if (!libraries) return;
    LOG4CPLUS_DEBUG(logger(), "Unloading XML libraries");
    // The key and its certificate handle go while the libraries are still loaded.
    signingKey.reset();
    signingKeyCertificate.reset();
    // The implementation belongs to the libraries. After cleanup, initialise must run again before
    // sign.
    domImplementation = nullptr;
    libraries.reset();
}

// Checks the element as sign does, but does not choose an order or serialise. The caller
// serialises with serialiseDocument.
void XMLSigner::generateSignature(DOMDocument* document, const std::string& elementName) {
    signElement(document, findSignedElement(document, elementName), elementName);
}

DOMNode* XMLSigner::findSignedElement(DOMDocument* document, const std::string& elementName) {
    const XMLText tagName(elementName);
    // Matches every element anywhere in the document with that tag name. The two checks below
    // require exactly one.
    DOMNodeList* elements = document->getElementsByTagName(tagName);
    if (elements == nullptr || elements->getLength() == 0) {
        fail<InvalidXMLDataException>("Request XML data is invalid. Element <" + elementName +
                                      "> not found");
    }
    if (elements->getLength() > 1) {
        fail<InvalidXMLDataException>("Request XML data is invalid. Multiple <" + elementName +
                                      "> elements found");
    }

    DOMNode* element = elements->item(0);
    const XMLCh* namespaceURI = element->getNamespaceURI();
    // An empty namespace string counts as no namespace.
    if (namespaceURI != nullptr && *namespaceURI != 0) {
        // The reference selects the element with the XPath "//" + name, which matches only an
        // element in no namespace: the signature would cover nothing.
        fail<InvalidXMLDataException>("Request XML data is invalid. Element <" + elementName +
                                      "> is in a namespace");
    }
    return element;
}

void XMLSigner::signElement(DOMDocument* document, DOMNode* element,
                            const std::string& elementName) {
    CertificateSelection& selection = CertificateSelection::getInstance();
    const std::string& encodedCertificate = selection.getEncodedCertificate();
    if (encodedCertificate.empty()) {
        // A selection that lost its encoding must never produce a signature without one.
        fail<CryptoException>("Signing certificate is not available");
    }
    // The key is fetched before the provider and signature exist, so a key failure leaves the
    // document untouched.
    const SigningKey& signingKey = signingKeyFor(selection.getCertificateContext());

    // Declared before the signature, so it is destroyed after the signature has been released to
    // it.
    XSECProvider provider;
    LOG4CPLUS_INFO(logger(), "Generating and loading signature for <" << elementName << ">");

    try {
        ProvidedSignature signature(provider);
        // No whitespace text is added inside the Signature element, so the serialised document
        // holds exactly what was signed.
        signature->setPrettyPrint(false);
        // SignedInfo is canonicalised with comments. Appending the blank signature as the
        // element's last child makes it enveloped.
        DOMElement* signatureElement = signature->createBlankSignature(
            document, DSIGConstants::s_unicodeStrURIC14N_COM, signatureMethodURI);
        element->appendChild(signatureElement);

        // URI "" starts from the whole document, and the XPath filter intersects it with the
        // element's subtree. The enveloped transform then drops this signature, and the
        // canonicalisation keeps comments. For RenderedData, the digest covers that subtree
        // without its own Signature element, but with any inner signature already added.
        DSIGReference* reference =
            signature->createReference(XMLText(""), digestMethodURI, nullptr);
        // The XPath filter elements are written with no namespace prefix.
        signature->setXPFNSPrefix(XMLText(""));
        reference->appendXPathFilterTransform()->appendFilter(DSIGXPathFilterExpr::FILTER_INTERSECT,
                                                              XMLText("//" + elementName));
        reference->appendEnvelopedSignatureTransform();
        reference->appendCanonicalizationTransform(DSIGConstants::s_unicodeStrURIC14N_COM);

        // A fresh key object for this signature; the cached SigningKey stays for later calls.
        signature->setSigningKey(signingKey.newKeyObject());
        signature->appendRSAKeyValue(XMLText(signingKey.modulusBase64()),
                                     XMLText(signingKey.exponentBase64()));
        // KeyValue carries the modulus and exponent; X509Data carries the certificate text as the
        // selection holds it.
        appendX509Certificate(*signature->appendX509Data(), encodedCertificate);

        // Computes the reference digest and the signature value with the key set above.
        signature->sign();
    } catch (const XSECException& e) {
        fail<CryptoException>(
            "Caught XSECException during signature loading. Exception message = " +
            XMLText::toUtf8(e.getMsg()));
    } catch (const XSECCryptoException& e) {
        fail<CryptoException>(
            "Caught XSECCryptoException during signature loading. Exception message = " +
            std::string(e.getMsg()));
    } catch (const CryptoException&) {
        // Placed before the catch-all, so the key's own error text is not replaced by the
        // unknown-exception text.
        throw;  // already logged by the signing key
    } catch (...) {
        fail<CryptoException>("Caught unknown exception during signature loading");
    }
}

const SigningKey& XMLSigner::signingKeyFor(const CertificateHandle& certificate) {
    // The key is rebuilt when there is none, when another certificate is selected, or when the key
    // is no longer usable.
    if (!signingKey || signingKeyCertificate != certificate || !signingKey->isUsable()) {
        // The old pair is cleared first. If acquireSigningKey throws, no key is cached, and the
        // next call tries again.
        signingKey.reset();
        signingKeyCertificate.reset();
        signingKey = acquireSigningKey(certificate);
        signingKeyCertificate = certificate;
    }
    return *signingKey;
}

std::string XMLSigner::serialiseDocument(DOMDocument* document, std::size_t expectedBytes) {
    StringFormatTarget target(expectedBytes);
    // DOMImplementation derives from DOMImplementationLS, which offers the serializer and output
    // objects.
    auto* implementation = static_cast<DOMImplementationLS*>(domImplementation);
    std::unique_ptr<DOMLSSerializer, SerializerDeleter> serializer(
        implementation->createLSSerializer());
    // Pretty printing off: added whitespace would change the signed content and break the digests.
    serializer->getDomConfig()->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, false);
    std::unique_ptr<DOMLSOutput, OutputDeleter> output(implementation->createLSOutput());
    output->setEncoding(XMLText("UTF-8"));
    output->setByteStream(&target);
    // write returns false when serialisation fails; that becomes a TechnicalException.
    if (!serializer->write(document, output.get())) {
        fail<TechnicalException>("Failed to serialise the signed XML data");
    }
    // Moves the text out without copying it.
    return target.take();
}
