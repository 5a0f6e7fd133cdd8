/*
 * Builds the XML forms that the signing benchmarks sign, each a Form root holding a
 * CounterpartData and a RenderedData element. The numbered builders put n into the id and the
 * text, so each document in a batch of 100 differs. large grows a single document by repeating one
 * paragraph, and nested wraps a single text node in anonymous elements down to the requested
 * depth.
 */
#include "benchdocuments.h"

namespace benchdocuments {

std::string small(int n) {
    const std::string number = std::to_string(n);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Form id=\"" + number +
           "\"><CounterpartData><Party>Buyer " + number +
           "</Party><Amount>100.00</Amount></CounterpartData><RenderedData><p>Rendered text of "
           "form " +
           number + "</p></RenderedData></Form>";
}

std::string twoKilobytes(int n) {
    const std::string number = std::to_string(n);
    std::string counterpart;
    std::string rendered;
    for (int line = 0; line < 12; ++line) {
        counterpart += "<Item no=\"" + std::to_string(line) + "\">Goods " + number + "-" +
                       std::to_string(line) + ", 12 units at 9.95</Item>";
        rendered += "<p>Clause " + std::to_string(line) + " of form " + number +
                    ": the buyer pays on delivery.</p>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Form id=\"" + number +
           "\"><CounterpartData>" + counterpart + "</CounterpartData><RenderedData>" + rendered +
           "</RenderedData></Form>";
}

std::string large() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Form><CounterpartData><Party>Buyer</Party>"
        "</CounterpartData><RenderedData>";
    // Lines are added only while the body plus one more line stays under 7,700,000 bytes, so the
    // closing tags add just 22 bytes beyond the last whole line.
    const std::string line = "<p>Line of rendered text with some content 0123456789.</p>";
    while (xml.size() + line.size() < 7700000) xml += line;
    return xml + "</RenderedData></Form>";
}

std::string nested(std::size_t depth) {
    // Form and CounterpartData are the first two levels.
    std::string xml = "<Form><CounterpartData>";
    // Depth counts Form as level 1 and CounterpartData as level 2, so depth − 2 <a> elements are
    // opened. For example, depth 5 gives i = 2, 3, 4, which is three elements, and a depth of 2 or
    // less adds none.
    for (std::size_t i = 2; i < depth; ++i) xml += "<a>";
    xml += "x";
    for (std::size_t i = 2; i < depth; ++i) xml += "</a>";
    return xml + "</CounterpartData><RenderedData/></Form>";
}

}  // namespace benchdocuments
