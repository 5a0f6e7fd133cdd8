#include "logfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/filedescriptor.h"

namespace {

constexpr mode_t privateFileMode = 0600;

class PosixLogFile : public LogFile {
public:
    explicit PosixLogFile(FileDescriptor file) : file(std::move(file)) {}

    void write(const std::string& text) override {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t put = ::write(file.get(), text.data() + done, text.size() - done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return;
            done += static_cast<std::size_t>(put);
        }
    }

private:
    FileDescriptor file;
};

}  // namespace

std::unique_ptr<LogFile> LogFile::open(const std::string& path) {
    // O_NONBLOCK: opening a FIFO for writing without a reader fails at once instead of waiting.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                               privateFileMode));
    if (!file.isOpen()) return nullptr;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    // A log left readable by others (by an older version, say) becomes the user's alone.
    if (info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) {
        ::fchmod(file.get(), privateFileMode);
    }
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    return std::make_unique<PosixLogFile>(std::move(file));
}
