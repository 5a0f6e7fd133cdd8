#pragma once

#include <xercesc/sax/InputSource.hpp>

#include <string>

// The XML a base64 text decodes to, as the parser's input: decoded while it is read, so that
// the document's bytes never exist beside their text. A text that is not base64 reads as its
// decoded start and then ends, which the parser reports.
class Base64InputSource : public xercesc::InputSource {
public:
    // The text must outlive the source and every stream it makes.
    explicit Base64InputSource(const std::string& base64Text);

    xercesc::BinInputStream* makeStream() const override;

private:
    const std::string& text;
};
