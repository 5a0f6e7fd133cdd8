#pragma once

#include "baseexception.h"

// A system, transport or library failure.
class TechnicalException : public BaseException {
public:
    static constexpr std::int32_t code = 100;
    explicit TechnicalException(const std::string& message) : BaseException(code, message) {}
};
