// The commands of wine-certstore on the current user's "MY" store.
#pragma once

#include <windows.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace tarn::wintest {

// The provider that a certificate's key provider info names; the key itself is always
// imported with the Enhanced RSA and AES provider, which both names can open.
struct ProviderChoice {
    std::wstring name;
    DWORD type;
};

// The certificate with its key in a container of its own ("tarn-test-" and the
// thumbprint), AT_SIGNATURE, its key provider info naming `provider`. Prints the container.
void addCertificateWithKey(const std::vector<std::uint8_t>& certificateDer,
                           const std::vector<std::uint8_t>& pkcs1KeyDer,
                           const ProviderChoice& provider, std::ostream& out);

// The certificate alone, without key provider info.
void addCertificate(const std::vector<std::uint8_t>& certificateDer, std::ostream& out);

// Deletes every certificate and the test key containers they name; returns how many
// certificates there were.
int clearStore();

// Deletes the test key container that the store's copy of the certificate names, leaving
// the certificate and its key provider info in place.
void deleteKeyOf(const std::vector<std::uint8_t>& certificateDer, std::ostream& out);

// One line per certificate: thumbprint, display name, then the key provider info
// (container, provider name, provider type, AT_KEYEXCHANGE 1 or AT_SIGNATURE 2) or "-".
void listStore(std::ostream& out);

}  // namespace tarn::wintest
