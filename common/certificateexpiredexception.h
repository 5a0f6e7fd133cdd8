#pragma once

#include "baseexception.h"

// The selected certificate's not-after time has passed.
class CertificateExpiredException : public BaseException {
public:
    static constexpr std::int32_t code = 107;
    CertificateExpiredException() : BaseException(code, "Certificate expired") {}
};
