#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One certificate of the user's store, as the selection logic sees it. Implementations
// live under platform/posix (NSS) and platform/windows (CryptoAPI).
class Certificate {
public:
    // Outcome of reading the first key-usage byte.
    struct KeyUsage {
        enum class State { Present, Absent, Failed };
        State state = State::Absent;
        std::uint8_t firstByte = 0;  // valid when Present
        long errorCode = 0;          // valid when Failed
        // What failed, for the log: the platform's operation that reads the key usage.
        const char* failedOperation = "";
    };

    virtual ~Certificate() = default;

    // First of common name, organisational unit, organisation, e-mail RDN; none when absent.
    virtual std::optional<std::string> simpleDisplayName() const = 0;
    // First rfc822Name of the subject alternative names, else the e-mail RDN.
    virtual std::optional<std::string> emailName() const = 0;
    // DER value bytes of the extension with the given dotted OID; none when absent.
    virtual std::optional<std::vector<std::uint8_t>> extensionValue(
        const std::string& oid) const = 0;
    virtual KeyUsage keyUsage() const = 0;
    // True when the private key that belongs to the certificate can be opened. A key behind a
    // PIN that has not been given yet counts when its token shows that it holds the key; finding
    // that out never asks for the PIN.
    virtual bool canOpenPrivateKey() const = 0;
    // The name of the token that holds the private key (a smart card, another PKCS#11 token or
    // the certificate database itself), for the user; empty when the platform does not tell.
    virtual std::string tokenName() const { return std::string(); }
    // Validity as 100-nanosecond ticks since 1601-01-01 UTC.
    virtual std::int64_t notBefore() const = 0;
    virtual std::int64_t notAfter() const = 0;
    // Serial number bytes, least significant first.
    virtual std::vector<std::uint8_t> serialNumber() const = 0;
    virtual std::vector<std::uint8_t> derEncoding() const = 0;
    // Simple display name of the issuer; none when it cannot be had.
    virtual std::optional<std::string> issuerDisplayName() const = 0;
    // A short text that identifies the handle in log lines.
    virtual std::string handleText() const = 0;
};

// A counted reference to one certificate; copies share it, the last one releases it.
using CertificateHandle = std::shared_ptr<const Certificate>;
