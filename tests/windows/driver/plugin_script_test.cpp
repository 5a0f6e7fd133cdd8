// A script engine we did not write: Wine's cscript runs JScript that creates the registered
// plug-in by its ProgID and calls processMessage through IDispatch. cscript ends with status 0
// even when a script fails, so each script catches every error and quits with a status of its
// own.
#include <gtest/gtest.h>

#include "plugininstall.h"
#include "responsetexts.h"
#include "tempdir.h"

namespace {

const std::string siteNotAllowed = responsetexts::siteNotAllowed();

class PluginScriptTest : public ::testing::Test {
protected:
    void SetUp() override { install.registerServer(); }

    // Runs the script body inside try/catch: a caught error prints its text and quits with 3.
    ProgramRun runScript(const std::string& body) {
        const std::string path = files.file("script.js");
        writeFile(path, "try {\n" + body +
                            "\n    WScript.Quit(0);\n"
                            "} catch (e) {\n"
                            "    WScript.Echo('script error: ' + e.message);\n"
                            "    WScript.Quit(3);\n"
                            "}\n");
        return prefix.run("cscript", {"//nologo", WinePrefix::windowsPath(path)});
    }

    const WinePrefix& prefix = WinePrefix::fromEnvironment();
    PluginInstall install{prefix};
    TempDir files{"tarn-plugin-script"};
};

TEST_F(PluginScriptTest, ObjectCreatedByProgIdWithoutASiteAnswersWithTheRefusal) {
    for (const char* progId : {"tarnsigningpluginie.TARNSigningPluginIEBHO",
                               "tarnsigningpluginie.TARNSigningPluginIEBHO.1"}) {
        SCOPED_TRACE(progId);
        const ProgramRun run =
            runScript(std::string("    var plugin = new ActiveXObject('") + progId +
                      "');\n"
                      "    WScript.Echo(plugin.processMessage("
                      "'{\"type\":\"version\"}'));");
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.out, siteNotAllowed + "\n");
        EXPECT_TRUE(install.hostProcesses().empty());
    }
}

// The catch above is what makes a failed script visible: without a registered class the
// script quits with its own status.
TEST_F(PluginScriptTest, ScriptErrorsAreCaughtAndEndTheScriptWithItsStatus) {
    install.unregisterServer();
    const ProgramRun run = runScript(
        "    var plugin = new ActiveXObject('tarnsigningpluginie.TARNSigningPluginIEBHO');\n"
        "    WScript.Echo(plugin.processMessage('{}'));");
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_EQ(run.out.rfind("script error: ", 0), 0u) << run.out;
}

// A method the interface does not have is a script error, not a call.
TEST_F(PluginScriptTest, UnknownMethodIsAScriptError) {
    const ProgramRun run = runScript(
        "    var plugin = new ActiveXObject('tarnsigningpluginie.TARNSigningPluginIEBHO');\n"
        "    WScript.Echo(plugin.sendMessage('{}'));");
    EXPECT_EQ(run.status, 3) << run.out << run.err;
}

}  // namespace
