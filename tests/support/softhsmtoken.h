#pragma once

#include <string>

#include "nssfixture.h"

// A SoftHSM2 token set up for NSS the way a smart card is: its PKCS#11 module is registered in
// the user's NSS database with modutil, and the token itself holds the certificates and their
// keys (each key generated on the token: private, sensitive and not extractable). The database
// holds nothing of them.
//
//   SoftHsmToken token(dir.path(), "Tarn Test Token", "1234");
//   token.addTo(store);                  // modutil -add, SoftHSM2's own module by default
//   token.addCertificate(store, spec);   // issued by the store's test CA
//   env["SOFTHSM2_CONF"] = token.configPath();
//
// SoftHSM2 finds its tokens through SOFTHSM2_CONF: the constructor sets it for this process too.
class SoftHsmToken {
public:
    // Initialises a fresh token with the label and user PIN (files under folder).
    SoftHsmToken(std::string folder, std::string label, std::string pin);

    const std::string& configPath() const { return config_; }
    const std::string& label() const { return label_; }
    const std::string& pin() const { return pin_; }

    // Registers a PKCS#11 module that reaches the token in the store's database.
    void addTo(NssFixture& store, const std::string& moduleName = "SoftHSM2",
               const std::string& library = softHsmLibrary());
    // Generates a key pair on the token, has the store's CA issue the certificate of spec for it
    // and puts the certificate on the token, under the spec's label. Throws when the token does
    // not keep the key private, sensitive and not extractable.
    IssuedCertificate addCertificate(NssFixture& store, const CertificateSpec& spec);

    static std::string softHsmLibrary();

private:
    std::string folder_;
    std::string config_;
    std::string label_;
    std::string pin_;
};
