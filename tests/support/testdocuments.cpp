#include "testdocuments.h"

namespace testdocuments {

const char rich[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- before the root -->"
    "<doc:Envelope xmlns:doc=\"urn:example:doc\" xmlns:x=\"urn:example:x\" version=\"2\">"
    "<doc:Header id=\"h1\">Gr\xc3\xb6\xc3\x9f"
    "e caf\xc3\xa9 \xe6\x9d\xb1\xe4\xba\xac</doc:Header>"
    "<CounterpartData kind=\"c\" x:attr=\"v\">"
    "<x:Party role=\"buyer\">Zo\xc3\xab &amp; \xc3\x85ngstr\xc3\xb6m</x:Party>"
    "<!-- counterpart comment --><Amount currency=\"AUD\">100.00</Amount>"
    "</CounterpartData>"
    "<Between>outside</Between>"
    "<RenderedData><![CDATA[<b>rendered</b>]]><p class=\"x\">\xc3\x9cn\xc3\xaf"
    "c\xc3\xb6"
    "d\xc3\xa9"
    " \xe2\x9c\x93</p><!-- rendered comment --></RenderedData>"
    "</doc:Envelope>";

const char small[] =
    "<Root><CounterpartData>c</CounterpartData><RenderedData>r</RenderedData></Root>";

std::string entityBomb() {
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE Root [<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        bomb += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) bomb += "&l" + std::to_string(i - 1) + ";";
        bomb += "\">";
    }
    return bomb + "]><Root><CounterpartData>&l9;</CounterpartData><RenderedData/></Root>";
}

}  // namespace testdocuments
