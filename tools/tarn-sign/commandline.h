#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// What the user asked tarn-sign to do, read from its arguments.
struct CommandLine {
    enum class Command { version, sign, raw, installBrowser, uninstallBrowser, help };
    enum class Transport { environment, namedPipes, standardStreams };

    Command command = Command::help;
    std::optional<std::string> name;
    std::optional<std::string> email;
    std::optional<std::string> abn;
    std::vector<std::string> akis;
    std::optional<std::string> algorithm;
    std::vector<std::string> files;  // documents to sign, or the request file of "raw"
    std::string outputFolder;        // "" : next to each input file
    std::string hostPath;            // "" : tarn-signing beside this program
    Transport transport = Transport::environment;
    bool verbose = false;
    std::optional<double> idleTimeoutMs;
    // install-browser and uninstall-browser
    bool systemWide = false;  // the system's folders instead of the user's
    std::string root;         // with systemWide: a folder that stands for "/" (packaging)
    std::string nativePath;   // "" : tarn-signing-browser beside tarn-sign

    bool hasUserDetails() const { return name || email || abn || !akis.empty(); }

    // Reads the arguments after the program name; throws UsageError.
    static CommandLine parse(const std::vector<std::string>& arguments);
    static const char* usage();
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
