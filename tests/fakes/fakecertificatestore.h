#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "certificate.h"
#include "certificatestore.h"

// A certificate store of chosen facts, linked in place of the platform's store so that the
// selection rules can be tested as fast tables. Tests set the certificates the store holds
// (in store order) before the selection opens it.
struct FakeCertificateFacts {
    std::string label;    // the certificate's handle text, to tell which one was selected
    std::string subject;  // what the store's subject search looks in
    std::optional<std::string> displayName;
    std::optional<std::string> emailName;
    std::optional<std::string> issuerName;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extensions;  // OID, value
    Certificate::KeyUsage keyUsage;
    bool privateKey = true;
    std::int64_t notBefore = 0;
    std::int64_t notAfter = 0;
    std::vector<std::uint8_t> serialLeastSignificantFirst;
    std::vector<std::uint8_t> der;
};

namespace fakestore {

// The certificates of the store, in store order.
void setCertificates(std::vector<FakeCertificateFacts> certificates);
// Opening the store fails with this code from now on (0: it opens again).
void setOpenFailure(long errorCode);
// Reading the opened store fails with this code from now on (0: it reads again).
void setListFailure(long errorCode);
// How often the store was opened since the last setCertificates.
int openCount();

}  // namespace fakestore
