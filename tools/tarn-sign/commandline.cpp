/*
 * Turns the words after the program name into a CommandLine in two passes: the first word picks
 * the command, then each later word is matched as an option, a value-taking option that consumes
 * the word after it, or a file. After every word is read, the whole result is checked against what
 * that command accepts. Any problem ends parsing with a UsageError whose message names the
 * offending word or option. A repeated single-value option keeps its last value, while --aki
 * accumulates.
 */
#include "commandline.h"

#include <cstdlib>

namespace {

using Command = CommandLine::Command;

// Matching is exact and case-sensitive, so "Sign" or any unlisted word throws instead of falling
// through to help.
Command commandNamed(const std::string& word) {
    if (word == "version") return Command::version;
    if (word == "sign") return Command::sign;
    if (word == "raw") return Command::raw;
    if (word == "install-browser") return Command::installBrowser;
    if (word == "uninstall-browser") return Command::uninstallBrowser;
    if (word == "help" || word == "--help" || word == "-h") return Command::help;
    throw UsageError("unknown command '" + word + "'");
}

// Reads the --idle-timeout value as a double. Trailing text such as "10ms" leaves end on 'm', so
// the value is refused.
double milliseconds(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The empty check is needed because strtod on "" consumes nothing yet still leaves end on the
    // terminator. The negated comparison refuses both negatives and NaN, e.g. "-5" or "nan".
    if (text.empty() || *end != '\0' || !(value >= 0)) {
        throw UsageError("--idle-timeout takes a number of milliseconds, not '" + text + "'");
    }
    return value;
}

}  // namespace

const char* CommandLine::usage() {
    return "usage:\n"
           "  tarn-sign version [--name N --email E --abn A --aki K ...]\n"
           "  tarn-sign sign --name N --email E --abn A --aki K [--aki K2 ...]\n"
           "                 [--algorithm RSA_SHA1|RSA_SHA256|RSA_SHA512] FILE.xml... [-o DIR]\n"
           "  tarn-sign raw [REQUEST.json | -]\n"
           "  tarn-sign install-browser [--system [--root DIR]] [--native PATH]\n"
           "  tarn-sign uninstall-browser [--system [--root DIR]]\n"
           "install-browser writes the native messaging manifests that let the browser\n"
           "extension start its native program, for Chromium, Google Chrome and Firefox:\n"
           "  --system         in the system's folders instead of the user's\n"
           "  --root DIR       with --system: DIR stands for / (for packaging)\n"
           "  --native PATH    the native program (default: tarn-signing-browser beside\n"
           "                   tarn-sign)\n"
           "options for version, sign and raw:\n"
           "  --stdio          talk to the host over its standard streams\n"
           "  --named-pipes    talk to the host over named pipes (the default, unless\n"
           "                   TARN_USE_STDIO_COMMUNICATION is \"Yes\")\n"
           "  --host PATH      the host program (default: tarn-signing beside tarn-sign)\n"
           "  --verbose        ask the host to log at DEBUG\n"
           "  --idle-timeout MS  the host's idle timeout for this connection\n"
           "The certificate store is the user's NSS database, or the one named by TARN_NSS_DB.\n";
}

CommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
    CommandLine line;
    // With no arguments the default help command is returned, and none of the checks below run.
    if (arguments.empty()) return line;
    line.command = commandNamed(arguments[0]);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the next word whatever it looks like, so "--name --email" sets name to "--email".
        // Advancing i here makes the loop skip the consumed value.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
            return arguments[++i];
        };
        if (argument == "--name") {
            line.name = value();
        } else if (argument == "--email") {
            line.email = value();
        } else if (argument == "--abn") {
            line.abn = value();
        } else if (argument == "--aki") {
            line.akis.push_back(value());
        } else if (argument == "--algorithm") {
            line.algorithm = value();
        } else if (argument == "-o" || argument == "--output") {
            line.outputFolder = value();
        } else if (argument == "--host") {
            line.hostPath = value();
        } else if (argument == "--idle-timeout") {
            line.idleTimeoutMs = milliseconds(value());
        } else if (argument == "--stdio") {
            line.transport = Transport::standardStreams;
        } else if (argument == "--named-pipes") {
            line.transport = Transport::namedPipes;
        } else if (argument == "--system") {
            line.systemWide = true;
        } else if (argument == "--root") {
            line.root = value();
        } else if (argument == "--native") {
            line.nativePath = value();
        } else if (argument == "--verbose") {
            line.verbose = true;
        } else if (argument == "-" || argument.rfind("-", 0) != 0) {
            line.files.push_back(argument);
        } else {
            throw UsageError("unknown option '" + argument + "'");
        }
    }

    // These checks run only after every word is read, so option order does not matter. For
    // example, "sign --aki k a.xml" without --name fails here rather than at any single word.
    if (line.command == Command::sign) {
        if (!line.name || !line.email || !line.abn || line.akis.empty()) {
            throw UsageError("sign needs --name, --email, --abn and at least one --aki");
        }
        if (line.files.empty()) throw UsageError("sign needs at least one XML file");
    } else if (line.command == Command::raw) {
        if (line.files.size() > 1) throw UsageError("raw takes one request file (or -)");
    } else if (!line.files.empty()) {
        throw UsageError("unexpected argument '" + line.files[0] + "'");
    }
    // --system, --root and --native are refused outside the manifest commands. --root also
    // requires --system, and uninstall refuses --native.
    const bool manifests =
        line.command == Command::installBrowser || line.command == Command::uninstallBrowser;
    if (!manifests && (line.systemWide || !line.root.empty() || !line.nativePath.empty())) {
        throw UsageError("--system, --root and --native belong to install-browser");
    }
    if (!line.root.empty() && !line.systemWide) throw UsageError("--root goes with --system");
    if (line.command == Command::uninstallBrowser && !line.nativePath.empty()) {
        throw UsageError("--native belongs to install-browser");
    }
    // version may carry user details, which RequestBuilder::version uses, but it takes neither
    // --algorithm nor an output folder.
    if (line.command != Command::sign && (line.algorithm || !line.outputFolder.empty())) {
        throw UsageError("--algorithm and -o belong to sign");
    }
    return line;
}
