#pragma once

#include "baseexception.h"

// The calling page's address is not on the allow-list.
class SiteNotAllowedException : public BaseException {
public:
    static constexpr std::int32_t code = 106;
    explicit SiteNotAllowedException(const std::string& message) : BaseException(code, message) {}
};
