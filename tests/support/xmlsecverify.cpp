#include "xmlsecverify.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "tempdir.h"

namespace xmlsecverify {

Outcome verifySignature(const std::string& xmlPath, const std::string& caPem, int index) {
    TempDir scratch("tarn-xmlsec1");
    const std::string log = scratch.file("output.txt");
    const std::string xpath = "(//*[local-name()='Signature'])[" + std::to_string(index) + "]";
    std::vector<std::string> args = {"xmlsec1",      "--verify",      "--enabled-key-data",
                                     "x509",         "--trusted-pem", caPem,
                                     "--node-xpath", xpath,           xmlPath};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    Outcome outcome;
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execvp("xmlsec1", argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return outcome;
    outcome.output = readFile(log);
    outcome.verified = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}

}  // namespace xmlsecverify
