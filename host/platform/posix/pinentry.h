#pragma once

#include <string>

class SecureBuffer;

// Asks the user for a PIN through pinentry, the PIN dialog program of GnuPG (a window when the
// session has a display, else a dialog on the terminal). The program is "pinentry" from PATH
// unless TARN_PINENTRY names another; every question ends after TARN_PINENTRY_TIMEOUT seconds
// (default 60, at most 90) when the user gives no answer: the dialog closes, and a program that
// does not close it is ended a few seconds later. One program runs per question.
class Pinentry {
public:
    static constexpr int defaultTimeoutSeconds = 60;
    // Three questions of a login, each with its time to close, fit in the five minutes a
    // parent (the plug-in) waits for an answer.
    static constexpr int maxTimeoutSeconds = 90;

    struct Question {
        std::string title;
        std::string description;  // what is asked and why
        std::string prompt;       // the label of the entry field
        std::string error;        // why the question comes again; empty the first time
    };

    enum class Outcome {
        entered,     // the PIN is in the buffer
        cancelled,   // the user closed the dialog
        timedOut,    // no answer within the timeout
        notStarted,  // the program could not be started (detail: the reason)
        noDisplay,   // neither a display nor a terminal to show a dialog on
        failed,      // the program could not ask (detail: its error)
    };
    struct Answer {
        Outcome outcome = Outcome::failed;
        std::string detail;
    };

    // The program and timeout of the environment, the process's controlling terminal and
    // whether a display is named (DISPLAY or WAYLAND_DISPLAY).
    static Pinentry fromEnvironment();
    Pinentry(std::string program, int timeoutSeconds, std::string terminal, bool display);

    // Asks the question; the PIN goes into pin, which is emptied first.
    Answer ask(const Question& question, SecureBuffer& pin) const;

    const std::string& program() const { return program_; }
    int timeoutSeconds() const { return timeoutSeconds_; }

private:
    std::string program_;
    int timeoutSeconds_;
    std::string terminal_;  // empty: none
    bool display_;
};
