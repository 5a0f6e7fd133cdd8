#pragma once

#include "baseexception.h"

// A failure of the key store or of the signature library.
class CryptoException : public BaseException {
public:
    static constexpr std::int32_t code = 105;
    explicit CryptoException(const std::string& message) : BaseException(code, message) {}
};
