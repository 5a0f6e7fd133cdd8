#pragma once

#include "baseexception.h"

// A request that is malformed or lacks required data; the host answers it and ends.
class InvalidArgumentException : public BaseException {
public:
    static constexpr std::int32_t code = 101;
    explicit InvalidArgumentException(const std::string& message) : BaseException(code, message) {}
};
