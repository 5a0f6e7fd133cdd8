// The signer in-process against a real NSS database; the patched library verifies what it
// signed (XPath Filter 2.0 followed by the enveloped-signature transform).
#include "xmlsigner.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/XSECKeyInfoResolverDefault.hpp>
#include <xsec/framework/XSECException.hpp>
#include <xsec/framework/XSECProvider.hpp>

#include <cstdlib>
#include <memory>
#include <string>

#include "base64.h"
#include "certificateselection.h"
#include "cryptoexception.h"
#include "invalidxmldataexception.h"
#include "nssfixture.h"
#include "tempdir.h"
#include "xmldataparsingexception.h"
#include "xmldocumentparser.h"
#include "xmltext.h"

XERCES_CPP_NAMESPACE_USE

namespace {

const char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
    "<r:Root xmlns:r=\"urn:r\" xmlns:q=\"urn:q\"><CounterpartData q:a=\"1\">caf\xe9<!-- c -->"
    "</CounterpartData><Mid/><RenderedData><q:p>text</q:p></RenderedData></r:Root>";

// One NSS database for the whole suite: NSS is initialised once per process.
class XMLSignerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempDir("tarn-signer-unit");
        store = new NssFixture(folder->path());
        CertificateSpec spec;
        spec.label = "unit";
        spec.commonName = "Una Unit";
        spec.emailAltNames = {"una@example.com"};
        store->add(spec);
        setenv("TARN_NSS_DB", store->path().c_str(), 1);
        XMLSigner::getInstance().initialise(XMLSigner::RSA_SHA256);
        jsonxx::Array aki;
        aki << hexText(defaultAki());
        jsonxx::Object details;
        details << "name"
                << "Una Unit"
                << "email"
                << "una@example.com"
                << "abn" << *spec.abn << "aki" << aki;
        CertificateSelection::getInstance().initialise(details);
    }
    static void TearDownTestSuite() {
        CertificateSelection::getInstance().reset();
        delete store;
        delete folder;
    }

    // Verifies every signature of the document with the library itself; their outcomes.
    // A plain parser of the library, without the host's bounds, for documents the host does
    // not take.
    static std::unique_ptr<XercesDOMParser> plainParser(const std::string& xml) {
        auto parser = std::make_unique<XercesDOMParser>();
        parser->setDoNamespaces(true);
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "plain",
                                 false);
        parser->parse(source);
        return parser;
    }

    static std::vector<bool> libraryVerifies(const std::string& xml) {
        const auto parser = plainParser(xml);
        DOMDocument* document = parser->getDocument();
        static const XMLCh signatureName[] = {'S', 'i', 'g', 'n', 'a', 't', 'u', 'r', 'e', 0};
        DOMNodeList* signatures =
            document->getElementsByTagNameNS(DSIGConstants::s_unicodeStrURIDSIG, signatureName);
        std::vector<bool> outcomes;
        XSECProvider provider;
        for (XMLSize_t i = 0; i < signatures->getLength(); ++i) {
            DSIGSignature* signature = provider.newSignatureFromDOM(document, signatures->item(i));
            XSECKeyInfoResolverDefault resolver;
            signature->setKeyInfoResolver(&resolver);
            try {
                signature->load();
                outcomes.push_back(signature->verify());
            } catch (const XSECException& e) {
                ADD_FAILURE() << XMLText::toUtf8(e.getMsg());
                outcomes.push_back(false);
            }
            provider.releaseSignature(signature);
        }
        return outcomes;
    }

    // Both elements of a document parsed elsewhere, signed as the host signs them.
    static std::string signedWithoutTheHostsBounds(DOMDocument* document) {
        XMLSigner& signer = XMLSigner::getInstance();
        signer.generateSignature(document, "CounterpartData");
        signer.generateSignature(document, "RenderedData");
        return signer.serialiseDocument(document);
    }

    // The text of every DigestValue element, in document order.
    static std::vector<std::string> digestValues(const std::string& xml) {
        std::vector<std::string> values;
        for (std::size_t at = xml.find("<DigestValue>"); at != std::string::npos;
             at = xml.find("<DigestValue>", at + 1)) {
            const std::size_t start = at + std::string("<DigestValue>").size();
            values.push_back(xml.substr(start, xml.find('<', start) - start));
        }
        return values;
    }

    static TempDir* folder;
    static NssFixture* store;
};

TempDir* XMLSignerTest::folder = nullptr;
NssFixture* XMLSignerTest::store = nullptr;

TEST_F(XMLSignerTest, TheLibraryVerifiesItsOwnSignaturesAndSeesTampering) {
    for (auto algorithm : {XMLSigner::RSA_SHA1, XMLSigner::RSA_SHA256, XMLSigner::RSA_SHA512}) {
        XMLSigner::getInstance().initialise(algorithm);
        const std::string signedXml =
            Base64::decode(XMLSigner::getInstance().sign(Base64::encode(kDocument)));
        EXPECT_EQ(signedXml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u);
        EXPECT_NE(signedXml.find("caf\xc3\xa9"), std::string::npos) << "re-encoded as UTF-8";
        EXPECT_EQ(libraryVerifies(signedXml), (std::vector<bool>{true, true}));

        std::string tampered = signedXml;
        tampered.replace(tampered.find("<q:p>text"), 9, "<q:p>Text");
        EXPECT_EQ(libraryVerifies(tampered), (std::vector<bool>{true, false}));
    }
    XMLSigner::getInstance().initialise(XMLSigner::RSA_SHA256);
}

