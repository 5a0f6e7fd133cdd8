// The parser of request XML refuses, while it reads, what no document of ours may have, and
// accepts every well-formed document within its bounds.
#include "xmldocumentparser.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>

#include <memory>
#include <string>

#include "xmldataparsingexception.h"
#include "xmllibraries.h"

namespace {

// One XMLLibraries object serves the whole suite: it is created before the first test and deleted
// after the last, and every parser is used in between.
class XMLDocumentParserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { libraries = new XMLLibraries(); }
    static void TearDownTestSuite() {
        delete libraries;
        libraries = nullptr;
    }

    // The refusal text, or "accepted".
    static std::string outcome(const std::string& xml, const XMLDocumentParser::Limits& limits =
                                                           XMLDocumentParser::Limits()) {
        // Each call uses a fresh parser with the given limits; an exception other than
        // XMLDataParsingException escapes and fails the test.
        XMLDocumentParser parser(limits);
        try {
            parser.parse(xml);
            return "accepted";
        } catch (const XMLDataParsingException& e) {
            return e.getErrorMessage();
        }
    }

    static XMLLibraries* libraries;
};

XMLLibraries* XMLDocumentParserTest::libraries = nullptr;

// nested(3, "<b/>") gives "<a><a><a><b/></a></a></a>".
std::string nested(std::size_t levels, const std::string& inner = "") {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += "<a>";
    text += inner;
    for (std::size_t i = 0; i < levels; ++i) text += "</a>";
    return text;
}

const char kDoctype[] =
    "Failed to parse request XML data. The document has a document type declaration "
    "(DOCTYPE), which is not accepted";

// Every DOCTYPE is refused with the same text, whatever it declares, even an empty one or one
// after the XML declaration and a comment. Inside a comment or CDATA the same characters are not a
// declaration and are accepted.
TEST_F(XMLDocumentParserTest, EveryDocumentTypeDeclarationIsRefused) {
    const struct {
        const char* what;
        std::string xml;
    } rows[] = {
        {"internal entity", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>"},
        {"unreferenced external entity",
         "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r/>"},
        {"unparsed entity with notation",
         "<!DOCTYPE r [<!NOTATION n SYSTEM \"x\"><!ENTITY e SYSTEM \"y\" NDATA n>]><r/>"},
        {"internal parameter entity", "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]><r/>"},
        {"external subset", "<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r/>"},
        {"public identifier", "<!DOCTYPE r PUBLIC \"-//x//y\" \"http://example.com/r.dtd\"><r/>"},
        {"empty declaration", "<!DOCTYPE r><r/>"},
        {"after the XML declaration and a comment",
         "<?xml version=\"1.0\"?><!-- c --><!DOCTYPE r []><r/>"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(outcome(row.xml), kDoctype) << row.what;
    }
    EXPECT_EQ(outcome("<r><!-- <!DOCTYPE r> --><![CDATA[<!DOCTYPE r>]]></r>"), "accepted");
}

TEST_F(XMLDocumentParserTest, NestingIsBoundedWhileReading) {
    // Depth counts every element level including the innermost. bound levels of <a> pass, and
    // bound - 1 levels plus <b/> is also bound levels and passes, while bound plus <b/> is one
    // level too many and is refused.
    const std::size_t bound = XMLDocumentParser::maximumDepth;
    const std::string tooDeep =
        "Failed to parse request XML data. The document nests elements "
        "deeper than " +
        std::to_string(bound) + " levels";
    EXPECT_EQ(outcome(nested(bound)), "accepted");
    EXPECT_EQ(outcome(nested(bound - 1, "<b/>")), "accepted");
    EXPECT_EQ(outcome(nested(bound, "<b/>")), tooDeep);
    EXPECT_EQ(outcome(nested(bound + 1)), tooDeep);
    // Siblings do not add up: only nesting counts.
    std::string wide = "<r>";
    // 3 * bound siblings, each at most three levels deep, pass.
    for (std::size_t i = 0; i < 3 * bound; ++i) wide += "<a><b/></a>";
    EXPECT_EQ(outcome(wide + "</r>"), "accepted");
    // Refused at the bound, without reading on: a million unclosed levels.
    std::string unclosed;
    // A million start tags with no end tags get the depth error, not a well-formedness error, so
    // the check runs as start tags are read.
    for (int i = 0; i < 1000000; ++i) unclosed += "<a>";
    EXPECT_EQ(outcome(unclosed), tooDeep);
}

TEST_F(XMLDocumentParserTest, DenseDocumentsWithinTheRequestLimitAreAccepted) {
    // The densest shape measured, and the one that used to be refused.
    for (const std::string unit : {"x<a/>", "<a>x</a>"}) {
        // 7u << 20 is 7 MiB; each document grows until it is at least 7340032 bytes.
        std::string dense = "<r>";
        while (dense.size() < (7u << 20)) dense += unit;
        EXPECT_EQ(outcome(dense + "</r>"), "accepted") << unit;
    }
}

TEST_F(XMLDocumentParserTest, MemoryBoundStopsTheParseAnywhereWithoutLeaking) {
    // With one byte per input byte and a 64 KiB floor, the bound stays under a mebibyte and the
    // message reports 0 MiB.
    XMLDocumentParser::Limits small;
    small.bytesPerInputByte = 1;
    small.minimumMemory = 64 << 10;
    const std::string refused =
        "Failed to parse request XML data. The document needs more than 0 MiB of memory when "
        "parsed";
    // 100000 bytes, placed in turn into an attribute, text, and a comment.
    const std::string big(100000, 'x');
    const struct {
        const char* where;
        std::string xml;
    } rows[] = {
        {"attribute value", "<r a=\"" + big + "\"/>"},
        {"text", "<r>" + big + "</r>"},
        {"comment", "<r><!--" + big + "--></r>"},
        {"element names", "<r>" +
                              [] {
                                  std::string many;
                                  // 20000 empty elements, 80000 bytes of markup, so the memory
                                  // goes to nodes rather than to one long value.
                                  for (int i = 0; i < 20000; ++i) many += "<a/>";
                                  return many;
                              }() +
                              "</r>"},
    };
    // Each row grows memory through a different part of the document, and all of them must end in
    // the same refusal.
    for (const auto& row : rows) {
        EXPECT_EQ(outcome(row.xml, small), refused) << row.where;
    }
}

}  // namespace
