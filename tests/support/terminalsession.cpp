/*
 * Runs a program on a pseudo-terminal so a test can read what it prints and type to it. The
 * constructor opens the terminal pair, spawns the program in a new session on the slave side and
 * keeps only the master. Everything the program writes is appended to output by readSome, which
 * waitFor and waitExit call in loops against a deadline. Once waitExit sets status, the child has
 * been reaped, so the destructor kills and reaps only a child not yet seen to end.
 */
#include "terminalsession.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "programrun.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left before the deadline, never negative: a passed deadline gives 0, which callers
// treat as time up.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

TerminalSession::TerminalSession(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::map<std::string, std::string>& environment) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error("openpty failed");
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    char slaveName[256];
    // The child opens the slave by this name instead of inheriting the descriptor.
    if (::ttyname_r(slave, slaveName, sizeof slaveName) != 0) {
        throw std::runtime_error("no name for the terminal");
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened by the leader of a new session, the terminal becomes its controlling terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, slaveName, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    // Closes every descriptor from 3 up in the child, the inherited slave among them.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    const ProgramVectors vectors(program, arguments, environment);
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, &attributes,
                                      vectors.argv(), vectors.envp());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(slave);
    if (spawned != 0) {
        ::close(master);
        throw std::runtime_error("cannot start " + program);
    }
}

TerminalSession::~TerminalSession() {
    // A status means waitExit has already reaped the child. Otherwise the child is killed and
    // waited for, retrying when a signal interrupts waitpid, so no zombie is left.
    if (!status) {
        ::kill(child, SIGKILL);
        int raw = 0;
        while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(master);
}

bool TerminalSession::readSome(int timeoutMs) {
    pollfd entry{master, POLLIN, 0};
    const int ready = ::poll(&entry, 1, timeoutMs);
    // A timeout (0) or a poll error counts as still open: there is just nothing to read yet.
    if (ready <= 0) return true;
    char buffer[4096];
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got > 0) {
        output.append(buffer, static_cast<std::size_t>(got));
        return true;
    }
    // EIO: no process has the terminal open any more.
    return got < 0 && errno == EINTR;
}

bool TerminalSession::waitFor(const std::string& text, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Searches all output since the start, so text shown before this call also counts.
    while (output.find(text) == std::string::npos) {
        const int left = millisecondsUntil(deadline);
        // Time up or a closed terminal ends the wait; the last find still covers text that arrived
        // in the final read.
        if (left == 0 || !readSome(left)) return output.find(text) != std::string::npos;
    }
    return true;
}

void TerminalSession::type(const std::string& keys) {
    // A single write; a partial write throws instead of sending the rest.
    if (::write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        throw std::runtime_error("typing on the terminal failed");
    }
}

std::optional<int> TerminalSession::waitExit(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!status) {
        int raw = 0;
        // WNOHANG checks without blocking, so the terminal keeps being read meanwhile; a program
        // whose writes fill the terminal's buffer blocks until they are read.
        const pid_t ended = ::waitpid(child, &raw, WNOHANG);
        if (ended == child) {
            // A normal exit with code 3 gives 3; death by SIGKILL gives -9.
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
            break;
        }
        const int left = millisecondsUntil(deadline);
        if (left == 0) break;
        // Reads in slices of at most 50 ms, so an ended program is noticed within about that time.
        if (!readSome(left < 50 ? left : 50)) {
            // The terminal is closed; the program ends by itself.
            ::usleep(10000);
        }
    }
    // What the program showed last is still to be read.
    for (pollfd entry{master, POLLIN, 0}; status && ::poll(&entry, 1, 0) > 0;) {
        // readSome returns false once the closed terminal fails to read, which ends the drain even
        // while poll keeps reporting the hangup.
        if (!readSome(0)) break;
    }
    return status;
}
