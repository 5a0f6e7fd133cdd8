#pragma once

#include <map>
#include <string>
#include <vector>

// Runs a program to its end with the given arguments, environment and standard input,
// and collects what it wrote.
struct ProgramRun {
    int status = -1;  // exit status, or -signal
    std::string out;
    std::string err;
};

// The argument and environment vectors of a program to start, made from texts and valid while
// this object lives.
class ProgramVectors {
public:
    ProgramVectors(const std::string& program, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment);
    ProgramVectors(const ProgramVectors&) = delete;
    ProgramVectors& operator=(const ProgramVectors&) = delete;

    char* const* argv() const { return argumentPointers.data(); }
    char* const* envp() const { return environmentPointers.data(); }

private:
    std::vector<std::string> argumentTexts;
    std::vector<std::string> environmentTexts;
    std::vector<char*> argumentPointers;
    std::vector<char*> environmentPointers;
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment,
                      const std::string& input = "", int timeoutMs = 120000);
