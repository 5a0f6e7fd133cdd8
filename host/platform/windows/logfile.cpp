#include "logfile.h"

#include <string>

#include "platform/windows/uniquehandle.h"

namespace {

// The log in Windows text form: each line ends with CR LF.
class WindowsLogFile : public LogFile {
public:
    explicit WindowsLogFile(UniqueHandle<handletraits::Kernel> file) : file(std::move(file)) {}

    void write(const std::string& text) override {
        std::string lines;
        lines.reserve(text.size() + 16);
        for (char c : text) {
            if (c == '\n') lines += '\r';
            lines += c;
        }
        std::size_t done = 0;
        while (done < lines.size()) {
            DWORD put = 0;
            if (!WriteFile(file.get(), lines.data() + done, static_cast<DWORD>(lines.size() - done),
                           &put, nullptr) ||
                put == 0) {
                return;
            }
            done += put;
        }
    }

private:
    UniqueHandle<handletraits::Kernel> file;
};

}  // namespace

std::unique_ptr<LogFile> LogFile::open(const std::string& path) {
    // Append-only access: every write goes to the end. The file takes the access list of the
    // user's profile folder it is made in (the user, the system and administrators). A folder
    // cannot be opened this way; a device or a pipe is refused below.
    UniqueHandle<handletraits::Kernel> file(
        CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) return nullptr;
    return std::make_unique<WindowsLogFile>(std::move(file));
}
