#pragma once

#include "baseexception.h"

// No usable signing certificate matches the user details.
class CertificateNotFoundException : public BaseException {
public:
    static constexpr std::int32_t code = 102;
    CertificateNotFoundException() : BaseException(code, "Certificate not found") {}
};
