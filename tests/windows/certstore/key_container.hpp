// Key containers of the Enhanced RSA and AES provider that hold imported test keys.
#pragma once

#include <windows.h>
// <wincrypt.h> needs the types of <windows.h>.
#include <wincrypt.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::wintest {

// Imports the PKCS#1 RSA private key `pkcs1Der` as the signature key (AT_SIGNATURE) of a
// new container `container` (one that exists already is replaced), with the provider
// MS_ENH_RSA_AES_PROV / PROV_RSA_AES. Throws, leaving no container behind, when the key
// is not the one of `certificate`.
void importSignatureKey(const std::wstring& container, const std::vector<std::uint8_t>& pkcs1Der,
                        PCCERT_CONTEXT certificate);

// Deletes a key container; false when there was none.
bool deleteKeyContainer(const std::wstring& container);

}  // namespace tarn::wintest
