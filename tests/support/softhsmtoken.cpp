/*
 * Sets up a SoftHSM2 token in its own folder and fills it the way a smart card is filled. The
 * constructor writes the token's configuration, points SOFTHSM2_CONF at it and initialises the
 * token. addTo then registers the module in a store's NSS database. addCertificate opens that
 * database with NSS, logs into the token, generates the key there, has the store issue the
 * certificate and imports it. SOFTHSM2_CONF is process-wide, so each method sets it again before
 * touching the token.
 */
#include "softhsmtoken.h"

#include <cert.h>
#include <keyhi.h>
#include <nss.h>
#include <pk11pub.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "nssowners.h"
#include "tempdir.h"

namespace {

// Security officer PIN, used only to initialise the token.
const char kSoPin[] = "so-pin-4321";

// Turns a failed step into an exception naming it, e.g. "test token: logging in failed".
void check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("test token: " + what + " failed");
}

// The value of a CK_BBOOL attribute of the key.
bool flag(SECKEYPrivateKey* key, CK_ATTRIBUTE_TYPE attribute) {
    // PK11_ReadRawAttribute allocates value.data; only the item's contents are freed below
    // (PR_FALSE), since the item itself lives on the stack.
    SECItem value{siBuffer, nullptr, 0};
    check(PK11_ReadRawAttribute(PK11_TypePrivKey, key, attribute, &value) == SECSuccess,
          "reading a key attribute");
    // A CK_BBOOL is one byte; any other length or value counts as not set.
    const bool set = value.len == 1 && value.data[0] == CK_TRUE;
    SECITEM_FreeItem(&value, PR_FALSE);
    return set;
}

}  // namespace

std::string SoftHsmToken::softHsmLibrary() {
    return "/usr/lib/softhsm/libsofthsm2.so";
}

SoftHsmToken::SoftHsmToken(std::string folder, std::string label, std::string pin)
    : folder_(std::move(folder)),
      config_(folder_ + "/softhsm2.conf"),
      label_(std::move(label)),
      pin_(std::move(pin)) {
    // The token directory named in the configuration must exist before softhsm2-util writes into
    // it; create_directories does nothing when it is already there.
    std::filesystem::create_directories(folder_ + "/tokens");
    writeFile(config_, "directories.tokendir = " + folder_ +
                           "/tokens\nobjectstore.backend = file\nlog.level = ERROR\n"
                           "slots.removable = false\n");
    ::setenv("SOFTHSM2_CONF", config_.c_str(), 1);
    // --free puts the token in the first free slot; its label is how addCertificate finds it
    // again.
    runTool({"softhsm2-util", "--init-token", "--free", "--label", label_, "--pin", pin_,
             "--so-pin", kSoPin},
            folder_ + "/softhsm2-util.log");
}

void SoftHsmToken::addTo(NssFixture& store, const std::string& moduleName,
                         const std::string& library) {
    ::setenv("SOFTHSM2_CONF", config_.c_str(), 1);
    // Another SoftHsmToken may have changed SOFTHSM2_CONF since this one was built, so it is set
    // again above. -force keeps modutil from asking for confirmation, so the run needs no input.
    runTool({"modutil", "-dbdir", "sql:" + store.path(), "-add", moduleName, "-libfile", library,
             "-force"},
            folder_ + "/modutil.log");
}

IssuedCertificate SoftHsmToken::addCertificate(NssFixture& store, const CertificateSpec& spec) {
    ::setenv("SOFTHSM2_CONF", config_.c_str(), 1);
    const std::string database = "sql:" + store.path();
    // Opens the store's database with its module list, read-only and without built-in roots, since
    // only the token is written.
    const nssowners::InitContext context(NSS_InitContext(
        database.c_str(), "", "", SECMOD_DB, nullptr, NSS_INIT_READONLY | NSS_INIT_NOROOTINIT));
    check(context != nullptr, "opening " + database);
    // Finds the token by its label; this needs addTo to have registered the module in this
    // database first, otherwise the check throws.
    const nssowners::Slot slot(PK11_FindSlotByName(label_.c_str()));
    check(slot != nullptr, "finding the token " + label_);
    // Logging in with the user PIN is needed before a private object can be generated on the
    // token.
    check(PK11_CheckUserPassword(slot.get(), pin_.c_str()) == SECSuccess, "logging in");

    // A 2048-bit RSA key with public exponent 65537.
    PK11RSAGenParams parameters{2048, 65537};
    SECKEYPublicKey* generatedPublic = nullptr;
    // The token, private, sensitive and unextractable attributes keep the key on the token; the
    // operation flags and their mask are both CKF_SIGN, so the key is made for signing.
    const nssowners::PrivateKey privateKey(PK11_GenerateKeyPairWithOpFlags(
        slot.get(), CKM_RSA_PKCS_KEY_PAIR_GEN, &parameters, &generatedPublic,
        PK11_ATTR_TOKEN | PK11_ATTR_PRIVATE | PK11_ATTR_SENSITIVE | PK11_ATTR_UNEXTRACTABLE,
        CKF_SIGN, CKF_SIGN, nullptr));
    const nssowners::PublicKey publicKey(generatedPublic);
    check(privateKey && publicKey, "generating a key on the token");
    // Reads the attributes back from the token instead of relying on the request; any of the three
    // being wrong throws.
    check(flag(privateKey.get(), CKA_PRIVATE) && flag(privateKey.get(), CKA_SENSITIVE) &&
              !flag(privateKey.get(), CKA_EXTRACTABLE),
          "keeping the key private, sensitive and not extractable");

    const nssowners::Item publicKeyInfo(SECKEY_EncodeDERSubjectPublicKeyInfo(publicKey.get()));
    check(publicKeyInfo != nullptr, "encoding the public key");
    // The store's CA issues a certificate carrying the DER SubjectPublicKeyInfo of the key
    // generated above.
    const IssuedCertificate issued = store.issueForKey(
        spec, Bytes(publicKeyInfo->data, publicKeyInfo->data + publicKeyInfo->len));
    // The SECItem only points into issued.der, which outlives the import below.
    SECItem der{siBuffer, const_cast<unsigned char*>(issued.der.data()),
                static_cast<unsigned int>(issued.der.size())};
    // The certificate gets spec.label as its nickname on the token; PR_FALSE sets no trust for it.
    check(PK11_ImportDERCert(slot.get(), &der, CK_INVALID_HANDLE,
                             const_cast<char*>(spec.label.c_str()), PR_FALSE) == SECSuccess,
          "putting the certificate on the token");
    return issued;
}
