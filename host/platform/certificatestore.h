#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "certificate.h"

// The current user's personal certificate store, opened read-only.
class CertificateStore {
public:
    // The store itself failed (not one of its certificates): the system's error code, and a
    // text for the log that says what and where.
    class Failure : public std::runtime_error {
    public:
        Failure(long errorCode, const std::string& detail)
            : std::runtime_error(detail), errorCode(errorCode) {}
        long getErrorCode() const { return errorCode; }

    private:
        long errorCode;
    };

    virtual ~CertificateStore() = default;

    // Opens the store; throws Failure when it cannot be opened.
    static std::unique_ptr<CertificateStore> openCurrentUser();

    // Certificates whose subject contains the text, ignoring case, in store order. Throws
    // Failure when the store cannot be read.
    virtual std::vector<CertificateHandle> findBySubject(const std::string& text) const = 0;
};
