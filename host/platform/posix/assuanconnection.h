#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "platform/posix/filedescriptor.h"
#include "securebuffer.h"

// The client's side of an Assuan conversation (the line protocol that pinentry speaks) with a
// program started for it: commands go to the program's standard input and replies come from
// its standard output, both one socket of ours; its standard error is dropped and it gets no
// other descriptor of this process. Every wait ends at the conversation's deadline. Lines the
// program sends are read through a secure buffer, since a data line may carry a secret.
// Destroying the connection says goodbye and makes sure the program has ended: it is
// terminated when it does not leave at once, or when the deadline has passed.
class AssuanConnection {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    struct Reply {
        enum class Kind { ok, error, ended, timedOut };
        Kind kind = Kind::ended;
        unsigned long code = 0;  // of an error reply
        std::string text;        // of an error reply
    };

    // Starts the program (a name without a slash is looked up on PATH) with this process's
    // environment. Throws std::system_error with the reason when it cannot be started.
    AssuanConnection(const std::string& program, Deadline deadline);
    ~AssuanConnection();
    AssuanConnection(const AssuanConnection&) = delete;
    AssuanConnection& operator=(const AssuanConnection&) = delete;

    // The greeting with which the program opens the conversation.
    Reply greeting() { return readReply(nullptr); }
    // Sends one command line and reads up to its closing OK or ERR. Data lines are decoded into
    // data when it is given (else dropped), status and comment lines are skipped, and an
    // inquiry is declined.
    Reply transact(const std::string& command, SecureBuffer* data = nullptr);

    // The text as one Assuan argument: '%', CR and LF percent-escaped.
    static std::string escape(const std::string& text);

private:
    Reply readReply(SecureBuffer* data);
    // The length of the next whole line at the front of the input (read as needed, without its
    // LF), or none when the program ended or the deadline passed first (timedOut says which).
    bool nextLine(std::size_t& length);
    bool send(const std::string& line);
    void endProgram();

    pid_t child = -1;
    FileDescriptor socket;
    Deadline deadline;
    SecureBuffer input;
    bool timedOut = false;
};
