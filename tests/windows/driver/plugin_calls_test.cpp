// The plug-in DLL through the whole stack under Wine: plugin-client creates the registered
// object through COM, gives it a test browser as its site and calls processMessage; the DLL
// starts the real Windows host from its folder and relays the request.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "pluginclient.h"
#include "plugininstall.h"
#include "responsefields.h"
#include "responsetexts.h"
#include "testdocuments.h"
#include "windowsbuild.h"
#include "winehosttest.h"
#include "xmlsecverify.h"

namespace {

using namespace std::chrono_literals;

const std::string versionRequest = R"({"type":"version"})";
const std::string siteNotAllowed = responsetexts::siteNotAllowed();
const std::string allowedUrl = "https://www.example.com/signing/page?x=1";
const std::string refusedUrl = "https://evil.test/.example.com/";

// An HRESULT as the client reports it: a signed 32-bit number.
long hresult(std::uint32_t code) {
    return static_cast<std::int32_t>(code);
}

std::string transportError(const std::string& message) {
    return responsetexts::pluginErrorText(100, message);
}

// Waits for a condition that the system brings about on its own; false when it did not come
// true in a generous time.
bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class PluginTest : public WineHostTest {
protected:
    void SetUp() override {
        WineHostTest::SetUp();
        install.registerServer();
    }

    PluginClient& client(const std::map<std::string, std::string>& environment = {}) {
        client_ = std::make_unique<PluginClient>(prefix(), environment);
        return *client_;
    }
    // A client with an object on an allowed page.
    PluginClient& sitedClient(const std::map<std::string, std::string>& environment = {}) {
        PluginClient& c = client(environment);
        EXPECT_EQ(c.create(), 0);
        EXPECT_EQ(c.site(allowedUrl), 0);
        return c;
    }

    std::string versionAnswer() const {
        return responsetexts::versionResponse(winehost::prefixWindowsName, "x86",
                                              WinePrefix::windowsPath(install.folder()));
    }

    // The one host running from the install folder.
    PluginInstall::Host onlyHost() const {
        const auto hosts = install.hostProcesses();
        EXPECT_EQ(hosts.size(), 1u);
        return hosts.empty() ? PluginInstall::Host{-1, {}} : hosts.front();
    }

    PluginInstall install{WinePrefix::fromEnvironment()};
    std::unique_ptr<PluginClient> client_;
};

struct Transport {
    const char* name;
    std::map<std::string, std::string> environment;
    std::vector<std::string> hostArguments;
    const char* lengthReadError;
};

const Transport transports[] = {
    {"NamedPipes",
     {},
     {"/np"},
     "Error occurred reading message length from output pipe of native signing process"},
    {"StandardStreams",
     {{"TARN_USE_STDIO_COMMUNICATION", "Yes"}},
     {},
     "Error reading message length from standard output of native signing process"},
};

class PluginTransportTest : public PluginTest, public ::testing::WithParamInterface<Transport> {};

INSTANTIATE_TEST_SUITE_P(Transports, PluginTransportTest, ::testing::ValuesIn(transports),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PluginTransportTest, AllowedSiteIsAnsweredThroughDispatchAndVtableByOneReusedHost) {
    PluginClient& page = sitedClient(GetParam().environment);
    EXPECT_EQ(page.call(versionRequest, "dispatch"), versionAnswer());
    const PluginInstall::Host host = onlyHost();
    EXPECT_EQ(host.arguments, GetParam().hostArguments);
    EXPECT_EQ(page.call(versionRequest, "vtable"), versionAnswer());
    EXPECT_EQ(page.call(versionRequest, "dispatch"), versionAnswer());
    EXPECT_EQ(onlyHost().pid, host.pid);
}

TEST_P(PluginTransportTest, RefusedSiteGetsTheRefusalAndEndsTheHostThatAnAllowedCallStarted) {
    PluginClient& page = sitedClient(GetParam().environment);
    ASSERT_EQ(page.call(versionRequest), versionAnswer());
    const pid_t first = onlyHost().pid;
    EXPECT_EQ(page.site(refusedUrl), 0);
    EXPECT_EQ(page.call(versionRequest), siteNotAllowed);
    EXPECT_TRUE(eventually([&] { return install.hostProcesses().empty(); }));
    EXPECT_EQ(page.site(allowedUrl), 0);
    EXPECT_EQ(page.call(versionRequest), versionAnswer());
    EXPECT_NE(onlyHost().pid, first);
}

TEST_P(PluginTransportTest, HostKilledBetweenCallsIsReplaced) {
    PluginClient& page = sitedClient(GetParam().environment);
    ASSERT_EQ(page.call(versionRequest), versionAnswer());
    const pid_t first = onlyHost().pid;
    install.endHostsThroughTheSystem();
    EXPECT_EQ(page.call(versionRequest), versionAnswer());
    const PluginInstall::Host second = onlyHost();
    EXPECT_NE(second.pid, first);
    EXPECT_EQ(second.arguments, GetParam().hostArguments);
}

// A host that ends while it holds a request gives the page a transport error, not a hang; the
// next call starts a new host.
TEST_P(PluginTransportTest, HostKilledMidRequestGivesTransportErrorWithCode100) {
    PluginInstall stalling(prefix(), windowsbuild::testProgram("stalling-host"));
    const std::string marker = files.file("request-arrived");
    install.unregisterServer();
    stalling.registerServer();
    auto environment = GetParam().environment;
    environment["TARN_STALL_MARKER"] = WinePrefix::windowsPath(marker);
    PluginClient& page = client(environment);
    ASSERT_EQ(page.create(), 0);
    ASSERT_EQ(page.site(allowedUrl), 0);
    jsonxx::Object call = op("call");
    call << "request" << versionRequest;
    page.send(call);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(marker); }));
    const auto hosts = stalling.hostProcesses();
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts.front().arguments, GetParam().hostArguments);
    PluginInstall::kill(hosts.front().pid);
    EXPECT_EQ(page.receive(), transportError(GetParam().lengthReadError));
}

