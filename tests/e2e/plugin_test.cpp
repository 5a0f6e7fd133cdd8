// The plug-in library loaded with dlopen, as a browser loads it, from a folder that also
// holds the host and the allow-list: requests from allowed and refused sites through the
// whole stack, both transports, host reuse and replacement, failures of the host.
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "allowedsites.h"
#include "hostexpectations.h"
#include "nativeprocess.h"
#include "nativeprocesslauncher.h"
#include "responsetexts.h"
#include "signingplugin.h"
#include "tarnsigningplugin.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string versionRequest = R"({"type":"version"})";
const std::string siteNotAllowed = responsetexts::siteNotAllowed();
const std::string allowedUrl = "https://www.example.com/signing/page?x=1";
const std::string refusedUrl = "https://evil.test/.example.com/";

std::string transportError(const std::string& message) {
    return responsetexts::pluginErrorText(100, message);
}

std::u16string utf16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

std::string narrow(const std::u16string& text) {
    std::string out;
    for (const char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// Waits for a condition; false when it did not come true in a generous time.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Child processes of this test process, ended or not (a zombie is still listed).
std::vector<pid_t> children() {
    std::vector<pid_t> pids;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        pid_t pid;
        while (list >> pid) pids.push_back(pid);
    }
    return pids;
}

std::vector<std::string> commandLine(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> words;
    std::string word;
    while (std::getline(file, word, '\0')) words.push_back(word);
    return words;
}

// 'R', 'S', 'Z' ...; 0 when the process no longer exists (it was reaped).
char processState(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(file, stat)) return 0;
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// Whether a child has ended for good (it can be reaped, or it was), without reaping it.
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return true;
    return info.si_pid == pid;
}

// The descriptor on which the host reads requests.
std::optional<int> hostInputDescriptor(pid_t pid, bool namedPipes) {
    if (!namedPipes) return 0;
    const fs::path folder = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::error_code error;
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (target.find("input-pipe") != std::string::npos)
            return std::stoi(entry.path().filename());
    }
    return std::nullopt;
}

// Bytes waiting in the pipe the host reads its requests from.
int bytesWaitingForHost(pid_t pid, int fd) {
    const std::string path = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader < 0) return -1;
    int count = 0;
    if (::ioctl(reader, FIONREAD, &count) != 0) count = -1;
    ::close(reader);
    return count;
}

// A browser's location, reported through the site callback.
struct Location {
    std::optional<std::u16string> url;

    static int report(void* context, const uint16_t** url, size_t* length) {
        auto* self = static_cast<Location*>(context);
        if (!self->url) return 0;
        *url = reinterpret_cast<const uint16_t*>(self->url->data());
        *length = self->url->size();
        return 1;
    }
};

// The library loaded like a browser loads it.
class PluginLibrary {
public:
    explicit PluginLibrary(const std::string& path)
        : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle == nullptr) throw std::runtime_error(dlerror());
        create = symbol<decltype(create)>("tarn_plugin_create");
        setSite = symbol<decltype(setSite)>("tarn_plugin_set_site");
        process = symbol<decltype(process)>("tarn_plugin_process_message");
        freeResult = symbol<decltype(freeResult)>("tarn_plugin_free_result");
        release = symbol<decltype(release)>("tarn_plugin_release");
    }
    ~PluginLibrary() { dlclose(handle); }
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool exports(const char* name) const { return dlsym(handle, name) != nullptr; }

    decltype(&tarn_plugin_create) create;
    decltype(&tarn_plugin_set_site) setSite;
    decltype(&tarn_plugin_process_message) process;
    decltype(&tarn_plugin_free_result) freeResult;
    decltype(&tarn_plugin_release) release;

private:
    template <typename T>
    T symbol(const char* name) {
        void* address = dlsym(handle, name);
        if (address == nullptr) throw std::runtime_error(std::string("missing ") + name);
        return reinterpret_cast<T>(address);
    }

    void* handle;
};

// One plug-in object in a page.
class PluginObject {
public:
    explicit PluginObject(PluginLibrary& library) : library(library), object(library.create()) {}
    ~PluginObject() { library.release(object); }
    PluginObject(const PluginObject&) = delete;
    PluginObject& operator=(const PluginObject&) = delete;

