#include "capisigningkey.h"

#include <log4cplus/loggingmacros.h>
#include <xsec/enc/WinCAPI/WinCAPICryptoKeyRSA.hpp>
#include <xsec/enc/XSECCryptoException.hpp>
#include <xsec/framework/XSECException.hpp>

#include <memory>
#include <utility>
#include <vector>

#include "cryptoexception.h"
#include "hostloggers.h"
#include "xmltext.h"

namespace {

// Room for the base64 text, line breaks included, of the numbers of any RSA key in use.
constexpr unsigned publicNumberBufferSize = 8192;

[[noreturn]] void fail(const std::string& message) {
    LOG4CPLUS_ERROR(hostloggers::xmlSigner(), message);
    throw CryptoException(message);
}

// Runs one step with the key objects of the signature library; their failures become
// CryptoExceptions.
template <class Step>
auto guarded(Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const XSECException& e) {
        fail("Caught XSECException initialising signing certificate. Exception message = " +
             XMLText::toUtf8(e.getMsg()));
    } catch (const XSECCryptoException& e) {
        fail("Caught XSECCryptoException initialising signing certificate. Exception message = " +
             std::string(e.getMsg()));
    } catch (const CryptoException&) {
        throw;
    } catch (...) {
        fail("Caught unknown exception initialising signing certificate");
    }
}

template <class Getter>
std::string publicNumberText(Getter getter) {
    std::vector<char> buffer(publicNumberBufferSize);
    const unsigned length = guarded([&] { return getter(buffer.data(), publicNumberBufferSize); });
    if (length == 0 || length >= publicNumberBufferSize) {
        fail("Failed to read the public key of the signing certificate");
    }
    return std::string(buffer.data(), length);
}

}  // namespace

CapiSigningKey::CapiSigningKey(CertificateHandle certificate,
                               UniqueHandle<handletraits::CryptProv> provider, DWORD keySpec)
    : certificate(std::move(certificate)), provider(std::move(provider)), keySpec(keySpec) {
    const std::unique_ptr<XSECCryptoKeyRSA> key(newKeyObject());
    auto* capiKey = static_cast<WinCAPICryptoKeyRSA*>(key.get());
    exponent = publicNumberText([capiKey](char* buffer, unsigned size) {
        return capiKey->getExponentBase64BigNums(buffer, size);
    });
    modulus = publicNumberText([capiKey](char* buffer, unsigned size) {
        return capiKey->getModulusBase64BigNums(buffer, size);
    });
}

XSECCryptoKeyRSA* CapiSigningKey::newKeyObject() const {
    return guarded([this]() -> XSECCryptoKeyRSA* {
        return new WinCAPICryptoKeyRSA(provider.get(), keySpec, true);
    });
}
