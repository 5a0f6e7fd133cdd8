// Signing keys from the current user's certificate store: the certificate's key provider
// information names the key container; it is opened once through the CryptoAPI provider the
// choice rule picks, and XML-Security-C's CryptoAPI key class signs with it.
#include "signingkey.h"

#include <log4cplus/loggingmacros.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ansitext.h"
#include "capicertificate.h"
#include "capisigningkey.h"
#include "cryptoproviderchoice.h"
#include "hostloggers.h"
#include "signingkeyfailures.h"

namespace {

constexpr auto logger = hostloggers::xmlSigner;

// Logs the failed step with the system's code and throws it as a CryptoException.
[[noreturn]] void fail(const char* what, DWORD errorCode) {
    signingkeyfailures::fail(signingkeyfailures::systemErrorText(what, errorCode));
}

// Probes the private key and returns which of the container's key pairs signs. The provider
// handle the probe opens is released at once.
DWORD privateKeySpec(PCCERT_CONTEXT context) {
    UniqueHandle<handletraits::CryptProv> probe;
    DWORD keySpec = 0;
    if (!CryptAcquireCertificatePrivateKey(context, 0, nullptr, probe.receive(), &keySpec,
                                           nullptr)) {
        fail("Failed to acquire private key", GetLastError());
    }
    return keySpec;
}

// The certificate's CRYPT_KEY_PROV_INFO, in a buffer of the size the store reports.
std::vector<BYTE> keyProviderInfo(PCCERT_CONTEXT context) {
    DWORD size = 0;
    if (!CertGetCertificateContextProperty(context, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size)) {
        fail("Failed to get key provider info size", GetLastError());
    }
    std::vector<BYTE> buffer;
    try {
        buffer.resize(size);
    } catch (const std::bad_alloc&) {
        fail("Failed to allocate key provider info memory", ERROR_NOT_ENOUGH_MEMORY);
    }
    if (size < sizeof(CRYPT_KEY_PROV_INFO) ||
        !CertGetCertificateContextProperty(context, CERT_KEY_PROV_INFO_PROP_ID, buffer.data(),
                                           &size)) {
        fail("Failed to get key provider info",
             size < sizeof(CRYPT_KEY_PROV_INFO) ? ERROR_INVALID_DATA : GetLastError());
    }
    return buffer;
}

std::wstring wideOrEmpty(const wchar_t* text) {
    return text != nullptr ? std::wstring(text) : std::wstring();
}

}  // namespace

std::unique_ptr<SigningKey> acquireSigningKey(const CertificateHandle& certificate) {
    const auto* capi = dynamic_cast<const CapiCertificate*>(certificate.get());
    if (capi == nullptr) fail("Failed to acquire private key", ERROR_INVALID_PARAMETER);
    const DWORD keySpec = privateKeySpec(capi->context());

    const std::vector<BYTE> infoBytes = keyProviderInfo(capi->context());
    const auto& info = *reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(infoBytes.data());
    LOG4CPLUS_DEBUG(logger(), "pKeyProvInfo->dwFlags=" << info.dwFlags);
    LOG4CPLUS_DEBUG(logger(), "pKeyProvInfo->dwKeySpec=" << info.dwKeySpec);
    LOG4CPLUS_DEBUG(logger(), "pKeyProvInfo->dwProvType=" << info.dwProvType);
    LOG4CPLUS_DEBUG(
        logger(), "pKeyProvInfo->pwszContainerName=" << ansitext::fromWide(info.pwszContainerName));
    LOG4CPLUS_DEBUG(logger(),
                    "pKeyProvInfo->pwszProvName=" << ansitext::fromWide(info.pwszProvName));

    const CryptoProviderChoice provider =
        chooseCryptoProvider(wideOrEmpty(info.pwszProvName), info.dwProvType);
    LOG4CPLUS_DEBUG(logger(), "provName=" << ansitext::fromWide(provider.name.c_str()));
    LOG4CPLUS_DEBUG(logger(), "provType=" << provider.type);

    // The record's flags are not passed on: the container is opened as the user's. No name
    // asks for the type's default provider.
    UniqueHandle<handletraits::CryptProv> handle;
    if (!CryptAcquireContextW(handle.receive(), info.pwszContainerName,
                              provider.name.empty() ? nullptr : provider.name.c_str(),
                              provider.type, 0)) {
        fail("Failed to acquire crypto provider", GetLastError());
    }
    return std::make_unique<CapiSigningKey>(certificate, std::move(handle), keySpec);
}
