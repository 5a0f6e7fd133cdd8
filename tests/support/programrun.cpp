/*
 * Spawns a program with its three standard streams on pipes and writes the whole input at once,
 * then closes it. It then polls standard output and error together until both reach their end or
 * the deadline passes. At the deadline it kills the child with SIGKILL, and in every case it reaps
 * the child for its status. ProgramVectors turns strings into the null-terminated argv and envp
 * arrays that posix_spawn takes.
 */
#include "programrun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

ProgramVectors::ProgramVectors(const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& environment)
    : argumentTexts{program} {
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    // Pointers are taken only after argumentTexts is complete, since a later insert could
    // reallocate and move the strings.
    for (auto& text : argumentTexts) argumentPointers.push_back(text.data());
    argumentPointers.push_back(nullptr);
    // Entries come out in the map's key order, each as "NAME=value".
    for (const auto& [name, value] : environment) environmentTexts.push_back(name + "=" + value);
    for (auto& text : environmentTexts) environmentPointers.push_back(text.data());
    environmentPointers.push_back(nullptr);
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment,
                      const std::string& input, int timeoutMs) {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    const ProgramVectors vectors(program, arguments, environment);
    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, vectors.argv(), vectors.envp());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        throw std::runtime_error("cannot start " + program);
    }
    // This ignores SIGPIPE for the whole test process.
    signal(SIGPIPE, SIG_IGN);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
        // The program may not read its input at all.
    }
    // Closing our end gives the child end of input.
    close(in[1]);

    ProgramRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // The deadline is checked before each poll. On expiry the child is killed, and the ends
        // still open are closed below.
        if (left <= 0) {
            kill(child, SIGKILL);
            break;
        }
        const int ready = poll(fds, 2, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        // A poll that timed out loops back to the deadline check.
        if (ready <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR count too, so a closed pipe is read, returns 0 and is retired. A
            // descriptor of -1 is skipped both here and by poll.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    int raw = 0;
    // The wait blocks until the child ends, which after SIGKILL is at once.
    waitpid(child, &raw, 0);
    // Same encoding as the host process: exit code as is, a signal negated, so SIGKILL gives -9.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    return run;
}
