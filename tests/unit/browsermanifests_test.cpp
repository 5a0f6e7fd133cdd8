#include <gtest/gtest.h>

#include <filesystem>

#include "browsermanifests.h"
#include "jsonxx.h"
#include "tempdir.h"

namespace {

using browsermanifests::Family;

jsonxx::Object parsed(const std::string& text) {
    jsonxx::Object object;
    EXPECT_TRUE(object.parse(text)) << text;
    return object;
}

TEST(BrowserManifests, EachFamilyNamesTheExtensionItsWay) {
    const jsonxx::Object chromium =
        parsed(browsermanifests::manifestText(Family::chromium, "/opt/t/tarn-signing-browser"));
    EXPECT_EQ(chromium.get<jsonxx::String>("name"), "tarn.signing");
    EXPECT_EQ(chromium.get<jsonxx::String>("path"), "/opt/t/tarn-signing-browser");
    EXPECT_EQ(chromium.get<jsonxx::String>("type"), "stdio");
    const jsonxx::Array& origins = chromium.get<jsonxx::Array>("allowed_origins");
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_EQ(origins.get<jsonxx::String>(0),
              std::string("chrome-extension://") + browsermanifests::chromiumExtensionId + "/");
    EXPECT_FALSE(chromium.has<jsonxx::Array>("allowed_extensions"));

    const jsonxx::Object firefox =
        parsed(browsermanifests::manifestText(Family::firefox, "/opt/t/tarn-signing-browser"));
    const jsonxx::Array& extensions = firefox.get<jsonxx::Array>("allowed_extensions");
    ASSERT_EQ(extensions.size(), 1u);
    EXPECT_EQ(extensions.get<jsonxx::String>(0), browsermanifests::firefoxExtensionId);
    EXPECT_FALSE(firefox.has<jsonxx::Array>("allowed_origins"));
}

TEST(BrowserManifests, UserAndSystemFoldersAreTheOnesTheBrowsersRead) {
    const std::vector<std::pair<std::vector<browsermanifests::Folder>, std::vector<std::string>>>
        rows = {
            {browsermanifests::userFolders("/home/u"),
             {"/home/u/.config/chromium/NativeMessagingHosts",
              "/home/u/.config/google-chrome/NativeMessagingHosts",
              "/home/u/.mozilla/native-messaging-hosts"}},
            {browsermanifests::systemFolders(""),
             {"/etc/chromium/native-messaging-hosts", "/etc/opt/chrome/native-messaging-hosts",
              "/usr/lib/mozilla/native-messaging-hosts"}},
            {browsermanifests::systemFolders("/tmp/root"),
             {"/tmp/root/etc/chromium/native-messaging-hosts",
              "/tmp/root/etc/opt/chrome/native-messaging-hosts",
              "/tmp/root/usr/lib/mozilla/native-messaging-hosts"}},
        };
    for (const auto& [folders, expected] : rows) {
        std::vector<std::string> paths;
        for (const auto& folder : folders) paths.push_back(folder.path);
        EXPECT_EQ(paths, expected);
    }
}

TEST(BrowserManifests, InstallWritesEveryManifestAndUninstallRemovesThem) {
    TempDir home;
    const auto folders = browsermanifests::userFolders(home.path());
    const auto written = browsermanifests::install(folders, "/opt/t/tarn-signing-browser");
    ASSERT_EQ(written.size(), 3u);
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i], folders[i].path + "/tarn.signing.json");
        EXPECT_EQ(readFile(written[i]),
                  browsermanifests::manifestText(folders[i].family, "/opt/t/tarn-signing-browser"));
    }
    EXPECT_EQ(browsermanifests::uninstall(folders), written);
    for (const auto& file : written) EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(browsermanifests::uninstall(folders).empty());
}

}  // namespace
