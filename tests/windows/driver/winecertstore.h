#pragma once

#include <string>
#include <vector>

#include "testcertificates.h"
#include "wineprefix.h"

// The provider a certificate's key provider information names (the key itself is always
// imported through the Enhanced RSA and AES provider, which every one of these can open).
struct RecordedProvider {
    std::string name = "Microsoft Enhanced RSA and AES Cryptographic Provider";
    unsigned type = 24;  // PROV_RSA_AES
};

// The current user's "MY" store of a Wine prefix, filled with test certificates
// (testcertificates.h) through wine-certstore.exe: each certificate with a private key gets
// the shared user key in a key container of its own, and key provider information that names
// the chosen provider.
//
//   WineCertStore store(WinePrefix::fromEnvironment(), files.path());  // empties the store
//   store.add(spec);
//   xmlsec1 ... --trusted-pem store.caPemPath()
class WineCertStore {
public:
    // PEM files go into folder. The store is emptied.
    WineCertStore(const WinePrefix& prefix, std::string folder);
    WineCertStore(const WineCertStore&) = delete;
    WineCertStore& operator=(const WineCertStore&) = delete;

    IssuedCertificate add(const CertificateSpec& spec,
                          const RecordedProvider& provider = RecordedProvider());
    // Deletes the key container of a certificate added with a key; its key provider information
    // stays.
    void deleteKey(const IssuedCertificate& certificate);
    // Deletes every certificate and its test key.
    void clear();
    // PEM file of the CA with the given key identifier (the default CA without one).
    std::string caPemPath(const Bytes& aki = defaultAki());
    // SHA-1 thumbprints of the store's certificates, in the order the store lists them.
    std::vector<std::string> storeOrder() const;
    // The SHA-1 thumbprint of a certificate, as the store lists it.
    static std::string thumbprint(const IssuedCertificate& certificate);

private:
    // Runs wine-certstore; throws with its output when it fails.
    std::string certstore(const std::vector<std::string>& arguments) const;

    const WinePrefix& prefix_;
    std::string folder_;
    std::string keyPath_;
};
