#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// A program run on a terminal of the test's own (a pseudo-terminal of 80 x 24): the terminal is
// the controlling terminal of the program's new session and its standard streams, as a user's
// shell gives them. The test reads what the terminal shows and types on it.
class TerminalSession {
public:
    TerminalSession(const std::string& program, const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment);
    // Kills the program when it still runs.
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Waits until the terminal has shown the text (anywhere since the start); false when it has
    // not within the time.
    bool waitFor(const std::string& text, int timeoutMs = 30000);
    // Sends the keys, as typed.
    void type(const std::string& keys);
    // Waits for the program to end, reading what the terminal shows meanwhile; its exit
    // status, or none when it did not end within the time (or ended by a signal: -signal).
    std::optional<int> waitExit(int timeoutMs = 60000);
    // Everything the terminal was sent so far.
    const std::string& shown() const { return output; }

private:
    // Reads what is there, waiting at most timeoutMs; false when the terminal is closed.
    bool readSome(int timeoutMs);

    pid_t child = -1;
    int master = -1;
    std::string output;
    std::optional<int> status;
};
