#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <memory>
#include <string>

// Conversions between UTF-8 text and the library's wide text (UTF-16).
class XMLText {
public:
    // The wide form of UTF-8 text, owned by this object.
    explicit XMLText(const std::string& utf8);
    ~XMLText();
    XMLText(const XMLText&) = delete;
    XMLText& operator=(const XMLText&) = delete;

    const XMLCh* get() const { return text; }
    operator const XMLCh*() const { return text; }

    // UTF-8 form of wide text; empty for none.
    static std::string toUtf8(const XMLCh* wide);

private:
    XMLCh* text;
};
