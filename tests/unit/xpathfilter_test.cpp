// The XPath Filter 2.0 transform of the patched library, which has no XPath engine: a
// signature from the digest fixtures is loaded with its filter expression replaced, and its
// reference is checked. "//" and an element name is evaluated; anything else is refused with
// an error that quotes the expression, never evaluated some other way.
#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGReferenceList.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/framework/XSECException.hpp>
#include <xsec/framework/XSECProvider.hpp>

#include <string>

#include "tempdir.h"
#include "xmldocumentparser.h"
#include "xmlsigner.h"
#include "xmltext.h"

XERCES_CPP_NAMESPACE_USE

namespace {

// Its first signature covers <CounterpartData>c</CounterpartData>.
const std::string kSignedFixture =
    std::string(TARN_SOURCE_DIR) + "/tests/fixtures/digests/signed/minimal.RSA_SHA256.xml";
const std::string kFilter = ">//CounterpartData</XPath>";

struct Outcome {
    bool refused = false;
    std::string message;  // of the refusal
    bool digestMatches = false;
};

// Checks the first reference of the fixture's first signature with `expression` as its filter.
Outcome checkFirstReference(const std::string& expression) {
    std::string xml = readFile(kSignedFixture);
    const std::size_t at = xml.find(kFilter);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no filter in " << kSignedFixture;
        return {};
    }
    xml.replace(at, kFilter.size(), ">" + expression + "</XPath>");

    XMLDocumentParser parser;
    DOMDocument* document = parser.parse(xml);
    static const XMLCh signatureName[] = {'S', 'i', 'g', 'n', 'a', 't', 'u', 'r', 'e', 0};
    DOMNode* signatureNode =
        document->getElementsByTagNameNS(DSIGConstants::s_unicodeStrURIDSIG, signatureName)
            ->item(0);
    XSECProvider provider;
    DSIGSignature* signature = provider.newSignatureFromDOM(document, signatureNode);
    Outcome outcome;
    try {
        signature->load();
        outcome.digestMatches = signature->getReferenceList()->item(0)->checkHash();
    } catch (const XSECException& e) {
        outcome.refused = true;
        outcome.message = XMLText::toUtf8(e.getMsg());
    }
    provider.releaseSignature(signature);
    return outcome;
}

class XPathFilterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { XMLSigner::getInstance().initialise(XMLSigner::RSA_SHA256); }
};

TEST_F(XPathFilterTest, TheElementNameFormIsEvaluated) {
    const struct {
        const char* expression;
        bool digestMatches;
    } rows[] = {
        {"//CounterpartData", true},
        {" \n\t//CounterpartData\r\n ", true},  // white space around it
        {"//RenderedData", false},              // evaluated: another element's digest
        {"//Root", false},                      // evaluated: the whole document's
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expression);
        const Outcome outcome = checkFirstReference(row.expression);
        EXPECT_FALSE(outcome.refused) << outcome.message;
        EXPECT_EQ(outcome.digestMatches, row.digestMatches);
    }
}

TEST_F(XPathFilterTest, AnyOtherExpressionIsRefusedWithItsText) {
    const char* const expressions[] = {
        "//a | //b",
        "/x",
        "//p:name",
        "//*",
        "//CounterpartData[1]",
        "//CounterpartData/..",
        "// CounterpartData",
        "/ /CounterpartData",
        "//1st",
        "///CounterpartData",
        "//",
        "descendant::CounterpartData",
        "//node()",
        "here()",
    };
    for (const char* expression : expressions) {
        SCOPED_TRACE(expression);
        const Outcome outcome = checkFirstReference(expression);
        EXPECT_TRUE(outcome.refused);
        EXPECT_EQ(outcome.message, std::string("Unsupported XPath Filter 2.0 expression \"") +
                                       expression +
                                       "\": without an XPath engine only \"//\" followed by an "
                                       "element name without prefix can be evaluated");
    }
}

}  // namespace
