/*
 * Builds an enveloped signature over a fixed document parsed with Xerces-C and signs it with a
 * CryptoAPI RSA key through XML-Security-C. It then reads the signature back from the DOM, checks
 * it with the certificate's OpenSSL public key, and serialises the document to UTF-8. XercesPtr
 * and ProvidedSignature give objects back on every exit, including a throw. An XmlLibraries object
 * must be alive around all of it.
 */
#include "enveloped_signature.hpp"

#include <openssl/evp.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/dsig/DSIGKeyInfoX509.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/OpenSSL/OpenSSLCryptoX509.hpp>
#include <xsec/enc/WinCAPI/WinCAPICryptoKeyRSA.hpp>
#include <xsec/framework/XSECProvider.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include <memory>
#include <stdexcept>

#include "xml_text.hpp"

namespace tarn::wintest {

namespace {

using xercesc::DOMDocument;
using xercesc::DOMElement;

// Xerces-C objects that are given back with release().
struct XercesRelease {
    // Used for documents, LS serialisers and LS outputs.
    template <typename T>
    void operator()(T* object) const noexcept {
        object->release();
    }
};
template <typename T>
using XercesPtr = std::unique_ptr<T, XercesRelease>;

// A signature of an XSECProvider, given back to it.
class ProvidedSignature {
public:
    // Holds the provider by reference, so it must be destroyed before that provider. Copying is
    // deleted so that releaseSignature runs once per signature.
    explicit ProvidedSignature(XSECProvider& provider, DSIGSignature* signature)
        : provider_(provider), signature_(signature) {}
    ~ProvidedSignature() { provider_.releaseSignature(signature_); }
    ProvidedSignature(const ProvidedSignature&) = delete;
    ProvidedSignature& operator=(const ProvidedSignature&) = delete;
    DSIGSignature* operator->() const noexcept { return signature_; }

private:
    XSECProvider& provider_;
    DSIGSignature* signature_;
};

// The document as a request brings it: parsed from text, so that its namespace
// declaration is an attribute node that canonicalisation sees.
const char kSmokeDocument[] =
    "<Document xmlns=\"urn:tarn-signing:windows-smoke\">"
    "<Item>signed by a CryptoAPI key</Item></Document>";

// adoptDocument takes the document from the parser, whose destructor would otherwise free it on
// return. The size drops the literal's terminating NUL, and any parse error throws.
XercesPtr<DOMDocument> smokeDocument() {
    xercesc::XercesDOMParser parser;
    parser.setDoNamespaces(true);
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(kSmokeDocument),
                                      sizeof kSmokeDocument - 1, "smoke-document");
    parser.parse(source);
    if (parser.getErrorCount() != 0 || parser.getDocument() == nullptr)
        throw std::runtime_error("the smoke document does not parse");
    return XercesPtr<DOMDocument>(parser.adoptDocument());
}

// The buffer holds 4 characters per 3 bytes, rounded up, plus the NUL that EVP_EncodeBlock writes.
// For example, 1000 bytes give 4*334+1 = 1337; the call returns 1336 and the resize drops the NUL.
std::string base64(const std::vector<std::uint8_t>& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The returned string holds the raw UTF-8 bytes of the memory target, not XMLCh text.
std::string serialize(DOMDocument* document) {
    const XmlText ls("LS");
    auto* implementation = static_cast<xercesc::DOMImplementationLS*>(
        xercesc::DOMImplementationRegistry::getDOMImplementation(ls.get()));
    XercesPtr<xercesc::DOMLSSerializer> serializer(implementation->createLSSerializer());
    XercesPtr<xercesc::DOMLSOutput> output(implementation->createLSOutput());
    xercesc::MemBufFormatTarget target;
    output->setByteStream(&target);
    output->setEncoding(XmlText("UTF-8").get());
    if (!serializer->write(document, output.get()))
        throw std::runtime_error("serialising the signed document failed");
    return std::string(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
}

// A fresh signature object, released on return, verifies with a public key that OpenSSL loads from
// the certificate, so the CryptoAPI key takes no part in the check.
void checkWithDefaultProvider(XSECProvider& provider, DOMDocument* document,
                              DOMElement* signatureElement, const std::string& certificate) {
    ProvidedSignature check(provider, provider.newSignatureFromDOM(document, signatureElement));
    check->load();
    OpenSSLCryptoX509 x509;
    x509.loadX509Base64Bin(certificate.data(), static_cast<unsigned int>(certificate.size()));
    check->setSigningKey(x509.clonePublicKey());
    if (!check->verify())
        throw std::runtime_error("the default provider rejects the signature: " +
                                 narrowXml(check->getErrMsgs()));
}

}  // namespace

std::vector<SignatureAlgorithm> smokeAlgorithms() {
    return {
        {"rsa-sha256", DSIGConstants::s_unicodeStrURIRSA_SHA256,
         DSIGConstants::s_unicodeStrURISHA256},
        {"rsa-sha512", DSIGConstants::s_unicodeStrURIRSA_SHA512,
         DSIGConstants::s_unicodeStrURISHA512},
        {"rsa-sha1", DSIGConstants::s_unicodeStrURIRSA_SHA1, DSIGConstants::s_unicodeStrURISHA1},
        {"rsa-sha384", DSIGConstants::s_unicodeStrURIRSA_SHA384,
         DSIGConstants::s_unicodeStrURISHA384},
    };
}

std::string signSmokeDocument(const SignatureAlgorithm& algorithm,
                              const SigningCertificate& signer) {
    const XercesPtr<DOMDocument> document = smokeDocument();
    const std::string certificate = base64(signer.der());

    XSECProvider provider;
    // Declared after the provider, the signature is released before the provider is destroyed, and
    // the document, declared first, outlives both.
    ProvidedSignature signature(provider, provider.newSignature());
    signature->setDSIGNSPrefix(XmlText("ds").get());
    // The blank signature goes into the root before the reference is built, so it lies inside the
    // document being signed.
    DOMElement* signatureElement = signature->createBlankSignature(
        document.get(), DSIGConstants::s_unicodeStrURIC14N_NOC, algorithm.signatureUri);
    document->getDocumentElement()->appendChild(signatureElement);

    // An empty URI references the whole document. The enveloped-signature transform removes this
    // Signature element before the digest is taken.
    DSIGReference* reference = signature->createReference(XmlText("").get(), algorithm.digestUri);
    reference->appendEnvelopedSignatureTransform();
    reference->appendCanonicalizationTransform(DSIGConstants::s_unicodeStrURIC14N_NOC);
    signature->appendX509Data()->appendX509Certificate(XmlText(certificate).get());

    // The signature owns the key; the key does not own the provider handle.
    auto key = std::make_unique<WinCAPICryptoKeyRSA>(signer.provider.get(), signer.keySlot, true);
    // The check comes before key.release(), so when it throws, the unique_ptr still deletes the
    // key.
    if (!xercesc::XMLString::equals(key->getProviderName(), DSIGConstants::s_unicodeStrPROVWinCAPI))
        throw std::runtime_error("the signing key is not a CryptoAPI key");
    signature->setSigningKey(key.release());
    signature->sign();

    // Verification runs before serialising, so a signature that the default provider rejects is
    // never returned.
    checkWithDefaultProvider(provider, document.get(), signatureElement, certificate);
    return serialize(document.get());
}

}  // namespace tarn::wintest
