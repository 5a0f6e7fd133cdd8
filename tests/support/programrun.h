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

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment,
                      const std::string& input = "", int timeoutMs = 120000);
