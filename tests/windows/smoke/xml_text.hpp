// Text conversions between narrow (ASCII/UTF-8) strings and Xerces-C's XMLCh.
#pragma once

#include <xercesc/util/XMLString.hpp>

#include <string>

namespace tarn::wintest {

// An XMLCh copy of a narrow string, released with the object.
class XmlText {
public:
    explicit XmlText(const std::string& text);
    ~XmlText();
    XmlText(const XmlText&) = delete;
    XmlText& operator=(const XmlText&) = delete;

    const XMLCh* get() const noexcept { return text_; }

private:
    XMLCh* text_;
};

// A narrow copy of an XMLCh string.
std::string narrowXml(const XMLCh* text);

}  // namespace tarn::wintest
