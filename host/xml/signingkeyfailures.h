#pragma once

#include <string>
#include <vector>

#include "cryptoexception.h"

// How the platforms' signing keys fail: each failure is logged at ERROR (logger "XMLSigner")
// and thrown as a CryptoException, with the same texts on every platform.
namespace signingkeyfailures {

[[noreturn]] void fail(const std::string& message);
// "<what>. System error code = <code>", the code in decimal as the system's type has it.
template <class Code>
std::string systemErrorText(const char* what, Code code) {
    return std::string(what) + ". System error code = " + std::to_string(code);
}
// Fails with the text for the exception being handled, which came from setting up one of the
// signature library's key objects: "Caught XSECException initialising signing certificate.
// Exception message = ...", the same for an XSECCryptoException, or the text for an unknown
// exception. Call it only inside a handler.
[[noreturn]] void failInitialising();

// Runs a step with the signature library's key objects; its failures become CryptoExceptions
// (failInitialising), a CryptoException passes unchanged.
template <class Step>
auto guarded(Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const CryptoException&) {
        throw;
    } catch (...) {
        failInitialising();
    }
}

// The base64 text of a public number of a key, read with getter(buffer, size), which returns
// the length written, into a buffer of capacity bytes.
template <class Getter>
std::string publicNumberText(unsigned capacity, Getter getter) {
    std::vector<char> buffer(capacity);
    const unsigned length = getter(buffer.data(), capacity);
    if (length == 0 || length >= capacity) {
        fail("Failed to read the public key of the signing certificate");
    }
    return std::string(buffer.data(), length);
}

}  // namespace signingkeyfailures
