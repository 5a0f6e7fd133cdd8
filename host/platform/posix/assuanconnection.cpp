/*
 * Runs a program on one end of a socket pair and speaks the Assuan line protocol with it over the
 * other end. transact sends a line with send and collects the answer with readReply, which takes
 * whole lines from the secure input buffer through nextLine. Every wait goes through fdwait
 * against the one deadline. A missed deadline sets timedOut, which decides the kind of a failed
 * reply and whether endProgram gives the child time to leave before it is signalled.
 */
#include "assuanconnection.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "fdwait.h"
#include "platform/posix/spawnsettings.h"

extern char** environ;

namespace {

// Assuan lines are at most 1000 bytes; the input holds several.
constexpr std::size_t inputCapacity = 4096;
// How long a program that was asked to leave may take before it is terminated, and how long a
// terminated one may take before it is killed.
constexpr auto leaveTime = std::chrono::milliseconds(1000);

// True for the word alone or followed by a space: "OK" and "OK ready" match "OK", but "OKAY" does
// not.
bool startsWith(const char* line, std::size_t length, const char* word) {
    const std::size_t wordLength = std::strlen(word);
    return length >= wordLength && std::memcmp(line, word, wordLength) == 0 &&
           (length == wordLength || line[wordLength] == ' ');
}

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

// Appends the percent-decoded text to data; false when it does not fit.
bool appendDecoded(const char* text, std::size_t length, SecureBuffer& data) {
    // A '%' followed by two hex digits becomes one byte ("%0A" gives 10) and the digits are
    // skipped. A '%' within the last two characters, or before anything else, is copied as it is.
    for (std::size_t i = 0; i < length; ++i) {
        char byte = text[i];
        if (byte == '%' && i + 2 < length) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                byte = static_cast<char>(high * 16 + low);
                i += 2;
            }
        }
        if (!data.append(byte)) return false;
    }
    return true;
}

