#pragma once

#include <string>

// The CryptoAPI provider through which a certificate's key container is opened, chosen from
// the provider recorded in the certificate's key provider information. Pure, so it is tested
// on every system.
struct CryptoProviderChoice {
    std::wstring name;
    unsigned long type;
};

// The enhanced RSA and AES provider stands in for every other provider whose name begins with
// "Microsoft" (so that SHA-2 signatures work); any other provider is kept as recorded.
CryptoProviderChoice chooseCryptoProvider(const std::wstring& recordedName,
                                          unsigned long recordedType);
