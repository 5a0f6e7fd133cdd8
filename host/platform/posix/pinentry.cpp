/*
 * Runs the pinentry program for one PIN question over an Assuan connection and maps its replies to
 * an Outcome. fromEnvironment() reads the program, timeout, controlling terminal and display once.
 * ask() then starts the program with a deadline of the timeout plus closing time, waits for its
 * greeting, and sends the terminal options, timeout and texts. Last it sends GETPIN, which writes
 * the PIN straight into the SecureBuffer. Every return without an entered PIN leaves that buffer
 * empty.
 */
#include "pinentry.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "assuanconnection.h"
#include "platform/posix/filedescriptor.h"
#include "securebuffer.h"
#include "systeminfo.h"

namespace {

const char kProgramVariable[] = "TARN_PINENTRY";
const char kTimeoutVariable[] = "TARN_PINENTRY_TIMEOUT";
const char kDefaultProgram[] = "pinentry";
// What a dialog program is given beyond its own timeout to close the dialog and answer.
constexpr auto closingTime = std::chrono::seconds(5);

// Error codes of GnuPG's error values (their low 16 bits).
constexpr unsigned long gpgErrorCodeMask = 0xffff;
constexpr unsigned long gpgTimeout = 62;
constexpr unsigned long gpgCanceled = 99;
constexpr unsigned long gpgFullyCanceled = 198;

// Unset and empty both give an empty string, which callers treat as not set.
std::string nonEmptyVariable(const char* name) {
    const auto value = systeminfo::environmentVariable(name);
    return value ? *value : std::string();
}

int timeoutFromEnvironment() {
    const std::string text = nonEmptyVariable(kTimeoutVariable);
    char* end = nullptr;
    const long seconds = std::strtol(text.c_str(), &end, 10);
    // Example: "30" gives 30, while "", "30s", "0" and "120" each give the default of 60.
    if (text.empty() || *end != '\0' || seconds < 1 || seconds > Pinentry::maxTimeoutSeconds) {
        return Pinentry::defaultTimeoutSeconds;
    }
    return static_cast<int>(seconds);
}

// The name of the controlling terminal, or "" when the process has none.
std::string controllingTerminal() {
    // Opening /dev/tty fails when the process has no controlling terminal, which is how that case
    // is told apart; O_NOCTTY keeps the open from making it one.
    const FileDescriptor terminal(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!terminal.isOpen()) return std::string();
    char name[256];
    if (::ttyname_r(terminal.get(), name, sizeof name) == 0) return name;
    // The terminal is there but its name cannot be read, so the generic path names it instead.
    return "/dev/tty";
}

// An error text of pinentry without the " <Source>" it ends in.
std::string errorText(const std::string& text) {
    // Example: "Operation cancelled <Pinentry>" becomes "Operation cancelled"; a text that does
    // not end in '>' is kept whole.
    const std::size_t source = text.rfind(" <");
    if (source != std::string::npos && !text.empty() && text.back() == '>') {
        return text.substr(0, source);
    }
    return text;
}

Pinentry::Answer answer(Pinentry::Outcome outcome, std::string detail = std::string()) {
    return Pinentry::Answer{outcome, std::move(detail)};
}

// The answer for a reply that ended the conversation early.
Pinentry::Answer broken(const AssuanConnection::Reply& reply) {
    if (reply.kind == AssuanConnection::Reply::Kind::timedOut) {
        return answer(Pinentry::Outcome::timedOut);
    }
    return answer(Pinentry::Outcome::failed, "the program ended without an answer");
}

// An error reply is still part of the conversation; any other kind means it broke off.
bool fine(const AssuanConnection::Reply& reply) {
    return reply.kind == AssuanConnection::Reply::Kind::ok ||
           reply.kind == AssuanConnection::Reply::Kind::error;
}

}  // namespace

Pinentry Pinentry::fromEnvironment() {
    std::string program = nonEmptyVariable(kProgramVariable);
    if (program.empty()) program = kDefaultProgram;
    const bool display =
        !nonEmptyVariable("DISPLAY").empty() || !nonEmptyVariable("WAYLAND_DISPLAY").empty();
    return Pinentry(std::move(program), timeoutFromEnvironment(), controllingTerminal(), display);
}

Pinentry::Pinentry(std::string program, int timeoutSeconds, std::string terminal, bool display)
    : program_(std::move(program)),
      timeoutSeconds_(timeoutSeconds),
      terminal_(std::move(terminal)),
      display_(display) {}

Pinentry::Answer Pinentry::ask(const Question& question, SecureBuffer& pin) const {
    pin.clear();
    // Without either, every dialog program fails, and some of them report that as a cancel.
    if (terminal_.empty() && !display_) return answer(Outcome::noDisplay);

    // Example: with the default of 60 seconds, the connection gives up 65 seconds from now, after
    // the program's own timeout and its closing time.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds_) + closingTime;
    std::unique_ptr<AssuanConnection> connection;
    try {
        connection = std::make_unique<AssuanConnection>(program_, deadline);
    } catch (const std::system_error& e) {
        return answer(Outcome::notStarted, e.code().message());
    }
    using Kind = AssuanConnection::Reply::Kind;
    const AssuanConnection::Reply greeting = connection->greeting();
    if (greeting.kind != Kind::ok) {
        // An error greeting means the program runs but cannot ask, and its text becomes the
        // detail; any other kind ended the conversation.
        return greeting.kind == Kind::error ? answer(Outcome::failed, errorText(greeting.text))
                                            : broken(greeting);
    }

    std::vector<std::string> commands;
    // Terminal options are sent only when there is a terminal, and the terminal type only when
    // TERM is set.
    if (!terminal_.empty()) {
        commands.push_back("OPTION ttyname=" + terminal_);
        const std::string type = nonEmptyVariable("TERM");
        if (!type.empty()) commands.push_back("OPTION ttytype=" + type);
    }
    commands.push_back("SETTIMEOUT " + std::to_string(timeoutSeconds_));
    commands.push_back("SETTITLE " + AssuanConnection::escape(question.title));
    commands.push_back("SETDESC " + AssuanConnection::escape(question.description));
    commands.push_back("SETPROMPT " + AssuanConnection::escape(question.prompt));
    if (!question.error.empty()) {
        commands.push_back("SETERROR " + AssuanConnection::escape(question.error));
    }
    // A program that does not know one of these settings still asks; only a conversation
    // that breaks off ends here.
    for (const std::string& command : commands) {
        const AssuanConnection::Reply reply = connection->transact(command);
        if (!fine(reply)) return broken(reply);
    }

    const AssuanConnection::Reply reply = connection->transact("GETPIN", &pin);
    if (reply.kind == Kind::ok) return answer(Outcome::entered);
    // Whatever the failed GETPIN left in the buffer is wiped.
    pin.clear();
    if (reply.kind != Kind::error) return broken(reply);
    // The source bits above the mask are ignored, so a cancel or timeout is recognised whichever
    // component reported it.
    switch (reply.code & gpgErrorCodeMask) {
        case gpgCanceled:
        case gpgFullyCanceled:
            return answer(Outcome::cancelled);
        case gpgTimeout:
            return answer(Outcome::timedOut);
        default:
            return answer(Outcome::failed, errorText(reply.text));
    }
}
