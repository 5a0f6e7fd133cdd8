// The host's version resource carries the version its "version" answer gives.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string hostPath() {
    // Unset reads as empty, which the test reports as a failure with a hint.
    const char* path = std::getenv("TARN_HOST_EXE");
    return path != nullptr ? path : "";
}

TEST(VersionResource, FileAndProductVersionAre1_0_12_105) {
    const std::string path = hostPath();
    ASSERT_FALSE(path.empty()) << "TARN_HOST_EXE names the host";
    DWORD unused = 0;
    // The second argument receives a value the API does not use.
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &unused);
    ASSERT_GT(size, 0u) << path << ": error " << GetLastError();
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, data.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root block "\" holds the fixed VS_FIXEDFILEINFO, and its length is checked before its
    // fields are read.
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    // Each version DWORD packs two 16-bit parts: MS holds major.minor (1.0 is 0x00010000) and LS
    // holds build.revision (12.105 is 12*65536+105).
    EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 0u);
    EXPECT_EQ(fixed->dwFileVersionLS, (12u << 16) | 105u);
    EXPECT_EQ(fixed->dwProductVersionMS, (1u << 16) | 0u);
    EXPECT_EQ(fixed->dwProductVersionLS, (12u << 16) | 105u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    for (const char* name : {"FileVersion", "ProductVersion"}) {
        char* text = nullptr;
        // 040904b0 names the string table for language 0x0409 (US English) and code page 0x04b0
        // (1200, Unicode).
        const std::string key = std::string("\\StringFileInfo\\040904b0\\") + name;
        ASSERT_TRUE(
            VerQueryValueA(data.data(), key.c_str(), reinterpret_cast<void**>(&text), &length))
            << name;
        EXPECT_EQ(std::string(text), "1.0.12.105") << name;
    }
}

}  // namespace
