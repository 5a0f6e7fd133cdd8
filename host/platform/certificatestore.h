#pragma once

#include <memory>
#include <string>
#include <vector>

#include "certificate.h"

// The current user's personal certificate store, opened read-only.
class CertificateStore {
public:
    virtual ~CertificateStore() = default;

    // Opens the store; on failure returns null and sets errorCode to the system's code.
    static std::unique_ptr<CertificateStore> openCurrentUser(long& errorCode);

    // Certificates whose subject contains the text, ignoring case, in store order.
    virtual std::vector<CertificateHandle> findBySubject(const std::string& text) const = 0;
};
