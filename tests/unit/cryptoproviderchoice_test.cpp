/*
 * Table-driven check of chooseCryptoProvider, which maps a recorded provider name and type to the
 * provider and type actually used. Each row holds an input pair and the pair expected back. The
 * rows pin the prefix test as exact, case-sensitive and anchored at position zero: a leading
 * space, lower case, a shorter stem or an empty name leaves the input unchanged.
 */
#include <gtest/gtest.h>

#include "windows/cryptoproviderchoice.h"

namespace {

// Matched as a whole name: the same text plus a trailing space counts as just another prefixed
// name and is moved to type 24.
const std::wstring kEnhanced = L"Microsoft Enhanced RSA and AES Cryptographic Provider";

TEST(CryptoProviderChoice, MicrosoftProvidersUseTheEnhancedRsaAesProvider) {
    const struct {
        std::wstring name;
        unsigned long type;
        std::wstring chosenName;
        unsigned long chosenType;
    } rows[] = {
        // The enhanced RSA and AES provider itself keeps its recorded type.
        {kEnhanced, 1, kEnhanced, 1},
        {kEnhanced, 24, kEnhanced, 24},
        // Any other name that begins with "Microsoft": the enhanced provider, type 24.
        {L"Microsoft Base Cryptographic Provider v1.0", 1, kEnhanced, 24},
        {L"Microsoft Enhanced Cryptographic Provider v1.0", 1, kEnhanced, 24},
        {L"Microsoft Software Key Storage Provider", 0, kEnhanced, 24},
        {L"Microsoft", 7, kEnhanced, 24},
        {kEnhanced + L" ", 12, kEnhanced, 24},
        // Anything else is kept as recorded.
        {L"microsoft Base Cryptographic Provider v1.0", 1,
         L"microsoft Base Cryptographic Provider v1.0", 1},
        {L"Not Microsoft Provider", 1, L"Not Microsoft Provider", 1},
        {L" Microsoft Base Cryptographic Provider", 1, L" Microsoft Base Cryptographic Provider",
         1},
        {L"SafeNet Smart Card Key Storage Provider", 1, L"SafeNet Smart Card Key Storage Provider",
         1},
        {L"Micro", 3, L"Micro", 3},
        {L"", 1, L"", 1},
    };
    // Name and type are compared separately, so a row can fail on either one alone.
    for (const auto& row : rows) {
        const CryptoProviderChoice choice = chooseCryptoProvider(row.name, row.type);
        EXPECT_EQ(choice.name, row.chosenName);
        EXPECT_EQ(choice.type, row.chosenType);
    }
}

}  // namespace
