// "version" through the Windows host under Wine: the whole answer byte for byte, with the
// operating system's name for each Windows version the prefix pretends to be.
#include "responsetexts.h"
#include "winehosttest.h"

namespace {

const char kAppVersionKey[] = "HKCU\\Software\\Wine\\AppDefaults\\tarn-signing.exe";

class VersionTest : public WineHostTest {
protected:
    void TearDown() override { prefix().run("reg", {"delete", kAppVersionKey, "/f"}); }

    // The Windows version Wine reports to the host from now on ("win10", "winxp", ...).
    void pretendWindowsVersion(const std::string& version) {
        const ProgramRun run =
            prefix().run("reg", {"add", kAppVersionKey, "/v", "Version", "/d", version, "/f"});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
    }
};

TEST_F(VersionTest, TheAnswerNamesTheWindowsVersionTheTypeAndTheFolder) {
    // What Wine reports for each version it can pretend to be: major and minor version, service
    // pack, product type.
    const struct {
        const char* wineVersion;
        const char* os;
    } rows[] = {
        {"win10", "Windows 10"},
        {"win81", "Windows 8.1"},
        {"win8", "Windows 8"},
        // Wine 8 reports 6.1 with service pack 1 for both, but the server product type for
        // "win7" and the workstation type for "win2008r2" (swapped in its table).
        {"win7", "Windows Server 2008 R2 with Service Pack 1"},
        {"win2008r2", "Windows 7 with Service Pack 1"},
        {"vista", "Windows Vista with Service Pack 2"},
        {"win2008", "Windows Server 2008 with Service Pack 2"},
        {"win2003", "Windows Server 2003 with Service Pack 2"},
        {"winxp", "Windows XP with Service Pack 3"},
        {"win2k", "Windows 2000 with Service Pack 4"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.wineVersion);
        pretendWindowsVersion(row.wineVersion);
        auto host = startHost();
        // A 32-bit prefix: the host runs on 32-bit Windows.
        EXPECT_EQ(host->request(R"({"type":"version"})"),
                  responsetexts::versionResponse(row.os, "x86", winehost::installLocation()));
        host->closeInput();
        EXPECT_EQ(host->waitExit(), 0);
    }
}

TEST_F(VersionTest, RepeatedRequestsGetTheSameAnswer) {
    auto host = startHost();
    const std::string expected = winehost::versionResponse();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(host->request(R"({"type":"VERSION"})"), expected) << i;
    host->closeInput();
    EXPECT_EQ(host->waitExit(), 0);
}

}  // namespace
