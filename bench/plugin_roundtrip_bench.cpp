// A "version" request through the plug-in core and the real host: the round trip to a
// running host over named pipes and over standard streams, and the first call that
// includes starting the host.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "allowedsites.h"
#include "ibrowsersite.h"
#include "nativeprocesslauncher.h"
#include "signingplugin.h"

namespace {

namespace fs = std::filesystem;

// The JSON sent on every call; call accepts only a reply that holds an ok result.
const std::u16string versionRequest = u"{\"type\":\"version\"}";

class FixedSite : public IBrowserSite {
public:
    std::optional<std::u16string> locationUrl() override { return u"https://bench.example.com/"; }
};

// A private runtime folder, home and allow-list for the benchmark's hosts.
class BenchFolder {
public:
    // mkdtemp replaces the XXXXXX in place, so pattern has to be a writable string. The runtime
    // folder, home and allow-list are all in place before the first Client is built, because
    // benchFolder() is called in Client's initialiser list.
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "tarn-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        fs::create_directory(folder / "home");
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        setenv("HOME", (folder / "home").c_str(), 1);
        std::ofstream(folder / AllowedSites::fileName)
            << R"({"allowed_sites": ["https://*.example.com/*"]})";
    }
    // The error_code overload keeps removal failures from throwing out of the destructor.
    ~BenchFolder() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string allowList() const { return (folder / AllowedSites::fileName).string(); }

private:
    fs::path folder;
};

// The function-local static makes the folder on first use, shares it between all benchmarks and
// removes it at program exit.
BenchFolder& benchFolder() {
    static BenchFolder instance;
    return instance;
}

struct Client {
    // sites and launcher are declared before plugin, so they are already built when plugin is
    // constructed from them; reordering the members would break that.
    explicit Client(NativeProcessLauncher::Transport transport)
        : sites(benchFolder().allowList()),
          launcher(TARN_SIGNING_PATH, transport),
          plugin(sites, launcher) {
        plugin.setSite(std::make_shared<FixedSite>());
    }
    // Stops the host so that no process outlives its benchmark.
    ~Client() { launcher.terminateNativeProcess(); }

    void call(benchmark::State& state) {
        const std::u16string response = plugin.processMessage(versionRequest);
        // A reply without an ok result marks the benchmark as failed instead of silently timing an
        // error path.
        if (response.find(u"\"result\": \"ok\"") == std::u16string::npos)
            state.SkipWithError("request failed");
        benchmark::DoNotOptimize(response);
    }

    AllowedSites sites;
    NativeProcessLauncher launcher;
    SigningPlugin plugin;
};

void roundTrip(benchmark::State& state, NativeProcessLauncher::Transport transport) {
    Client client(transport);
    // This first call is untimed and pays for starting the host, so the loop measures only round
    // trips to a host that is already running.
    client.call(state);  // starts the host
    for (auto _ : state) client.call(state);
}

void firstCall(benchmark::State& state, NativeProcessLauncher::Transport transport) {
    Client client(transport);
    for (auto _ : state) {
        // The host is stopped while timing is paused, so each timed call has to start a new host
        // before it can answer.
        state.PauseTiming();
        client.launcher.terminateNativeProcess();
        state.ResumeTiming();
        client.call(state);
    }
}

}  // namespace

BENCHMARK_CAPTURE(roundTrip, namedPipes, NativeProcessLauncher::Transport::namedPipes)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(roundTrip, standardStreams, NativeProcessLauncher::Transport::standardStreams)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(firstCall, namedPipes, NativeProcessLauncher::Transport::namedPipes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstCall, standardStreams, NativeProcessLauncher::Transport::standardStreams)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
