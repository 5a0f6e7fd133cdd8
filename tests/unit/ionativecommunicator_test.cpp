// The plug-in's standard-stream transport against scripted hosts: each way an exchange can
// fail gives the text that names what failed, and a host that stalls is given up at the
// answer's deadline.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "ionativecommunicator.h"
#include "technicalmessage.h"
#include "tempdir.h"

namespace {

using namespace std::chrono_literals;

// Waits until the process has closed its standard input (at most ten seconds).
void waitForClosedInput(long pid) {
    const std::string input = "/proc/" + std::to_string(pid) + "/fd/0";
    for (int i = 0; i < 1000 && access(input.c_str(), F_OK) == 0; ++i)
        std::this_thread::sleep_for(10ms);
}

TEST(IONativeCommunicator, FailuresNameWhatFailed) {
    const struct {
        const char* name;
        const char* script;  // the host
        std::size_t requestSize;
        bool read;  // whether the failure comes in reading the answer
        const char* error;
    } rows[] = {
        {"ends without answering", "head -c 5 >/dev/null", 1, true,
         "Error reading message length from standard output of native signing process"},
        {"half a length", "head -c 5 >/dev/null; printf '\\005\\000'", 1, true,
         "Error reading message length from standard output of native signing process"},
        {"half an answer", "head -c 5 >/dev/null; printf '\\012\\000\\000\\000abc'", 1, true,
         "Error reading message from standard output of native signing process"},
        {"stalls in the answer",
         "head -c 5 >/dev/null; printf '\\012\\000\\000\\000abc'; exec sleep 60", 1, true,
         "Timed out waiting for message from standard output of native signing process"},
        {"stalls before the answer", "exec sleep 60", 1, true,
         "Timed out waiting for message from standard output of native signing process"},
        {"takes no request", "exec 0<&-; exec sleep 60", 1, false,
         "Error writing message length to standard input of native signing process"},
        {"takes the length only", "head -c 4 >/dev/null; exec 0<&-; exec sleep 60", 1 << 20, false,
         "Error writing message to standard input of native signing process"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir folder("tarn-io");
        const std::string host = folder.file("host");
        writeFile(host, std::string("#!/bin/sh\n") + row.script + "\n");
        chmod(host.c_str(), 0700);
        IONativeCommunicator transport;
        transport.setAnswerTimeout(300ms);
        const auto process = transport.startHost(host);
        const std::string request(row.requestSize, 'r');
        if (!row.read) {
            if (row.requestSize == 1) waitForClosedInput(process->processId());
            EXPECT_EQ(technicalMessage([&] { transport.sendMessage(request); }), row.error);
        } else {
            transport.sendMessage(request);
            EXPECT_EQ(technicalMessage([&] { transport.readMessage(); }), row.error);
        }
        process->terminate();
    }
}

}  // namespace