// The library itself costs no walk up the ancestors of every node and no recursion per level:
// far beyond the host's nesting bound, signing and verifying 20000 levels stays well inside
// the time and stack the sanitizer build allows.
TEST_F(XMLSignerTest, DeeplyNestedDocumentsAreSignedAndVerified) {
    const int depth = 20000;
    std::string xml = "<Root><CounterpartData>";
    for (int i = 0; i < depth; ++i) xml += "<n a=\"" + std::to_string(i) + "\">";
    xml += "deepest";
    for (int i = 0; i < depth; ++i) xml += "</n>";
    xml += "</CounterpartData><RenderedData>r</RenderedData></Root>";

    XMLDocumentParser::Limits deep;
    deep.depth = depth + 10;
    XMLDocumentParser parser(deep);
    const std::string signedXml = signedWithoutTheHostsBounds(parser.parse(xml));
    EXPECT_EQ(libraryVerifies(signedXml), (std::vector<bool>{true, true}));

    std::string tampered = signedXml;
    tampered.replace(tampered.find(">deepest<"), 9, ">deepesT<");
    EXPECT_EQ(libraryVerifies(tampered), (std::vector<bool>{false, true}));
}

TEST_F(XMLSignerTest, FailuresThrowTheirExceptions) {
    XMLSigner& signer = XMLSigner::getInstance();
    EXPECT_THROW(signer.sign("%%%"), XMLDataParsingException);
    EXPECT_THROW(signer.sign(Base64::encode("<a><b></a>")), XMLDataParsingException);
    EXPECT_THROW(signer.sign(Base64::encode("<a><CounterpartData/></a>")), InvalidXMLDataException);
}

TEST_F(XMLSignerTest, EntitiesOfADocumentTypeAreRefusedPredefinedOnesSign) {
    std::string declared = "<!DOCTYPE Root [<!ENTITY who \"world\">]><Root><CounterpartData>";
    for (int i = 0; i < 200; ++i) declared += "&who;&amp;";
    declared += "</CounterpartData><RenderedData/></Root>";
    EXPECT_THROW(XMLSigner::getInstance().sign(Base64::encode(declared)), XMLDataParsingException);

    // Predefined entities and character references are not expansions.
    std::string plain = "<Root><CounterpartData>";
    for (unsigned i = 0; i < 2 * XMLDocumentParser::entityExpansionLimit; ++i) plain += "&lt;&#65;";
    plain += "</CounterpartData><RenderedData/></Root>";
    const std::string signedXml =
        Base64::decode(XMLSigner::getInstance().sign(Base64::encode(plain)));
    EXPECT_EQ(libraryVerifies(signedXml), (std::vector<bool>{true, true}));
}

TEST_F(XMLSignerTest, TheDeepestAllowedDocumentSignsAndVerifies) {
    // Root, CounterpartData, then elements down to the depth bound.
    const std::size_t levels = XMLDocumentParser::maximumDepth - 2;
    std::string deep = "<Root><CounterpartData>";
    for (std::size_t i = 0; i < levels; ++i) deep += "<a>";
    deep += "x";
    for (std::size_t i = 0; i < levels; ++i) deep += "</a>";
    deep += "</CounterpartData><RenderedData/></Root>";
    const std::string signedXml =
        Base64::decode(XMLSigner::getInstance().sign(Base64::encode(deep)));
    EXPECT_EQ(libraryVerifies(signedXml), (std::vector<bool>{true, true}));
}

// Markup from an entity's replacement text, with its own namespace declaration, inside both
// signed elements: each signature covers what the same document with the text in place of
// the references gives, and verifies. (The canonicaliser once crashed the whole process on
// the entity reference.) The host refuses documents with a DOCTYPE; the library does not.
TEST_F(XMLSignerTest, MarkupFromAnEntityIsSignedAsIfWrittenInPlace) {
    const std::string markup = "<x xmlns:a='urn:a' a:n='1'><a:y/>t</x>";
    const std::string withEntity = "<!DOCTYPE Root [<!ENTITY e \"" + markup +
                                   "\">]><Root><CounterpartData>&e;</CounterpartData>"
                                   "<RenderedData>r&e;</RenderedData></Root>";
    const std::string inPlace = "<Root><CounterpartData>" + markup +
                                "</CounterpartData><RenderedData>r" + markup +
                                "</RenderedData></Root>";
    auto signedText = [](const std::string& xml) {
        return signedWithoutTheHostsBounds(plainParser(xml)->getDocument());
    };
    const std::string signedWithEntity = signedText(withEntity);
    const std::string signedInPlace = signedText(inPlace);
    EXPECT_EQ(digestValues(signedWithEntity), digestValues(signedInPlace));
    EXPECT_EQ(digestValues(signedWithEntity).size(), 2u);
    EXPECT_EQ(libraryVerifies(signedWithEntity), (std::vector<bool>{true, true}));
}

TEST_F(XMLSignerTest, NoSelectedCertificateMeansNoSignature) {
    CertificateSelection::getInstance().reset();
    EXPECT_THROW(
        XMLSigner::getInstance().sign(Base64::encode("<r><CounterpartData/><RenderedData/></r>")),
        CryptoException);
    TearDownTestSuite();
    SetUpTestSuite();
}

TEST_F(XMLSignerTest, CleanupUnloadsOnceAndInitialiseLoadsAgain) {
    XMLSigner& signer = XMLSigner::getInstance();
    signer.cleanup();
    signer.cleanup();  // nothing loaded: nothing to do
    signer.initialise(XMLSigner::RSA_SHA512);
    const std::string signedXml =
        Base64::decode(signer.sign(Base64::encode("<r><CounterpartData/><RenderedData/></r>")));
    EXPECT_NE(signedXml.find("rsa-sha512"), std::string::npos);
}

}  // namespace
