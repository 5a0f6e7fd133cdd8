#pragma once

#include "baseexception.h"

// The XML to sign cannot be parsed (or is refused by the parser's safety limits).
class XMLDataParsingException : public BaseException {
public:
    static constexpr std::int32_t code = 103;
    explicit XMLDataParsingException(const std::string& message) : BaseException(code, message) {}
};
