/*
 * Starts the native host with posix_spawn and wraps its process id in a ChildProcess. That object
 * reaps the host without waiting when it is checked after the host has ended; on terminate it
 * kills the host and waits for it. The child's first three descriptors are each bound to a given
 * descriptor or to /dev/null, and every higher descriptor is closed in the child.
 */
#include "spawnhost.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/spawnsettings.h"
#include "technicalexception.h"

extern char** environ;

namespace {

constexpr const char* launchFailure = "Error launching native signing process";

class ChildProcess : public NativeProcess {
public:
    explicit ChildProcess(pid_t pid) : pid(pid) {}
    ~ChildProcess() override {
        // The host outlives this object; reap it only when it has already ended.
        if (!reaped) isRunning();
    }

    bool isRunning() override {
        if (reaped) return false;
        int status = 0;
        pid_t result;
        do {
            result = ::waitpid(pid, &status, WNOHANG);
        } while (result < 0 && errno == EINTR);
        // waitpid with WNOHANG returns 0 while the child runs. Its process id once it has ended,
        // or -1 (for instance when it was reaped elsewhere), ends the running state for good.
        if (result == 0) return true;
        // Ended (or already reaped by someone else: then it is gone as well).
        reaped = true;
        return false;
    }

    void terminate() override {
        if (reaped) return;
        ::kill(pid, SIGKILL);
        int status = 0;
        // Blocks until the killed child is reaped, so it leaves no zombie; an interrupted wait is
        // retried.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        reaped = true;
    }

    long processId() const override { return static_cast<long>(pid); }

private:
    pid_t pid;
    bool reaped = false;
};

bool bindStream(posix_spawn_file_actions_t& actions, int source, int target) {
    if (source < 0) {
        const int mode = target == STDIN_FILENO ? O_RDONLY : O_WRONLY;
        return posix_spawn_file_actions_addopen(&actions, target, "/dev/null", mode, 0) == 0;
    }
    return posix_spawn_file_actions_adddup2(&actions, source, target) == 0;
}

}  // namespace

std::shared_ptr<NativeProcess> spawnHost(const std::string& path,
                                         const std::vector<std::string>& arguments, int input,
                                         int output, int error) {
    SpawnSettings settings;
    // The dup2 actions run in the child before closefrom, so a source descriptor above 2 is copied
    // onto its standard stream before it is closed.
    if (!bindStream(settings.actions, input, STDIN_FILENO) ||
        !bindStream(settings.actions, output, STDOUT_FILENO) ||
        !bindStream(settings.actions, error, STDERR_FILENO) ||
        posix_spawn_file_actions_addclosefrom_np(&settings.actions, STDERR_FILENO + 1) != 0) {
        throw TechnicalException(launchFailure);
    }

    // The path is one argument, whatever blanks it holds.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn reports failure through its return value. The child gets argv with the path as
    // its first entry, and this process's environment.
    if (posix_spawn(&pid, path.c_str(), &settings.actions, &settings.attributes, argv.data(),
                    environ) != 0) {
        throw TechnicalException(launchFailure);
    }
    return std::make_shared<ChildProcess>(pid);
}

std::shared_ptr<NativeProcess> startNativeProcess(const std::string& path,
                                                  const std::vector<std::string>& arguments) {
    // All three standard streams of the host go to /dev/null.
    return spawnHost(path, arguments, -1, -1, -1);
}
