// Signing keys from the user's NSS database: the certificate's private key stays in its
// token and signs there, through XML-Security-C's NSS key class.
#include "signingkey.h"

#include <cert.h>
#include <keyhi.h>
#include <log4cplus/loggingmacros.h>
#include <pk11pub.h>
#include <prerror.h>
#include <secerr.h>
#include <xsec/enc/NSS/NSSCryptoKeyRSA.hpp>
#include <xsec/enc/XSECCryptoException.hpp>
#include <xsec/framework/XSECException.hpp>

#include <memory>
#include <string>
#include <vector>

#include "cryptoexception.h"
#include "hostloggers.h"
#include "nsscertificate.h"
#include "nssowners.h"
#include "xmltext.h"

namespace {

constexpr auto logger = hostloggers::xmlSigner;

[[noreturn]] void fail(const std::string& message) {
    LOG4CPLUS_ERROR(logger(), message);
    throw CryptoException(message);
}

// The NSS key object of one signature. It holds the certificate, and with it the NSS
// session, until the key object is gone.
class NssSigningKey : public SigningKey {
public:
    NssSigningKey(CertificateHandle certificate, std::unique_ptr<NSSCryptoKeyRSA> key,
                  unsigned exponentBytes, unsigned modulusBytes)
        : certificate(std::move(certificate)),
          owned(std::move(key)),
          key(owned.get()),
          exponentBytes(exponentBytes),
          modulusBytes(modulusBytes) {}

    XSECCryptoKeyRSA* takeKey() override { return owned.release(); }

    std::string exponentBase64() const override {
        return text(exponentBytes, [this](char* buffer, unsigned size) {
            return key->getExponentBase64BigNums(buffer, size);
        });
    }

    std::string modulusBase64() const override {
        return text(modulusBytes, [this](char* buffer, unsigned size) {
            return key->getModulusBase64BigNums(buffer, size);
        });
    }

private:
    // The key writes base64 with line breaks; a buffer of twice the number's bytes and a
    // little more always holds it.
    template <class Getter>
    static std::string text(unsigned numberBytes, Getter getter) {
        std::vector<char> buffer(numberBytes * 2u + 8u);
        const unsigned length = getter(buffer.data(), static_cast<unsigned>(buffer.size()));
        if (length == 0 || length >= buffer.size()) {
            fail("Failed to read the public key of the signing certificate");
        }
        return std::string(buffer.data(), length);
    }

    CertificateHandle certificate;
    std::unique_ptr<NSSCryptoKeyRSA> owned;
    NSSCryptoKeyRSA* key;
    unsigned exponentBytes;
    unsigned modulusBytes;
};

std::string systemErrorText(const char* what, long code) {
    return std::string(what) + ". System error code = " + std::to_string(code);
}

}  // namespace

std::unique_ptr<SigningKey> acquireSigningKey(const CertificateHandle& certificate) {
    const auto* nss = dynamic_cast<const NssCertificate*>(certificate.get());
    if (nss == nullptr) {
        fail(systemErrorText("Failed to acquire private key", SEC_ERROR_INVALID_ARGS));
    }
    nssowners::PrivateKey privateKey(PK11_FindKeyByAnyCert(nss->nssCertificate(), nullptr));
    if (!privateKey) fail(systemErrorText("Failed to acquire private key", PORT_GetError()));
    nssowners::PublicKey publicKey(CERT_ExtractPublicKey(nss->nssCertificate()));
    if (!publicKey) fail(systemErrorText("Failed to acquire private key", PORT_GetError()));
    if (SECKEY_GetPublicKeyType(publicKey.get()) != rsaKey ||
        SECKEY_GetPrivateKeyType(privateKey.get()) != rsaKey) {
        fail(systemErrorText("Failed to acquire private key", SEC_ERROR_UNSUPPORTED_KEYALG));
    }
    LOG4CPLUS_DEBUG(logger(),
                    "Private key token = " << (privateKey->pkcs11Slot != nullptr
                                                   ? PK11_GetTokenName(privateKey->pkcs11Slot)
                                                   : "")
                                           << ", modulus bits = "
                                           << SECKEY_PublicKeyStrengthInBits(publicKey.get()));
    const unsigned exponentBytes = publicKey->u.rsa.publicExponent.len;
    const unsigned modulusBytes = publicKey->u.rsa.modulus.len;
    try {
        // The key object owns both NSS keys from here on.
        auto key = std::make_unique<NSSCryptoKeyRSA>(publicKey.get(), privateKey.get());
        publicKey.release();
        privateKey.release();
        return std::make_unique<NssSigningKey>(certificate, std::move(key), exponentBytes,
                                               modulusBytes);
    } catch (const XSECException& e) {
        fail("Caught XSECException initialising signing certificate. Exception message = " +
             XMLText::toUtf8(e.getMsg()));
    } catch (const XSECCryptoException& e) {
        fail("Caught XSECCryptoException initialising signing certificate. Exception message = " +
             std::string(e.getMsg()));
    } catch (...) {
        fail("Caught unknown exception initialising signing certificate");
    }
}
