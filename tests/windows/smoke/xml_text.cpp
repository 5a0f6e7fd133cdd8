/*
 * Converts between narrow strings and XMLCh with Xerces transcoding, freeing each transcoded
 * buffer with XMLString::release. A null pointer narrows to an empty string.
 */
#include "xml_text.hpp"

namespace tarn::wintest {

XmlText::XmlText(const std::string& text) : text_(xercesc::XMLString::transcode(text.c_str())) {}

XmlText::~XmlText() {
    xercesc::XMLString::release(&text_);
}

std::string narrowXml(const XMLCh* text) {
    if (text == nullptr) return {};
    char* narrow = xercesc::XMLString::transcode(text);
    std::string result(narrow);
    xercesc::XMLString::release(&narrow);
    return result;
}

}  // namespace tarn::wintest
