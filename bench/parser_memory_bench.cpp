// Memory a parsed document takes per byte of XML, for dense documents of several shapes: the
// factor the parser's memory bound is set from. Prints one line per shape and the largest
// factor.
#include <cstdio>
#include <functional>
#include <string>

#include "xmldocumentparser.h"
#include "xmllibraries.h"

namespace {

// A named document generator whose make takes a target size in bytes; the nesting shape ignores
// that size.
struct Shape {
    const char* name;
    std::function<std::string(std::size_t)> make;  // a document of about the given size
};

// Wraps copies of unit in <r>…</r> and adds another unit only while the text plus it plus the
// 4-byte "</r>" stays under size, so the result is smaller than size. For example, unit "<a/>" and
// size 16 grow the text from 3 to 7 to 11 bytes, then stop because 11 + 4 + 4 is not below 16,
// giving 15 bytes.
std::string repeated(const std::string& unit, std::size_t size) {
    std::string text = "<r>";
    while (text.size() + unit.size() + 4 < size) text += unit;
    return text + "</r>";
}

// Opens levels <a> elements and then closes them all, giving 7 × levels bytes with no text inside.
std::string nested(std::size_t levels) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += "<a>";
    for (std::size_t i = 0; i < levels; ++i) text += "</a>";
    return text;
}

}  // namespace

int main() {
    const XMLLibraries libraries;
    const Shape shapes[] = {
        {"elements with text <a>x</a>", [](std::size_t n) { return repeated("<a>x</a>", n); }},
        {"empty elements <a/>", [](std::size_t n) { return repeated("<a/>", n); }},
        {"empty elements between text x<a/>", [](std::size_t n) { return repeated("x<a/>", n); }},
        {"short attributes <a b='' c='' d=''/>",
         [](std::size_t n) { return repeated("<a b='' c='' d=''/>", n); }},
        {"attributes <a b='1' c='2'/>",
         [](std::size_t n) { return repeated("<a b='1' c='2'/>", n); }},
        {"entity references &amp;", [](std::size_t n) { return repeated("&amp;<a/>", n); }},
        {"character references &#233;", [](std::size_t n) { return repeated("&#233;<a/>", n); }},
        {"comments <!---->", [](std::size_t n) { return repeated("<!---->", n); }},
        {"processing instructions <?p?>", [](std::size_t n) { return repeated("<?p?>", n); }},
        {"CDATA <![CDATA[]]>", [](std::size_t n) { return repeated("<a><![CDATA[]]></a>", n); }},
        {"namespace declarations <a xmlns:p='u'/>",
         [](std::size_t n) { return repeated("<a xmlns:p='u'/>", n); }},
        {"prefixed elements <p:a xmlns:p='u'/>",
         [](std::size_t n) { return repeated("<p:a xmlns:p='u'/>", n); }},
        {"nesting to the depth bound",
         [](std::size_t) { return nested(XMLDocumentParser::maximumDepth); }},
    };
    double largest = 0;
    for (const Shape& shape : shapes) {
        // Each shape is parsed at 1 MiB and again at 7 MiB, so a factor that changes with size
        // shows up; the nesting shape produces the same document both times.
        for (std::size_t size : {std::size_t(1) << 20, std::size_t(7) << 20}) {
            const std::string xml = shape.make(size);
            // The per-input-byte allowance is set to 4096 so that the bound does not stop these
            // documents before memoryInUse can be read.
            XMLDocumentParser::Limits unbounded;
            unbounded.bytesPerInputByte = 4096;
            XMLDocumentParser parser(unbounded);
            parser.parse(xml);
            // The factor is bytes held by the parsed document per byte of XML; for example, 30 MiB
            // in use for a 1 MiB document prints 30.0.
            const double factor = static_cast<double>(parser.memoryInUse()) / xml.size();
            if (factor > largest) largest = factor;
            std::printf("%-44s %9zu bytes of XML: %11zu bytes parsed, %6.1f per byte\n", shape.name,
                        xml.size(), parser.memoryInUse(), factor);
        }
    }
    // The figure printed last is the maximum over every shape at both sizes.
    std::printf("largest factor: %.1f\n", largest);
}
