// A pinentry of the tests: speaks the Assuan protocol of pinentry on its standard streams and
// answers each PIN question from a script instead of a person.
//
//   TARN_TEST_PINENTRY_SCRIPT  a file with one answer per line, taken in turn by the questions
//                              of every run (the log counts them):
//                                pin TEXT            the PIN TEXT
//                                cancel              the user cancelled
//                                timeout             pinentry's own timeout ran out
//                                error CODE TEXT     any other failure
//                                hang                never answers
//                                quit                ends without an answer
//                              a question beyond the last line is cancelled
//   TARN_TEST_PINENTRY_LOG     every command line received is appended to this file
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

void logLine(const std::string& line) {
    const std::string path = variable("TARN_TEST_PINENTRY_LOG");
    if (path.empty()) return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) < 0) {
        // The test sees the missing line.
    }
    ::close(fd);
}

// How many questions were asked before this one, by all runs.
int questionsBefore() {
    std::ifstream log(variable("TARN_TEST_PINENTRY_LOG"));
    int count = 0;
    std::string line;
    while (std::getline(log, line)) {
        if (line == "GETPIN") ++count;
    }
    return count;
}

std::string scriptLine(int index) {
    std::ifstream script(variable("TARN_TEST_PINENTRY_SCRIPT"));
    std::string line;
    for (int i = 0; std::getline(script, line); ++i) {
        if (i == index) return line;
    }
    return "cancel";
}

std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '%' || c == '\r' || c == '\n') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

void reply(const std::string& line) {
    std::cout << line << "\n" << std::flush;
}

void answerQuestion() {
    const std::string answer = scriptLine(questionsBefore());
    logLine("GETPIN");
    std::istringstream words(answer);
    std::string kind;
    words >> kind;
    if (kind == "pin") {
        const std::string pin = answer.size() > 4 ? answer.substr(4) : "";
        if (!pin.empty()) reply("D " + escaped(pin));
        reply("OK");
    } else if (kind == "timeout") {
        reply("ERR 83886142 Timeout <Pinentry>");
    } else if (kind == "error") {
        std::string code;
        words >> code;
        std::string text;
        std::getline(words, text);
        reply("ERR " + code + text + " <Pinentry>");
    } else if (kind == "hang") {
        for (;;) ::pause();
    } else if (kind == "quit") {
        std::exit(0);
    } else {
        reply("ERR 83886179 Operation cancelled <Pinentry>");
    }
}

}  // namespace

int main() {
    reply("OK Pleased to meet you");
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "GETPIN") {
            answerQuestion();
            continue;
        }
        logLine(line);
        if (line == "BYE") {
            reply("OK closing connection");
            return 0;
        }
        reply("OK");
    }
    return 0;
}
