// The current user's personal certificate store ("MY").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "unique_handle.hpp"

namespace tarn::wintest {

CertStore openCurrentUserMyStore();

// Writes pending changes to the registry. Wine flushes nothing while enumerated
// contexts still hold references, so changes are committed explicitly.
void commitStore(const CertStore& store);

// Copies of every certificate in the store, in store order, taken before anything is
// changed: deleting inside an enumeration makes Wine yield the same certificate again
// and again.
std::vector<CertContext> allCertificates(const CertStore& store);

// The certificate's key provider info property, or an empty buffer when it has none.
std::vector<std::uint8_t> keyProvInfoBytes(PCCERT_CONTEXT certificate);

// The certificate's SHA-1 thumbprint in lower-case hexadecimal.
std::string thumbprint(PCCERT_CONTEXT certificate);

// The subject's simple display name.
std::string displayName(PCCERT_CONTEXT certificate);

}  // namespace tarn::wintest
