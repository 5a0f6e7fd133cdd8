// plugin-bench: processMessage round trips through the registered plug-in DLL to the real host,
// as a page makes them: the first call of a fresh process, which starts the host, then calls to
// the running host. Prints one line per figure. Run it with scripts/bench-plugin-windows.
//   plugin-bench [CALLS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugin_object.hpp"

namespace {

using namespace tarn::wintest;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    int status = 0;
    {
        PluginObject object(PluginObject::CreatedBy::progId);
        if (FAILED(object.result()) ||
            FAILED(object.setSite(PluginObject::Site::browserAt, L"https://www.example.com/"))) {
            std::fprintf(stderr, "plugin-bench: the plug-in is not registered\n");
            return 1;
        }
        const std::wstring request = L"{\"type\":\"version\"}";
        const auto first = Clock::now();
        const PluginObject::Answer answer =
            object.call(request, PluginObject::CallThrough::dispatch);
        const double firstMs = millisecondsSince(first);
        if (FAILED(answer.result) ||
            answer.text.find(L"\"result\": \"ok\"") == std::wstring::npos) {
            std::fprintf(stderr, "plugin-bench: no answer from the host\n");
            status = 1;
        } else {
            std::vector<double> times;
            for (int i = 0; i < calls; ++i) {
                const auto start = Clock::now();
                object.call(request, PluginObject::CallThrough::dispatch);
                times.push_back(millisecondsSince(start));
            }
            std::sort(times.begin(), times.end());
            double total = 0;
            for (double t : times) total += t;
            std::printf("first call, with the host's start: %.1f ms\n", firstMs);
            std::printf(
                "round trip to the running host (%d calls): median %.2f ms, mean %.2f ms, "
                "90th percentile %.2f ms\n",
                calls, times[times.size() / 2], total / calls, times[times.size() * 9 / 10]);
        }
    }
    CoUninitialize();
    return status;
}
