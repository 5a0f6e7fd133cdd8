// Signing keys from the user's NSS database: the certificate's private key stays in its
// token and signs there, through XML-Security-C's NSS key class. A token that needs a login
// gets it as the key is opened: the user is asked for the PIN once, and the login lasts as long
// as NSS keeps the token logged in.
#include "signingkey.h"

#include <cert.h>
#include <keyhi.h>
#include <log4cplus/loggingmacros.h>
#include <pk11pub.h>
#include <prerror.h>
#include <secerr.h>
#include <xsec/enc/NSS/NSSCryptoKeyRSA.hpp>

#include <memory>
#include <string>
#include <vector>

#include "hostloggers.h"
#include "nsscertificate.h"
#include "nssowners.h"
#include "signingkeyfailures.h"
#include "tokenlogin.h"

namespace {

constexpr auto logger = hostloggers::xmlSigner;
using signingkeyfailures::fail;
using signingkeyfailures::systemErrorText;

// The key writes base64 with line breaks; a buffer of twice the number's bytes and a little
// more always holds it.
template <class Getter>
std::string publicNumberText(unsigned numberBytes, Getter getter) {
    return signingkeyfailures::publicNumberText(numberBytes * 2u + 8u, getter);
}

// A key held in memory by the token that holds the certificate's key: a token key is read
// from the database each time it is used, a session copy of it only once. The copy stays in
// the same token and is as sensitive and as unextractable as the original. It is made after
// the login, which a private key needs; tokens that cannot copy (many smart cards do not copy
// keys at all) keep using the original.
nssowners::PrivateKey sessionCopy(nssowners::PrivateKey key) {
    if (key->pkcs11Slot == nullptr || key->pkcs11IsTemp) {
        return key;
    }
    nssowners::PrivateKey copy(PK11_CopyTokenPrivKeyToSessionPrivKey(key->pkcs11Slot, key.get()));
    if (!copy) {
        LOG4CPLUS_DEBUG(logger(), "The token keeps its key; it is used where it is");
        return key;
    }
    return copy;
}

// A second handle of the same key object, which does not own it. (The copy NSS makes of a
// temporary object is a new object, copied inside the token, which costs about as much as a
// signature; a non-temporary one's handle is shared.)
nssowners::PrivateKey referenceTo(SECKEYPrivateKey& key) {
    const PRBool temporary = key.pkcs11IsTemp;
    key.pkcs11IsTemp = PR_FALSE;
    nssowners::PrivateKey reference(SECKEY_CopyPrivateKey(&key));
    key.pkcs11IsTemp = temporary;
    return reference;
}

// The NSS key of one certificate, opened once, and the key objects of its signatures, which
// all use the one key object in the token. It holds the certificate, and with it the NSS
// session, for as long as it lives, and the login of its token, which NSS keeps in every key
// handle for the logins a signature may need.
class NssSigningKey : public SigningKey {
public:
    NssSigningKey(CertificateHandle certificate, std::unique_ptr<TokenLogin> login,
                  nssowners::PrivateKey privateKey, nssowners::PublicKey publicKey)
        : certificate(std::move(certificate)),
          login(std::move(login)),
          privateKey(std::move(privateKey)),
          publicKey(std::move(publicKey)),
          loggedIn(PK11_NeedLogin(this->privateKey->pkcs11Slot) &&
                   PK11_IsLoggedIn(this->privateKey->pkcs11Slot, nullptr)),
          series(PK11_GetSlotSeries(this->privateKey->pkcs11Slot)) {
        const std::unique_ptr<NSSCryptoKeyRSA> sample(
            static_cast<NSSCryptoKeyRSA*>(newKeyObject()));
        exponent = publicNumberText(this->publicKey->u.rsa.publicExponent.len,
                                    [&](char* buffer, unsigned size) {
                                        return sample->getExponentBase64BigNums(buffer, size);
                                    });
        modulus =
            publicNumberText(this->publicKey->u.rsa.modulus.len, [&](char* buffer, unsigned size) {
                return sample->getModulusBase64BigNums(buffer, size);
            });
    }

    XSECCryptoKeyRSA* newKeyObject() const override {
        // A key that wants the PIN for every signature asks for it while it signs.
        login->begin();
        nssowners::PrivateKey privateHandle = referenceTo(*privateKey);
        nssowners::PublicKey publicHandle(SECKEY_CopyPublicKey(publicKey.get()));
        if (!privateHandle || !publicHandle) {
            fail(systemErrorText("Failed to acquire private key", PORT_GetError()));
        }
        // The key object owns both handles from here on; the signature owns the key object.
        auto key = std::make_unique<NSSCryptoKeyRSA>(publicHandle.get(), privateHandle.get());
        publicHandle.release();
        privateHandle.release();
        return key.release();
    }

    // A token that was taken out and put back, or that logged out since the key was opened,
    // has lost the session key and the login: the key is opened again, with a new login.
    bool isUsable() const override {
        PK11SlotInfo* slot = privateKey->pkcs11Slot;
        return PK11_IsPresent(slot) && PK11_GetSlotSeries(slot) == series &&
               (!loggedIn || PK11_IsLoggedIn(slot, nullptr));
    }

    const std::string& exponentBase64() const override { return exponent; }
    const std::string& modulusBase64() const override { return modulus; }

private:
    CertificateHandle certificate;
    std::unique_ptr<TokenLogin> login;  // before the keys, which point to it
    nssowners::PrivateKey privateKey;   // owns the key object in the token
    nssowners::PublicKey publicKey;
    bool loggedIn;  // the key was opened in a login, which it needs
    int series;
    std::string exponent;
    std::string modulus;
};

// How the user knows the certificate: its name, issuer and serial number.
std::string describe(const Certificate& certificate) {
    static const char digits[] = "0123456789abcdef";
    std::string serial;
    const std::vector<std::uint8_t> bytes = certificate.serialNumber();
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) {
        serial += digits[*byte >> 4];
        serial += digits[*byte & 15];
    }
    return "\"" + certificate.simpleDisplayName().value_or("") + "\" (issuer \"" +
           certificate.issuerDisplayName().value_or("") + "\", serial " + serial + ")";
}

}  // namespace

std::unique_ptr<SigningKey> acquireSigningKey(const CertificateHandle& certificate) {
    const auto* nss = dynamic_cast<const NssCertificate*>(certificate.get());
    if (nss == nullptr) {
        fail(systemErrorText("Failed to acquire private key", SEC_ERROR_INVALID_ARGS));
    }
    auto login = std::make_unique<TokenLogin>(nss->nssCertificate(), describe(*certificate));
    nssowners::PrivateKey privateKey(PK11_FindKeyByAnyCert(nss->nssCertificate(), login->begin()));
    if (!privateKey) {
        const PRErrorCode error = PORT_GetError();
        if (const auto why = login->failure(error)) fail("Failed to acquire private key. " + *why);
        fail(systemErrorText("Failed to acquire private key", error));
    }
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
    privateKey = sessionCopy(std::move(privateKey));
    return signingkeyfailures::guarded([&] {
        return std::make_unique<NssSigningKey>(certificate, std::move(login), std::move(privateKey),
                                               std::move(publicKey));
    });
}
