// tarn-sign: a command-line parent of the signing host. It starts the host the way the
// browser plug-in does, sends it requests built from files and flags, and prints or writes
// the answers.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "base64.h"
#include "baseexception.h"
#include "browsermanifests.h"
#include "commandline.h"
#include "filepath.h"
#include "hostsession.h"
#include "jsonxx.h"
#include "moduledirectory.h"
#include "requestbuilder.h"

namespace {

// The exit statuses are success, a failed operation or host error, and a usage problem (bad
// arguments or clashing outputs).
constexpr int exitOk = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

// A member that is absent or not a string reads as "", so a partial answer still prints.
std::string textMember(const jsonxx::Object& object, const std::string& key) {
    return object.has<jsonxx::String>(key) ? object.get<jsonxx::String>(key) : std::string();
}

// A failure reported as one line with its code.
int failure(long code, const std::string& message) {
    std::cerr << "tarn-sign: error " << code << ": " << message << "\n";
    return exitFailed;
}

// Reads the host's answer; reports an error answer and returns false for it.
bool answerIsOk(const std::string& text, jsonxx::Object& response, int& status) {
    // status is written only on failure; callers set it to exitOk beforehand.
    if (!response.parse(text)) {
        status = failure(100, "the host's answer is not a JSON object");
        return false;
    }
    if (textMember(response, "result") == "ok") return true;
    // An error answer without a numeric error_code is reported as 100. For example,
    // {"result":"error","error_code":5,"error_message":"x"} prints "error 5: x" and gives 1.
    const long code = response.has<jsonxx::Number>("error_code")
                          ? static_cast<long>(response.get<jsonxx::Number>("error_code"))
                          : 100;
    status = failure(code, textMember(response, "error_message"));
    return false;
}

// The raw answer is printed first, even for errors; answerIsOk only turns it into an exit status.
int printAnswer(const std::string& text) {
    std::cout << text;
    jsonxx::Object response;
    int status = exitOk;
    answerIsOk(text, response, status);
    return status;
}

int signFiles(const CommandLine& line, HostSession& session) {
    std::vector<std::string> targets;
    // Output paths are settled before any file is read or the host is started, so a collision
    // exits with 2 at no cost.
    try {
        targets = filepath::signedOutputPaths(line.files, line.outputFolder);
    } catch (const std::invalid_argument& e) {
        std::cerr << "tarn-sign: " << e.what() << "; choose another folder with -o\n";
        return exitUsage;
    }
    std::vector<std::string> documents;
    // Every document is read into memory and sent in a single request.
    for (const std::string& file : line.files) documents.push_back(filepath::readAll(file));
    const std::string text = session.exchange(RequestBuilder(line).sign(documents).json());

    jsonxx::Object response;
    int status = exitOk;
    if (!answerIsOk(text, response, status)) return status;
    // The answer must hold exactly one entry per input, because entries are matched to files by
    // position.
    if (!response.has<jsonxx::Array>("signed_data") ||
        response.get<jsonxx::Array>("signed_data").size() != line.files.size()) {
        return failure(100, "the host's answer does not hold one signed document per file");
    }
    const jsonxx::Array& signedData = response.get<jsonxx::Array>("signed_data");
    for (std::size_t i = 0; i < line.files.size(); ++i) {
        if (!signedData.has<jsonxx::Object>(i) ||
            !signedData.get<jsonxx::Object>(i).has<jsonxx::String>("data")) {
            return failure(100, "signed document " + std::to_string(i + 1) + " is missing");
        }
        const std::string xml =
            Base64::decode(signedData.get<jsonxx::Object>(i).get<jsonxx::String>("data"));
        const std::string& target = targets[i];
        filepath::writeAll(target, xml);
        std::cout << "signed " << line.files[i] << " -> " << target << "\n";
    }
    // The certificate details follow the per-file lines, and the token is shown only when the host
    // returns one.
    std::cout << "certificate: serial " << textMember(response, "cert_serial") << ", issuer "
              << textMember(response, "cert_issuer") << ", expires "
              << textMember(response, "cert_expiry");
    if (response.has<jsonxx::String>("cert_token")) {
        std::cout << ", token " << textMember(response, "cert_token");
    }
    std::cout << "\n";
    return exitOk;
}

int browserManifests(const CommandLine& line) {
    std::vector<browsermanifests::Folder> folders;
    // --system uses the folders under root (an empty root means the real ones). Otherwise the
    // user's folders need a non-empty HOME.
    if (line.systemWide) {
        folders = browsermanifests::systemFolders(line.root);
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0') return failure(100, "HOME is not set");
        folders = browsermanifests::userFolders(home);
    }
    if (line.command == CommandLine::Command::uninstallBrowser) {
        for (const std::string& file : browsermanifests::uninstall(folders)) {
            std::cout << "removed " << file << "\n";
        }
        return exitOk;
    }
    // Without --native, the program is nativeProgramName inside moduleDirectory(). Either way it
    // must be absolute, which is judged by a leading '/'.
    std::string program = line.nativePath.empty()
                              ? moduleDirectory() + "/" + browsermanifests::nativeProgramName
                              : line.nativePath;
    if (program.empty() || program[0] != '/') {
        std::cerr << "tarn-sign: --native needs an absolute path\n";
        return exitUsage;
    }
    for (const std::string& file : browsermanifests::install(folders, program)) {
        std::cout << "wrote " << file << "\n";
    }
    return exitOk;
}

int run(const CommandLine& line) {
    // help and the manifest commands never start the host; the HostSession below is created only
    // for version, raw and sign.
    if (line.command == CommandLine::Command::help) {
        std::cout << CommandLine::usage();
        return exitOk;
    }
    if (line.command == CommandLine::Command::installBrowser ||
        line.command == CommandLine::Command::uninstallBrowser) {
        return browserManifests(line);
    }
    HostSession session(line.hostPath, line.transport);
    switch (line.command) {
        case CommandLine::Command::version:
            return printAnswer(session.exchange(RequestBuilder(line).version().json()));
        case CommandLine::Command::raw:
            // raw forwards the file's text unchanged as the request. With no file, or with "-", it
            // reads standard input.
            return printAnswer(
                session.exchange(filepath::readAll(line.files.empty() ? "-" : line.files[0])));
        case CommandLine::Command::sign:
            return signFiles(line, session);
        case CommandLine::Command::installBrowser:
        case CommandLine::Command::uninstallBrowser:
        case CommandLine::Command::help:
            break;
    }
    return exitOk;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    try {
        // argv[0] is skipped. A UsageError prints its message followed by the full usage and exits
        // with 2.
        line = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::cerr << "tarn-sign: " << e.what() << "\n" << CommandLine::usage();
        return exitUsage;
    }
    try {
        return run(line);
    } catch (const BaseException& e) {
        return failure(e.getErrorCode(), e.getErrorMessage());
    } catch (const std::exception& e) {
        return failure(100, e.what());
    }
}
