// The first certificate with a private key in the current user's "MY" store, and its
// key container opened for signing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "unique_handle.hpp"

namespace tarn::wintest {

struct SigningCertificate {
    CertContext certificate;
    std::wstring container;
    DWORD keySlot = 0;  // AT_SIGNATURE or AT_KEYEXCHANGE
    // Declared last, released first: the key container stays open while signing.
    CryptProv provider;

    std::vector<std::uint8_t> der() const;
};

// Opens the container that the certificate's key provider info names with the Enhanced
// RSA and AES provider (PROV_RSA_AES), whatever provider the info names: the SHA-2
// hashes need that provider type. Throws when no certificate has a key.
SigningCertificate firstCertificateWithKey();

}  // namespace tarn::wintest
