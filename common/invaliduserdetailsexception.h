#pragma once

#include "baseexception.h"

// User details whose members are not all as required (a member of another kind, an AKI that
// is not a string), met while the certificate is selected. Unlike InvalidArgumentException it
// is answered like any other failure of a request, and the host goes on serving.
class InvalidUserDetailsException : public BaseException {
public:
    static constexpr std::int32_t code = 101;
    explicit InvalidUserDetailsException(const std::string& message)
        : BaseException(code, message) {}
};
