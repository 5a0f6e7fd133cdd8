// Registration of the plug-in DLL with Wine's regsvr32: the registry before, after registering
// and after unregistering, read back through the registry API (plugin-client's dump), compared
// with the entries the plug-in must write, stated here on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "pluginclient.h"
#include "plugininstall.h"
#include "tempdir.h"

namespace {

const std::string clsid = "{A4646CC2-85DC-4B55-AE81-0710891CA6F5}";
const std::string appid = "{B42B5BDC-8212-4140-BB3C-7EDA7D26CC01}";
const std::string libid = "{60E266D7-1B2B-4A6D-A18D-5BD43186D2D4}";
const std::string iid = "{CB080E38-AE8C-4EF1-A941-36BF0BAE11B1}";
const std::string safeForScripting = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
const std::string safeForInitializing = "{7DD95802-9882-11CF-9FA9-00AA006C42C4}";

using Lines = std::set<std::string>;

std::string key(const std::string& path) {
    return "KEY\t" + path;
}
// A string value ("" names the default value).
std::string text(const std::string& path, const std::string& name, const std::string& data) {
    return "VALUE\t" + path + "\t" + name + "\t1\t" + data;
}
std::string number(const std::string& path, const std::string& name, unsigned data) {
    return "VALUE\t" + path + "\t" + name + "\t4\t" + std::to_string(data);
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The lines the plug-in's registration writes, below the classes root given.
struct Expected {
    Lines written;   // every key and value
    Lines retained;  // what stays after unregistering: keys marked to stay, categories
};

Expected expectedLines(const std::string& classes, const std::string& dll) {
    const std::string software = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    const std::string helpers = software + "\\Explorer\\Browser Helper Objects";
    const std::string preApproved = software + "\\Ext\\PreApproved";
    const std::string progId = "tarnsigningpluginie.TARNSigningPluginIEBHO";
    const std::string clsidKey = classes + "\\CLSID\\" + clsid;
    const std::string mime = classes + "\\MIME\\Database\\Content Type";
    const std::string categories = classes + "\\Component Categories";
    Expected expected;
    expected.retained = {
        key(classes + "\\AppID"),
        key(software + "\\Explorer"),
        key(helpers),
        key(software + "\\Ext"),
        key(preApproved),
        key(classes + "\\CLSID"),
        key(classes + "\\MIME"),
        key(classes + "\\MIME\\Database"),
        key(mime),
        key(categories),
        key(categories + "\\" + safeForScripting),
        text(categories + "\\" + safeForScripting, "409", "Controls safely scriptable!"),
        key(categories + "\\" + safeForInitializing),
        text(categories + "\\" + safeForInitializing, "409",
             "Controls safely initializable from persistent data!"),
    };
    expected.written = expected.retained;
    const Lines owned = {
        key(classes + "\\AppID\\" + appid),
        text(classes + "\\AppID\\" + appid, "", "tarnsigningpluginie"),
        key(classes + "\\AppID\\tarn-signing-plugin-ie.dll"),
        text(classes + "\\AppID\\tarn-signing-plugin-ie.dll", "AppID", appid),
        key(helpers + "\\" + clsid),
        text(helpers + "\\" + clsid, "", "TARNSigningPluginIEBHO"),
        number(helpers + "\\" + clsid, "NoExplorer", 1),
        key(preApproved + "\\" + clsid),
        text(preApproved + "\\" + clsid, "", "TARNSigningPluginIEBHO"),
        key(classes + "\\" + progId + ".1"),
        text(classes + "\\" + progId + ".1", "", "TARNSigningPluginIEBHO Class"),
        key(classes + "\\" + progId + ".1\\CLSID"),
        text(classes + "\\" + progId + ".1\\CLSID", "", clsid),
        key(classes + "\\" + progId),
        text(classes + "\\" + progId, "", "TARNSigningPluginIEBHO Class"),
        key(classes + "\\" + progId + "\\CLSID"),
        text(classes + "\\" + progId + "\\CLSID", "", clsid),
        key(classes + "\\" + progId + "\\CurVer"),
        text(classes + "\\" + progId + "\\CurVer", "", progId + ".1"),
        key(clsidKey),
        text(clsidKey, "", "TARNSigningPluginIEBHO Class"),
        key(clsidKey + "\\ProgID"),
        text(clsidKey + "\\ProgID", "", progId + ".1"),
        key(clsidKey + "\\VersionIndependentProgID"),
        text(clsidKey + "\\VersionIndependentProgID", "", progId),
        key(clsidKey + "\\Programmable"),
        key(clsidKey + "\\InprocServer32"),
        text(clsidKey + "\\InprocServer32", "", dll),
        text(clsidKey + "\\InprocServer32", "ThreadingModel", "Apartment"),
        key(clsidKey + "\\TypeLib"),
        text(clsidKey + "\\TypeLib", "", libid),
        key(clsidKey + "\\Implemented Categories"),
        text(clsidKey + "\\Implemented Categories", "", ""),
        key(clsidKey + "\\Implemented Categories\\{59fb2056-d625-48d0-a944-1a85b5ab2640}"),
        text(clsidKey + "\\Implemented Categories\\{59fb2056-d625-48d0-a944-1a85b5ab2640}", "", ""),
        key(clsidKey + "\\Implemented Categories\\" + safeForScripting),
        key(clsidKey + "\\Implemented Categories\\" + safeForInitializing),
        key(mime + "\\application/x-tarn-signing-plugin"),
        text(mime + "\\application/x-tarn-signing-plugin", "CLSID", clsid),
    };
    expected.written.insert(owned.begin(), owned.end());
    return expected;
}

// Whether a line belongs to the type library's registration (the system writes it there, in
// its own form): the library's key, and its interface's key.
bool typeLibraryLine(const std::string& line) {
    const std::string text = upper(line);
    return text.find("\\TYPELIB\\" + libid) != std::string::npos ||
           text.find("\\INTERFACE\\" + iid) != std::string::npos;
}

Lines minus(const Lines& a, const Lines& b) {
    Lines result;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(),
                        std::inserter(result, result.end()));
    return result;
}

std::string listed(const Lines& lines) {
    std::ostringstream out;
    for (const std::string& line : lines) out << "  " << line << "\n";
    return out.str();
}

class PluginRegistrationTest : public ::testing::Test {
protected:
    // What the registration may touch: the classes (of the machine and of the user) and the
    // browser's keys.
    Lines snapshot() {
        PluginClient client(prefix);
        Lines lines;
        for (const char* root : {"HKCR", "HKCU\\Software\\Classes",
                                 "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"}) {
            jsonxx::Object command = op("registry");
            command << "root" << root;
            std::istringstream dump(client.command(command));
            std::string line;
            while (std::getline(dump, line)) lines.insert(line);
        }
        return lines;
    }

