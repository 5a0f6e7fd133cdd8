// The allow-list on a 1 MiB page address, on a thread with a 64 KiB stack: time per test and
// the most stack the test used (the stack is painted before the run and the untouched part
// counted after it).
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "allowedsites.h"

namespace {

constexpr std::size_t stackSize = 64 * 1024;
constexpr unsigned char paint = 0xa5;

// Runs work on a thread whose stack is a painted buffer; returns the bytes of stack it used.
std::size_t runOnSmallStack(const std::function<void()>& work) {
    std::vector<unsigned char> stack(stackSize, paint);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, stack.data(), stack.size());
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    if (pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)) != 0)
        throw std::runtime_error("pthread_create failed");
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
    // The stack grows downwards: the painted bytes left at the low end were never touched.
    const auto untouched = static_cast<std::size_t>(
        std::find_if(stack.begin(), stack.end(), [](unsigned char b) { return b != paint; }) -
        stack.begin());
    return stack.size() - untouched;
}

void allowList(benchmark::State& state, const char* pattern, std::u16string url, bool allowed) {
    const AllowedSites sites =
        AllowedSites::fromText(std::string(R"({"allowed_sites": [")") + pattern + "\"]}");
    std::size_t stackUsed = 0;
    for (auto _ : state) {
        bool result = !allowed;
        stackUsed =
            std::max(stackUsed, runOnSmallStack([&] { result = sites.isSiteAllowed(url); }));
        if (result != allowed) state.SkipWithError("unexpected result");
    }
    state.counters["stack_bytes"] = static_cast<double>(stackUsed);
    state.counters["url_bytes"] = static_cast<double>(url.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * url.size()));
}

const std::u16string mebibyte(1 << 20, u'a');

}  // namespace

BENCHMARK_CAPTURE(allowList, subdomainsLongPath, "https://*.example.com/*",
                  u"https://www.example.com/" + mebibyte, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(allowList, threeStarsLongPath, "https://*.*.*.example.com/*",
                  u"https://a.b.c.example.com/" + mebibyte, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(allowList, threeStarsLongHostRefused, "https://*.*.*.example.com/*",
                  u"https://" + mebibyte + u".example.org/", false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(allowList, starPlusLongHostRefused, "https://*+.example.com/*",
                  u"https://" + mebibyte + u".example.com/", false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(allowList, manyStarsInPath, "https://example.com/*a*a*a*a*a*a*a*b",
                  u"https://example.com/" + mebibyte, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