    int site(Location* location) {
        return location == nullptr ? library.setSite(object, nullptr, nullptr)
                                   : library.setSite(object, &Location::report, location);
    }
    std::optional<std::u16string> callUtf16(const std::u16string& request,
                                            bool nullMessage = false) {
        size_t length = 0;
        uint16_t* result = library.process(
            object, nullMessage ? nullptr : reinterpret_cast<const uint16_t*>(request.data()),
            request.size(), &length);
        if (result == nullptr) return std::nullopt;
        std::u16string text(reinterpret_cast<const char16_t*>(result), length);
        library.freeResult(result);
        return text;
    }
    std::string call(const std::string& request) {
        const auto text = callUtf16(utf16(request));
        return text ? narrow(*text) : std::string("<null>");
    }

private:
    PluginLibrary& library;
    tarn_plugin* object;
};

// Environment variables set for one test and put back afterwards.
class Environment {
public:
    ~Environment() {
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    void set(const std::string& name, const std::optional<std::string>& value) {
        if (saved.find(name) == saved.end()) {
            const char* old = std::getenv(name.c_str());
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved;
};

class Plugin : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path built = fs::path(TARN_SIGNING_PATH).parent_path();
        fs::copy_file(TARN_SIGNING_PATH, install.file("tarn-signing"));
        fs::copy_file(built / "libtarn-signing-plugin-ie.so",
                      install.file("libtarn-signing-plugin-ie.so"));
        writeFile(install.file("tarn-signing-ie.json"),
                  R"({"allowed_sites": ["https://*.example.com/*", "https://plain.test/"]})");
        environment.set("HOME", home.path());
        environment.set("XDG_RUNTIME_DIR", runtime.path());
        environment.set("TARN_USE_STDIO_COMMUNICATION", std::nullopt);
        location.url = utf16(allowedUrl);
    }

    void TearDown() override {
        object.reset();
        library.reset();
        // Hosts this test started and that are still around.
        for (const pid_t pid : children()) {
            const std::vector<std::string> command = commandLine(pid);
            if (command.empty() || command[0] == install.file("tarn-signing")) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    PluginObject& load() {
        library = std::make_unique<PluginLibrary>(install.file("libtarn-signing-plugin-ie.so"));
        object = std::make_unique<PluginObject>(*library);
        EXPECT_EQ(object->site(&location), 0);
        return *object;
    }

    std::string call(const std::string& url, const std::string& request = versionRequest) {
        location.url = utf16(url);
        return object->call(request);
    }

    // The version answer of the host installed in this test's folder.
    std::string versionAnswer() const {
        return hostexpectations::versionResponse(fs::canonical(install.path()).string());
    }

    // The one host this test process runs, after checking there is exactly one.
    pid_t onlyHost() {
        std::vector<pid_t> hosts;
        for (const pid_t pid : children()) {
            if (!hasEnded(pid)) hosts.push_back(pid);
        }
        EXPECT_EQ(hosts.size(), 1u);
        return hosts.empty() ? -1 : hosts.front();
    }

    std::vector<std::string> hostCommand(bool namedPipes) const {
        std::vector<std::string> words{install.file("tarn-signing")};
        if (namedPipes) words.push_back("/np");
        return words;
    }

    TempDir install{"tarn-plugin"};
    TempDir runtime{"tarn-run"};
    TempDir home{"tarn-home"};
    Environment environment;
    Location location;
    std::unique_ptr<PluginLibrary> library;
    std::unique_ptr<PluginObject> object;
};

// The same behaviour on both transports.
class PluginTransport : public Plugin, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        Plugin::SetUp();
        if (!namedPipes()) environment.set("TARN_USE_STDIO_COMMUNICATION", "Yes");
    }
    bool namedPipes() const { return GetParam(); }
    std::string lengthReadError() const {
        return transportError(
            namedPipes()
                ? "Error occurred reading message length from output pipe of native signing process"
                : "Error reading message length from standard output of native signing process");
    }
};

INSTANTIATE_TEST_SUITE_P(Transports, PluginTransport, ::testing::Values(true, false),
                         [](const auto& info) {
                             return info.param ? "NamedPipes" : "StandardStreams";
                         });

TEST_P(PluginTransport, AllowedSiteGetsTheHostsAnswerFromOneReusedHost) {
    load();
    EXPECT_EQ(call(allowedUrl), versionAnswer());
    const pid_t host = onlyHost();
    EXPECT_EQ(commandLine(host), hostCommand(namedPipes()));
    EXPECT_EQ(call("https://plain.test/"), versionAnswer());
    EXPECT_EQ(call(allowedUrl), versionAnswer());
    EXPECT_EQ(onlyHost(), host);
}

// Whatever the host (or a library in it) writes to its standard error never reaches the
// response stream: the page still gets exactly the host's answer.
TEST_P(PluginTransport, HostDiagnosticsOnStandardErrorNeverReachThePage) {
    fs::rename(install.file("tarn-signing"), install.file("tarn-signing.real"));
    writeFile(install.file("tarn-signing"),
              "#!/bin/bash\n"
              "echo 'diagnostic text on standard error' >&2\n"
              "exec -a \"$0\" \"$0.real\" \"$@\"\n");
    fs::permissions(install.file("tarn-signing"), fs::perms::owner_all);
    load();
    EXPECT_EQ(call(allowedUrl), versionAnswer());
    EXPECT_EQ(call(allowedUrl), versionAnswer());
}

TEST_P(PluginTransport, RefusedSiteEndsTheHostThatAnAllowedCallStarted) {
    load();
    ASSERT_EQ(call(allowedUrl), versionAnswer());
    const pid_t first = onlyHost();
    EXPECT_EQ(call(refusedUrl), siteNotAllowed);
    // Ended and reaped: no zombie is left.
    EXPECT_EQ(processState(first), 0);
    EXPECT_TRUE(children().empty());
    EXPECT_EQ(call(allowedUrl), versionAnswer());
    EXPECT_NE(onlyHost(), first);
}

TEST_P(PluginTransport, HostThatEndedThroughItsIdleTimeoutIsReplaced) {
    load();
    ASSERT_EQ(call(allowedUrl, R"({"type":"version","idle_timeout":3000})"), versionAnswer());
    const pid_t first = onlyHost();
    ASSERT_TRUE(eventually([&] { return hasEnded(first); }));
    EXPECT_EQ(call(allowedUrl), versionAnswer());
    EXPECT_EQ(processState(first), 0);
    const pid_t second = onlyHost();
    EXPECT_NE(second, first);
    EXPECT_EQ(commandLine(second), hostCommand(namedPipes()));
}

TEST_P(PluginTransport, HostKilledBetweenRequestsIsReplaced) {
    load();
    ASSERT_EQ(call(allowedUrl), versionAnswer());
    const pid_t first = onlyHost();
    ::kill(first, SIGKILL);
    ASSERT_TRUE(eventually([&] { return hasEnded(first); }));
    EXPECT_EQ(call(allowedUrl), versionAnswer());
    EXPECT_NE(onlyHost(), first);
}

// A host that dies while it holds a request gives a transport error, not a hang.
TEST_P(PluginTransport, HostKilledMidRequestGivesTransportError) {
    load();
    ASSERT_EQ(call(allowedUrl), versionAnswer());
    const pid_t host = onlyHost();
    const auto input = hostInputDescriptor(host, namedPipes());
    ASSERT_TRUE(input);
    ::kill(host, SIGSTOP);
    auto pending = std::async(std::launch::async, [&] { return object->call(versionRequest); });
    ASSERT_TRUE(eventually([&] { return bytesWaitingForHost(host, *input) > 0; }));
    ::kill(host, SIGKILL);
    ASSERT_EQ(pending.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(pending.get(), lengthReadError());
    EXPECT_EQ(processState(host), 0);
    EXPECT_EQ(call(allowedUrl), versionAnswer());
}

// The host ends after answering a malformed request: the next call goes to a new host.
TEST_P(PluginTransport, CallAfterAMalformedRequestGoesToANewHost) {
    load();
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(call(allowedUrl, "{"),
                  hostexpectations::errorResponse(101, "Failed to parse request message"));
        EXPECT_EQ(call(allowedUrl), versionAnswer()) << round;
    }
    EXPECT_EQ(commandLine(onlyHost()), hostCommand(namedPipes()));
}

TEST_P(PluginTransport, ObjectsOnSeveralThreadsShareOneHost) {
    load();
    ASSERT_EQ(call(allowedUrl), versionAnswer());
    const pid_t host = onlyHost();
    std::vector<std::future<bool>> workers;
    for (int t = 0; t < 4; ++t) {
        workers.push_back(std::async(std::launch::async, [&] {
            Location own{utf16(allowedUrl)};
            PluginObject page(*library);
            page.site(&own);
            bool allRight = true;
            for (int i = 0; i < 20; ++i)
                allRight = allRight && page.call(versionRequest) == versionAnswer();
            return allRight;
        }));
    }
    for (auto& worker : workers) EXPECT_TRUE(worker.get());
    EXPECT_EQ(onlyHost(), host);
}

// An empty request is a frame of length 0, which ends the host without an answer.
TEST_P(PluginTransport, EmptyOrNullRequestEndsTheHost) {
    load();
    for (const bool nullMessage : {false, true}) {
        ASSERT_EQ(call(allowedUrl), versionAnswer());
        const pid_t host = onlyHost();
        EXPECT_EQ(object->callUtf16(u"", nullMessage), utf16(lengthReadError())) << nullMessage;
        EXPECT_EQ(processState(host), 0);
    }
    EXPECT_EQ(call(allowedUrl), versionAnswer());
}

// A host that runs but does not take the request is not sent it again: the second attempt
// goes to a new host.
TEST_F(Plugin, RetryAfterAFailedSendGoesToANewHost) {
    environment.set("TARN_USE_STDIO_COMMUNICATION", "Yes");
    fs::rename(install.file("tarn-signing"), install.file("tarn-signing.real"));
    // The first host closes its input and stays; the ones after it are real.
    writeFile(
        install.file("tarn-signing"),
        "#!/bin/bash\n"
        "if [ ! -e \"$0.started\" ]; then touch \"$0.started\"; exec 0<&-; exec sleep 60; fi\n"
        "exec -a \"$0\" \"$0.real\" \"$@\"\n");
    fs::permissions(install.file("tarn-signing"), fs::perms::owner_all);
    load();
    // More than a pipe holds: the first host's closed input fails the send, never a read.
    const std::string request = std::string(1 << 20, ' ') + versionRequest;
    EXPECT_EQ(call(allowedUrl, request), versionAnswer());
    EXPECT_TRUE(fs::exists(install.file("tarn-signing.started")));
    EXPECT_EQ(commandLine(onlyHost()), hostCommand(false));
}

// A host of this user that another program started (an orphan left by an earlier browser)
// holds the pipe folder: the plug-in's own host cannot serve the pipes, and the plug-in never
// talks to the other one. It falls back to standard streams with a host of its own.
TEST_F(Plugin, PipesServedByAnotherHostAreNeverUsed) {
    const auto orphan = startNativeProcess(install.file("tarn-signing"), {"/np"});
    ASSERT_TRUE(eventually([&] { return fs::exists(runtime.file("tarn-signing/input-pipe")); }));
    load();
    EXPECT_EQ(call(allowedUrl), versionAnswer());
    std::vector<pid_t> own;
    for (const pid_t pid : children()) {
        if (!hasEnded(pid) && pid != orphan->processId()) own.push_back(pid);
    }
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(commandLine(own.front()), hostCommand(false));
    // The other host still waits for its own parent, untouched.
    EXPECT_TRUE(orphan->isRunning());
    EXPECT_TRUE(fs::exists(runtime.file("tarn-signing/input-pipe")));
    orphan->terminate();
}

TEST_F(Plugin, TransportIsChosenByTheExactWordYes) {
    const struct {
        std::optional<std::string> value;
        bool namedPipes;
    } rows[] = {
        {std::nullopt, true}, {"Yes", false}, {"yes", true}, {"YES", true},
        {"", true},           {"Yes ", true}, {"No", true},
    };
    load();
    for (const auto& row : rows) {
        environment.set("TARN_USE_STDIO_COMMUNICATION", row.value);
        EXPECT_EQ(call(allowedUrl), versionAnswer()) << row.value.value_or("(unset)");
        EXPECT_EQ(commandLine(onlyHost()), hostCommand(row.namedPipes))
            << row.value.value_or("(unset)");
        // A refused call ends the host, so the next row launches anew.
        EXPECT_EQ(call(refusedUrl), siteNotAllowed);
    }
}

TEST_F(Plugin, WithoutSiteEveryCallIsRefused) {
    library = std::make_unique<PluginLibrary>(install.file("libtarn-signing-plugin-ie.so"));
    object = std::make_unique<PluginObject>(*library);
    EXPECT_EQ(object->call(versionRequest), siteNotAllowed);
    // A null site is refused and changes nothing.
    EXPECT_EQ(object->site(nullptr), -1);
    EXPECT_EQ(object->call(versionRequest), siteNotAllowed);
    EXPECT_EQ(object->site(&location), 0);
    EXPECT_EQ(object->call(versionRequest), versionAnswer());
    // Unsited again: the browser taken before still decides.
    EXPECT_EQ(object->site(nullptr), -1);
    EXPECT_EQ(object->call(versionRequest), versionAnswer());
    location.url.reset();
    EXPECT_EQ(object->call(versionRequest), siteNotAllowed);
    EXPECT_TRUE(children().empty());
}

TEST_F(Plugin, RefusedUrlsThroughTheWholeStack) {
    load();
    for (const char* url :
         {"https://evil.test/.example.com/", "https://evil.test/?x.example.com/",
          "https://a@www.example.com/", "https://www.example.com@evil.test/",
          "http://www.example.com/", "https://plain.test/x", "https://PLAIN.test/", ""}) {
        EXPECT_EQ(call(url), siteNotAllowed) << url;
    }
    EXPECT_TRUE(children().empty());
}

TEST_F(Plugin, AllowListIsReadFromTheLibrarysFolderWhenItLoads) {
    writeFile(install.file("tarn-signing-ie.json"), R"({"allowed_sites": ["https://only.test/"]})");
    load();
    // Changes after the load change nothing.
    writeFile(install.file("tarn-signing-ie.json"),
              R"({"allowed_sites": ["https://*.example.com/*"]})");
    EXPECT_EQ(call(allowedUrl), siteNotAllowed);
    EXPECT_EQ(call("https://only.test/"), versionAnswer());
}

TEST_F(Plugin, MissingAllowListRefusesEverything) {
    fs::remove(install.file("tarn-signing-ie.json"));
    load();
    EXPECT_EQ(call(allowedUrl), siteNotAllowed);
}

TEST_F(Plugin, MissingHostGivesLaunchError) {
    fs::remove(install.file("tarn-signing"));
    load();
    EXPECT_EQ(call(allowedUrl), transportError("Error launching native signing process"));
    EXPECT_TRUE(children().empty());
}

// When the named pipes cannot be used the plug-in ends that host and falls back to
// standard streams.
TEST_F(Plugin, FallsBackToStandardStreamsWhenThePipeFolderFailsItsCheck) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> prepare;
        bool needsRoot;
    } rows[] = {
        {"mode 0755",
         [](const std::string& f) {
             fs::create_directory(f);
             chmod(f.c_str(), 0755);
         },
         false},
        {"owned by another user",
         [](const std::string& f) {
             fs::create_directory(f);
             chmod(f.c_str(), 0700);
             const passwd* nobody = getpwnam("nobody");
             ASSERT_NE(nobody, nullptr);
             ASSERT_EQ(chown(f.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
         },
         true},
    };
    load();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && geteuid() != 0) {
            std::cout << "[  SKIPPED ] case \"" << row.name << "\": needs root to chown\n";
            continue;
        }
        const std::string folder = runtime.file("tarn-signing");
        fs::remove_all(folder);
        row.prepare(folder);
        EXPECT_EQ(call(allowedUrl), versionAnswer());
        EXPECT_EQ(commandLine(onlyHost()), hostCommand(false));
        EXPECT_FALSE(fs::exists(folder + "/input-pipe"));
        EXPECT_EQ(call(refusedUrl), siteNotAllowed);
        fs::remove_all(folder);
    }
}

// A host that stalls in its answer holds the caller only until the answer's deadline: the
// caller gets a transport error, the host is ended, and the next call starts a new one.
TEST_F(Plugin, StalledAnswerEndsAtTheDeadline) {
    writeFile(install.file("stalling-host"),
              "#!/bin/bash\n"
              "head -c 4 >/dev/null\n"
              "printf '\\100\\000\\000\\000{\"result\"'\n"
              "exec sleep 60\n");
    fs::permissions(install.file("stalling-host"), fs::perms::owner_all);
    const AllowedSites sites =
        AllowedSites::fromText(R"({"allowed_sites": ["https://*.example.com/*"]})");
    NativeProcessLauncher launcher(install.file("stalling-host"),
                                   NativeProcessLauncher::Transport::standardStreams, 500ms);
    SigningPlugin plugin(sites, launcher);
    struct Browser : IBrowserSite {
        std::optional<std::u16string> locationUrl() override { return utf16(allowedUrl); }
    };
    plugin.setSite(std::make_shared<Browser>());
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(
            narrow(plugin.processMessage(utf16(versionRequest))),
            transportError(
                "Timed out waiting for message from standard output of native signing process"));
        EXPECT_EQ(launcher.hostProcessId(), 0);
        EXPECT_TRUE(children().empty());
    }
}

TEST_F(Plugin, LibraryExportsOnlyItsCInterface) {
    load();
    EXPECT_TRUE(library->exports("tarn_plugin_process_message"));
    EXPECT_FALSE(library->exports(
        "_Z14buildPipeNameRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"));
    EXPECT_FALSE(library->exports("_ZN12AllowedSites11getInstanceEv"));
}

}  // namespace
