#pragma once

#include "baseexception.h"

// The XML to sign is not shaped as required.
class InvalidXMLDataException : public BaseException {
public:
    static constexpr std::int32_t code = 104;
    explicit InvalidXMLDataException(const std::string& message) : BaseException(code, message) {}
};