// Only the exact word "Yes" chooses the standard streams.
TEST_F(PluginTest, TransportVariableChoosesStandardStreamsOnlyForTheExactWord) {
    const struct {
        std::optional<std::string> value;
        std::vector<std::string> hostArguments;
    } rows[] = {
        {std::nullopt, {"/np"}}, {"Yes", {}}, {"yes", {"/np"}}, {"YES", {"/np"}}, {"Yes ", {"/np"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value.value_or("<unset>"));
        std::map<std::string, std::string> environment;
        if (row.value) environment["TARN_USE_STDIO_COMMUNICATION"] = *row.value;
        PluginClient& page = sitedClient(environment);
        EXPECT_EQ(page.call(versionRequest), versionAnswer());
        EXPECT_EQ(onlyHost().arguments, row.hostArguments);
        page.finish();
        EXPECT_TRUE(eventually([&] { return install.hostProcesses().empty(); }));
    }
}

// Another process serves the host's input pipe name: the plug-in never sends it a request,
// the host started for named pipes cannot make its pipes, and the request goes to a host on
// standard streams.
TEST_F(PluginTest, NamedPipesServedByAnotherProcessFallBackToStandardStreams) {
    HostProcess::Options options;
    options.executable = WinePrefix::wineProgram();
    options.arguments = {windowsbuild::testProgram("stalling-host"), "squat"};
    options.environment = prefix().environment();
    HostProcess squatter(options);
    PluginClient& page = sitedClient();
    EXPECT_EQ(page.call(versionRequest), versionAnswer());
    EXPECT_EQ(onlyHost().arguments, std::vector<std::string>{});
    squatter.closeInput();
    EXPECT_EQ(squatter.waitExit(), 0) << "the squatter kept its pipe to the end";
}

TEST_F(PluginTest, ByProgIdTheMethodHasDispid1AndVtableSlot7) {
    PluginClient& page = client();
    ASSERT_EQ(page.create("progid"), 0);
    const jsonxx::Object description = page.object(op("describe"));
    EXPECT_EQ(description.get<jsonxx::Number>("hr"), 0);
    EXPECT_EQ(description.get<jsonxx::Number>("dispid"), 1);
    EXPECT_EQ(description.get<jsonxx::Number>("slot"), 7);
    EXPECT_EQ(page.site(allowedUrl), 0);
    EXPECT_EQ(page.call(versionRequest), versionAnswer());
}

// Without a browser that names an allowed location, every request is refused.
TEST_F(PluginTest, SitesWithoutAnAllowedBrowserAreRefused) {
    const long failed = hresult(0x80004005);  // E_FAIL
    const struct {
        const char* name;
        const char* site;  // the site command; none: no SetSite at all
        long result;
    } rows[] = {
        {"never sited", nullptr, 0},
        {"null site", R"({"op": "site"})", failed},
        {"site without a browser", R"({"op": "site", "no_browser": true})", 0},
        {"browser without a location", R"({"op": "site", "no_location": true})", 0},
        {"refused location", R"({"op": "site", "url": "https://evil.test/.example.com/"})", 0},
        {"location with user information", R"({"op": "site", "url": "https://u@www.example.com/"})",
         0},
        {"allowed text with a different case",
         R"({"op": "site", "url": "https://WWW.EXAMPLE.COM/"})", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PluginClient& page = client();
        ASSERT_EQ(page.create(), 0);
        if (row.site != nullptr) {
            jsonxx::Object command;
            ASSERT_TRUE(command.parse(row.site));
            EXPECT_EQ(page.hresult(command), row.result);
        }
        EXPECT_EQ(page.call(versionRequest), siteNotAllowed);
        EXPECT_TRUE(install.hostProcesses().empty());
    }
}

// A null site keeps the browser taken before: requests are still tested against its location.
TEST_F(PluginTest, NullSiteKeepsTheBrowserTakenBefore) {
    PluginClient& page = sitedClient();
    EXPECT_EQ(page.hresult(op("site")), hresult(0x80004005));
    EXPECT_EQ(page.call(versionRequest), versionAnswer());
}

TEST_F(PluginTest, ObjectsOnTwoApartmentThreadsShareOneHost) {
    PluginClient& page = client();
    jsonxx::Object command = op("threads");
    command << "count" << 2 << "calls" << 3 << "url" << allowedUrl << "request" << versionRequest;
    const jsonxx::Object answer = page.object(command);
    const jsonxx::Array& answers = answer.get<jsonxx::Array>("answers");
    ASSERT_EQ(answers.size(), 6u);
    for (std::size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers.get<jsonxx::String>(i), versionAnswer()) << i;
    EXPECT_EQ(onlyHost().arguments, std::vector<std::string>{"/np"});
}

TEST_F(PluginTest, SignRequestIsSignedByTheHostAndVerifiedByXmlsec1) {
    CertificateSpec spec;
    spec.label = "plugin-signer";
    spec.commonName = "Pat Plugin";
    spec.emailAltNames = {"pat.plugin@example.com"};
    spec.abn = "51824753556";
    store().add(spec);
    const jsonxx::Object details =
        userDetails("Pat Plugin", "pat.plugin@example.com", "51824753556", {hexText(defaultAki())});
    PluginClient& page = sitedClient();
    const std::string answer =
        page.call(signrequests::sign(details, {testdocuments::rich}, "RSA_SHA256").json());
    jsonxx::Object response;
    ASSERT_TRUE(response.parse(answer)) << answer;
    ASSERT_EQ(responsefields::text(response, "result"), "ok") << answer;
    const std::vector<std::string> documents = signedDocuments(response);
    ASSERT_EQ(documents.size(), 1u);
    const std::string path = files.file("signed.xml");
    writeFile(path, documents[0]);
    for (int index : {1, 2}) {
        const auto outcome = xmlsecverify::verifySignature(path, store().caPemPath(), index);
        EXPECT_TRUE(outcome.verified) << "signature " << index << "\n" << outcome.output;
    }
}

// The page's text reaches the host in the ANSI code page, where the host finds the certificate
// names: a name with a character of the code page selects its certificate, one with a
// character outside it arrives with the code page's substitute and selects none.
TEST_F(PluginTest, PageTextReachesTheHostInTheAnsiCodePage) {
    CertificateSpec spec;
    spec.label = "accented-signer";
    spec.commonName = "Zo\u00eb Signer";
    spec.emailAltNames = {"zoe.signer@example.com"};
    store().add(spec);
    const struct {
        const char* name;
        const char* result;
        int errorCode;
    } rows[] = {
        {"Zo\u00eb Signer", "ok", 0},
        {"Zo\u6f22 Signer", "error", 102},
    };
    // US English: the ANSI code page is 1252, which has "\u00eb" and not "\u6f22".
    PluginClient& page = sitedClient({{"LC_ALL", "en_US.UTF-8"}});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const jsonxx::Object details =
            userDetails(row.name, "zoe.signer@example.com", "51824753556", {hexText(defaultAki())});
        const std::string answer =
            page.call(signrequests::sign(details, {testdocuments::small}).json());
        jsonxx::Object response;
        ASSERT_TRUE(response.parse(answer)) << answer;
        EXPECT_EQ(responsefields::text(response, "result"), row.result) << answer;
        EXPECT_EQ(responsefields::errorCode(response), row.errorCode) << answer;
    }
}

TEST_F(PluginTest, ModuleCanUnloadOnlyWithoutObjectsAndServerLocks) {
    PluginClient& page = client();
    ASSERT_EQ(page.create(), 0);
    const long canUnload = 0;  // S_OK
    const long mustStay = 1;   // S_FALSE
    EXPECT_EQ(page.hresult(op("canunload")), mustStay);
    EXPECT_EQ(page.hresult(op("release")), 0);
    EXPECT_EQ(page.hresult(op("canunload")), canUnload);
    jsonxx::Object lock = op("lockserver");
    lock << "lock" << true;
    EXPECT_EQ(page.hresult(lock), 0);
    EXPECT_EQ(page.hresult(op("canunload")), mustStay);
    jsonxx::Object unlock = op("lockserver");
    unlock << "lock" << false;
    EXPECT_EQ(page.hresult(unlock), 0);
    EXPECT_EQ(page.hresult(op("canunload")), canUnload);
}

TEST_F(PluginTest, ClassObjectRefusesAggregationOtherClassesAndANullResult) {
    PluginClient& page = client();
    ASSERT_EQ(page.create(), 0);
    EXPECT_EQ(page.hresult(op("aggregate")), hresult(0x80040110));  // NOAGGREGATION
    const jsonxx::Object other = page.object(op("classobject"));
    EXPECT_EQ(other.get<jsonxx::Number>("hr"), hresult(0x80040111));  // NOTAVAILABLE
    EXPECT_TRUE(other.get<jsonxx::Boolean>("null"));
    EXPECT_EQ(other.get<jsonxx::Number>("nullpointer"), hresult(0x80004003));
}

}  // namespace