    const WinePrefix& prefix = WinePrefix::fromEnvironment();
    PluginInstall install{prefix};
};

TEST_F(PluginRegistrationTest,
       RegisteringWritesExactlyTheEntriesAndUnregisteringKeepsOnlyRetained) {
    const Expected expected = expectedLines("HKCR", WinePrefix::windowsPath(install.dllPath()));
    const Lines before = snapshot();
    install.registerServer();
    const Lines registered = snapshot();
    EXPECT_EQ(listed(minus(before, registered)), "") << "changed or removed by registering";
    Lines added = minus(registered, before);
    Lines typeLibrary;
    for (const std::string& line : added) {
        if (typeLibraryLine(line)) typeLibrary.insert(upper(line));
    }
    const std::string libraryPath = text("HKCR\\TypeLib\\" + libid + "\\1.0\\409\\win32", "",
                                         WinePrefix::windowsPath(install.dllPath()));
    EXPECT_EQ(typeLibrary.count(upper(libraryPath)), 1u) << listed(typeLibrary);
    EXPECT_EQ(typeLibrary.count(upper(text("HKCR\\Interface\\" + iid + "\\TypeLib", "", libid))),
              1u)
        << listed(typeLibrary);
    for (auto line = added.begin(); line != added.end();) {
        line = typeLibraryLine(*line) ? added.erase(line) : std::next(line);
    }
    EXPECT_EQ(listed(added), listed(minus(expected.written, before)));

    install.unregisterServer();
    const Lines unregistered = snapshot();
    EXPECT_EQ(listed(minus(before, unregistered)), "") << "removed by unregistering";
    EXPECT_EQ(listed(minus(unregistered, before)), listed(minus(expected.retained, before)));
}

// Registering for the current user alone (DllInstall with "user") puts the classes of the
// registry table under the user's own classes key, and uninstalling takes them away again. The
// type library and the categories are the system's to place.
TEST_F(PluginRegistrationTest, InstallForOneUserWritesTheUsersClasses) {
    const std::string userClasses = "HKCU\\Software\\Classes";
    const Expected expected =
        expectedLines(userClasses, WinePrefix::windowsPath(install.dllPath()));
    const auto ofTheTable = [&](const std::string& line) {
        return line.find(userClasses) != std::string::npos &&
               line.find(safeForScripting) == std::string::npos &&
               line.find(safeForInitializing) == std::string::npos &&
               line.find("Component Categories") == std::string::npos;
    };
    const Lines before = snapshot();
    ASSERT_EQ(install.regsvr32({"/n", "/i:user"}), 0);
    const Lines installed = snapshot();
    Lines missing;
    for (const std::string& line : minus(expected.written, installed)) {
        if (ofTheTable(line)) missing.insert(line);
    }
    EXPECT_EQ(listed(missing), "");
    ASSERT_EQ(install.regsvr32({"/u", "/n", "/i:user"}), 0);
    const Lines uninstalled = snapshot();
    // Nothing of the class is left anywhere: besides the keys that stay, only the categories.
    const Expected machine = expectedLines("HKCR", WinePrefix::windowsPath(install.dllPath()));
    Lines left;
    for (const std::string& line : minus(uninstalled, before)) {
        if (expected.retained.count(line) == 0 && machine.retained.count(line) == 0 &&
            line != key(userClasses) && line.find("Component Categories") == std::string::npos)
            left.insert(line);
    }
    EXPECT_EQ(listed(left), "");
    EXPECT_EQ(listed(minus(before, uninstalled)), "");
}

// With a type library that cannot be read the server is not registered, and nothing at all is
// written.
TEST_F(PluginRegistrationTest, WithAnUnreadableTypeLibraryNothingIsRegistered) {
    // The type library's signature, once in the DLL, spoilt.
    std::string dll = readFile(install.dllPath());
    const auto signature = dll.find("MSFT");
    ASSERT_NE(signature, std::string::npos);
    ASSERT_EQ(dll.find("MSFT", signature + 1), std::string::npos);
    dll.replace(signature, 4, "XXXX");
    writeFile(install.dllPath(), dll);
    const Lines before = snapshot();
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"/n", "/i"}}) {
        EXPECT_NE(install.regsvr32(options), 0);
        const Lines after = snapshot();
        EXPECT_EQ(listed(minus(after, before)), "");
        EXPECT_EQ(listed(minus(before, after)), "");
    }
}

// The failures of registration are reported as the exit status of regsvr32.
TEST_F(PluginRegistrationTest, UnregisteringWhatIsNotRegisteredFails) {
    EXPECT_NE(install.regsvr32({"/u"}), 0);
}

}  // namespace
