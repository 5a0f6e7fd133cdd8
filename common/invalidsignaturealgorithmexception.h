#pragma once

#include "baseexception.h"

// The request names a signature algorithm this host does not know.
class InvalidSignatureAlgorithmException : public BaseException {
public:
    static constexpr std::int32_t code = 108;
    explicit InvalidSignatureAlgorithmException(const std::string& message)
        : BaseException(code, message) {}
};
