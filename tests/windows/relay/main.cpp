// host-relay: stands between a test driver outside Windows and the signing host, as the
// host's parent. Copies this program's standard input to the host's input and the host's
// output to this program's standard output, one write for each read, so the driver's writes
// reach the host in the same pieces; when this input ends, the host's input is closed.
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "byte_copy.hpp"
#include "child_host.hpp"
#include "host_pipes_client.hpp"

namespace {

using namespace tarn::wintest;

constexpr int kUsageStatus = 2;
constexpr int kDefaultTimeoutMs = 20000;

int usage() {
    std::cerr << "usage:\n"
                 "  host-relay stdio PROGRAM [ARGUMENT...]\n"
                 "      starts PROGRAM with anonymous pipes as its standard input and output;\n"
                 "      exits with its status once its output has ended\n"
                 "  host-relay pipes [--security FILE] [--timeout MS] [--output-delay MS]\n"
                 "      opens the host's named pipes as its parent; writes the input pipe's\n"
                 "      security descriptor (label and access list) and this user's SID, a line\n"
                 "      each, into FILE; starts reading the output pipe MS after opening it;\n"
                 "      exits 0 once the output pipe has ended\n"
                 "  host-relay hold-input\n"
                 "      opens only the host's input pipe, as a parent that stops half way, and\n"
                 "      holds it until this program's standard input ends\n";
    return kUsageStatus;
}

// Copies this input into the host's input on a thread of its own, which owns that handle and
// closes it when this input ends; copies the host's output to this output until it ends, then
// closes it (a host still writing then fails, as it does when its parent stops reading).
void relay(KernelHandle hostInput, KernelHandle hostOutput, int outputDelayMs = 0) {
    std::thread requests([input = std::move(hostInput)]() mutable {
        copyBytes(GetStdHandle(STD_INPUT_HANDLE), input.get());
        input.reset();
    });
    // Nothing waits for this input to end: the host may end first.
    requests.detach();
    Sleep(static_cast<DWORD>(outputDelayMs));
    copyBytes(hostOutput.get(), GetStdHandle(STD_OUTPUT_HANDLE));
}

int relayStandardStreams(const std::vector<std::string>& args) {
    if (args.empty()) return usage();
    ChildHost child =
        startChildHost(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
    relay(std::move(child.input), std::move(child.output));
    return static_cast<int>(waitForExit(child));
}

int relayNamedPipes(const std::vector<std::string>& args) {
    std::string securityFile;
    int timeoutMs = kDefaultTimeoutMs;
    int outputDelayMs = 0;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return usage();
        if (args[i] == "--security") {
            securityFile = args[i + 1];
        } else if (args[i] == "--timeout") {
            timeoutMs = std::stoi(args[i + 1]);
        } else if (args[i] == "--output-delay") {
            outputDelayMs = std::stoi(args[i + 1]);
        } else {
            return usage();
        }
    }
    HostPipesClient pipes = openHostPipes(timeoutMs);
    if (!securityFile.empty()) {
        std::ofstream(securityFile, std::ios::binary) << pipeSecurityText(pipes.input.get()) << '\n'
                                                      << currentUserSidText() << '\n';
    }
    relay(std::move(pipes.input), std::move(pipes.output), outputDelayMs);
    return EXIT_SUCCESS;
}

int holdInputPipe() {
    const KernelHandle input = openHostInputPipe(kDefaultTimeoutMs);
    std::cout << "input pipe open" << std::endl;
    char ignored[256];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), ignored, sizeof ignored, &got, nullptr) &&
           got > 0) {
    }
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.empty()) return usage();
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        if (args[0] == "stdio") return relayStandardStreams(rest);
        if (args[0] == "pipes") return relayNamedPipes(rest);
        if (args[0] == "hold-input" && rest.empty()) return holdInputPipe();
        return usage();
    } catch (const std::exception& error) {
        std::cerr << "host-relay: " << error.what() << '\n';
        return 3;
    }
}