// Waits for the child to end, at most until the time; true when it ended (and was reaped).
bool reapBefore(pid_t child, std::chrono::steady_clock::time_point until) {
    // Polls without blocking every 5 ms. Any error other than EINTR also counts as ended, so the
    // caller never keeps waiting on a pid that waitpid cannot wait for.
    for (;;) {
        int status = 0;
        const pid_t result = ::waitpid(child, &status, WNOHANG);
        if (result == child || (result < 0 && errno != EINTR)) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

AssuanConnection::AssuanConnection(const std::string& program, Deadline deadline)
    : deadline(deadline), input(inputCapacity) {
    int ends[2];
    // Both ends are close-on-exec. The child still gets its end, because dup2 clears that flag on
    // the copies. childEnd is closed here when the constructor ends, so reads on our socket see
    // the end of the stream once the child exits.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::system_error(errno, std::generic_category());
    }
    socket.reset(ends[0]);
    FileDescriptor childEnd(ends[1]);

    SpawnSettings settings;
    posix_spawn_file_actions_adddup2(&settings.actions, childEnd.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&settings.actions, childEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&settings.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Closes everything above standard error in the child, including the original childEnd. It
    // must follow the dup2 actions, because the actions run in order.
    posix_spawn_file_actions_addclosefrom_np(&settings.actions, STDERR_FILENO + 1);

    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    const int failed = ::posix_spawnp(&child, program.c_str(), &settings.actions,
                                      &settings.attributes, argv.data(), environ);
    if (failed != 0) {
        child = -1;
        throw std::system_error(failed, std::generic_category());
    }
}

AssuanConnection::~AssuanConnection() {
    endProgram();
}

void AssuanConnection::endProgram() {
    if (child < 0) return;
    // After a timeout the program gets no BYE and no grace time: it goes straight to SIGTERM.
    if (!timedOut) {
        // The shutdown of our writing side gives the program the end of its input even when it
        // ignores BYE.
        send("BYE");
        ::shutdown(socket.get(), SHUT_WR);
    }
    // A program that exits within leaveTime (1000 ms) is reaped without a signal. Otherwise
    // SIGTERM gets another 1000 ms before SIGKILL.
    if (timedOut || !reapBefore(child, std::chrono::steady_clock::now() + leaveTime)) {
        // A dialog on a terminal restores the terminal when it is terminated; only one that
        // ignores that is killed.
        ::kill(child, SIGTERM);
        if (!reapBefore(child, std::chrono::steady_clock::now() + leaveTime)) {
            ::kill(child, SIGKILL);
            int status = 0;
            // Blocks until the killed child is reaped, so no zombie is left.
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    child = -1;
}

std::string AssuanConnection::escape(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '%':
                escaped += "%25";
                break;
            case '\r':
                escaped += "%0D";
                break;
            case '\n':
                escaped += "%0A";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

AssuanConnection::Reply AssuanConnection::transact(const std::string& command, SecureBuffer* data) {
    if (!send(command)) {
        Reply reply;
        reply.kind = timedOut ? Reply::Kind::timedOut : Reply::Kind::ended;
        return reply;
    }
    return readReply(data);
}

// Polls first and then sends with MSG_DONTWAIT, so a full socket gives EAGAIN instead of a wait
// past the deadline. MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
bool AssuanConnection::send(const std::string& line) {
    const std::string bytes = line + "\n";
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (!fdwait::waitUntil(socket.get(), POLLOUT, deadline)) {
            timedOut = true;
            return false;
        }
        const ssize_t written = ::send(socket.get(), bytes.data() + sent, bytes.size() - sent,
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

bool AssuanConnection::nextLine(std::size_t& length) {
    for (;;) {
        // A line stays at the front of input until readReply erases it. With "OK\nD x\n" waiting,
        // length is 2.
        const void* end = std::memchr(input.data(), '\n', input.size());
        if (end != nullptr) {
            length = static_cast<std::size_t>(static_cast<const char*>(end) - input.data());
            return true;
        }
        if (input.size() == input.capacity()) return false;  // not a line of this protocol
        if (!fdwait::waitUntil(socket.get(), POLLIN, deadline)) {
            timedOut = true;
            return false;
        }
        const std::size_t before = input.size();
        // Grows to capacity to give recv room, then shrinks to what arrived; an error counts as 0
        // bytes.
        input.resize(input.capacity());
        const ssize_t got =
            ::recv(socket.get(), input.data() + before, input.capacity() - before, MSG_DONTWAIT);
        input.resize(before + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got == 0) return false;
        if (got < 0 && errno != EINTR && errno != EAGAIN) return false;
    }
}

AssuanConnection::Reply AssuanConnection::readReply(SecureBuffer* data) {
    Reply reply;
    std::size_t length = 0;
    while (nextLine(length)) {
        const char* line = input.data();
        if (startsWith(line, length, "OK")) {
            reply.kind = Reply::Kind::ok;
        } else if (startsWith(line, length, "ERR")) {
            reply.kind = Reply::Kind::error;
            const std::string text(line, length);
            char* rest = nullptr;
            // strtoul skips the space after "ERR": "ERR 5 bad" gives code 5 and text "bad".
            reply.code = std::strtoul(text.c_str() + 3, &rest, 10);
            while (*rest == ' ') ++rest;
            reply.text = rest;
        } else if (startsWith(line, length, "D")) {
            // A decoded answer that overflows is cleared whole, so the caller never sees part of
            // it.
            if (data != nullptr && length > 2 && !appendDecoded(line + 2, length - 2, *data)) {
                data->clear();
                input.eraseFront(length + 1);
                reply.kind = Reply::Kind::error;
                reply.text = "the answer is too long";
                // The rest of this reply is read and dropped.
                readReply(nullptr);
                return reply;
            }
        } else if (startsWith(line, length, "INQUIRE")) {
            // The inquiry is declined with CAN and the loop reads on for the final reply. Its line
            // is already erased, so continue skips the erase below.
            input.eraseFront(length + 1);
            if (!send("CAN")) break;
            continue;
        }
        // Status ("S") and comment ("#") lines, and anything unknown, are passed over.
        input.eraseFront(length + 1);
        if (reply.kind == Reply::Kind::ok || reply.kind == Reply::Kind::error) return reply;
    }
    reply.kind = timedOut ? Reply::Kind::timedOut : Reply::Kind::ended;
    // The loop ends without OK or ERR when no further line can be had or an inquiry could not be
    // declined. A partial answer in data is then cleared.
    if (data != nullptr) data->clear();
    return reply;
}
