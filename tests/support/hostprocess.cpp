/*
 * Starts the host binary with posix_spawn and keeps our ends of two pipes, one on its standard
 * input and one on its standard output. Frames go out through sendRaw and come back through
 * framestream. waitExit and kill reap the child, and the status they store answers every later
 * call. The destructor closes input first so the child sees end of input. It checks once whether
 * the child has exited and kills it if not, and closes output last.
 */
#include "hostprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "programrun.h"

namespace {

using Clock = std::chrono::steady_clock;
using framestream::remainingMs;

}  // namespace

// Only HOME, PATH and the three sanitizer option variables reach the child; any other variable of
// the test's environment is left out.
std::map<std::string, std::string> hostEnvironment(const std::string& home) {
    std::map<std::string, std::string> environment;
    environment["HOME"] = home;
    if (const char* path = std::getenv("PATH")) environment["PATH"] = path;
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) environment[name] = value;
    }
    return environment;
}

HostProcess::HostProcess(const Options& options) {
    int toChild[2];
    int fromChild[2];
    // O_CLOEXEC keeps the spare pipe ends out of the child; the dup2 copies on descriptors 0, 1
    // and 2 do not carry the flag.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    if (options.standardErrorOnOutput) {
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDERR_FILENO);
    }

    const std::string executable =
        options.executable.empty() ? TARN_SIGNING_PATH : options.executable;
    const ProgramVectors vectors(executable, options.arguments, options.environment);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.newSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const int result = posix_spawn(&child, executable.c_str(), &actions, &attributes,
                                   vectors.argv(), vectors.envp());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent drops its copies of the child's ends, so a read sees end of output once the child
    // closes its standard output. The child also sees end of input when closeInput runs.
    close(toChild[0]);
    close(fromChild[1]);
    input = toChild[1];
    output = fromChild[0];
    // The constructor throws here, so the destructor never runs and both remaining ends are closed
    // first.
    if (result != 0) {
        close(input);
        close(output);
        throw std::runtime_error("posix_spawn failed for " + executable);
    }
}

HostProcess::~HostProcess() {
    if (input >= 0) close(input);
    if (!status) {
        if (!waitExit(0)) {
            kill();
        }
    }
    if (output >= 0) close(output);
}

bool HostProcess::sendRaw(const std::string& bytes) {
    // A child that has gone away must fail the write, not end the test with SIGPIPE.
    static const bool ignoringSigpipe = [] {
        signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)ignoringSigpipe;
    std::size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t put = write(input, bytes.data() + total, bytes.size() - total);
        // A short write continues from total. A zero return or an error other than EINTR (EPIPE
        // when the child closed its input) gives false.
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        total += static_cast<std::size_t>(put);
    }
    return true;
}

std::optional<std::string> HostProcess::receiveFrame(int timeoutMs) {
    return framestream::readFrame(output, timeoutMs);
}

std::string HostProcess::readAllOutput(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string all;
    char buffer[4096];
    for (;;) {
        pollfd fd{output, POLLIN, 0};
        // Every poll waits only for what is left of one shared deadline, so the whole read is
        // bounded by timeoutMs. A timeout returns what was gathered so far.
        const int ready = poll(&fd, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t got = read(output, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        all.append(buffer, static_cast<std::size_t>(got));
    }
    return all;
}

void HostProcess::closeInput() {
    if (input >= 0) close(input);
    input = -1;
}

void HostProcess::closeOutput() {
    if (output >= 0) close(output);
    output = -1;
}

std::optional<int> HostProcess::waitExit(int timeoutMs) {
    // A reaped child cannot be waited for again, so the stored status answers.
    if (status) return status;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int raw = 0;
        const pid_t done = waitpid(child, &raw, WNOHANG);
        if (done == child) {
            // An exit code is kept as it is, and a signal death is stored negated: SIGKILL gives
            // -9.
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
            return status;
        }
        if (done < 0 && errno != EINTR) return std::nullopt;
        // A timeout of 0 makes exactly one WNOHANG check; otherwise the check repeats every 5 ms.
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void HostProcess::kill() {
    // Does nothing for a child that was already reaped or never started.
    if (status || child <= 0) return;
    ::kill(child, SIGKILL);
    int raw = 0;
    // A blocking wait reaps the killed child, so no zombie remains.
    waitpid(child, &raw, 0);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
}

std::optional<std::string> HostProcess::request(const std::string& body, int timeoutMs) {
    // When the request cannot be written, nothing is read.
    if (!sendFrame(body)) return std::nullopt;
    return receiveFrame(timeoutMs);
}
