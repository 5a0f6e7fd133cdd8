#include "ionativecommunicator.h"

#include "pipechannel.h"
#include "platform/windows/uniquehandle.h"
#include "processlaunch.h"
#include "technicalexception.h"
#include "transporttexts.h"

namespace {

using Handle = UniqueHandle<handletraits::Kernel>;

// An anonymous pipe whose ends are both inheritable until one is made private.
bool createPipe(Handle& readEnd, Handle& writeEnd) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, &attributes, 0)) return false;
    readEnd.reset(read);
    writeEnd.reset(write);
    return true;
}

bool makePrivate(const Handle& handle) {
    return SetHandleInformation(handle.get(), HANDLE_FLAG_INHERIT, 0) != 0;
}

// The null device, as the child's standard error.
Handle openNullDevice() {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    return Handle(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &attributes, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

// Requests go into the host's standard input, responses come from its standard output.
struct IONativeCommunicator::Pipes : PipeChannel {
    using PipeChannel::PipeChannel;

    Handle childStdinRead;
    Handle childStdinWrite;
    Handle childStdoutRead;
    Handle childStdoutWrite;
};

IONativeCommunicator::IONativeCommunicator()
    : FramedNativeCommunicator(transporttexts::standardStreams),
      pipes(std::make_unique<Pipes>(answerDeadline())) {
    if (!createPipe(pipes->childStdoutRead, pipes->childStdoutWrite)) {
        throw TechnicalException(
            "Error creating pipe for standard output of native signing process");
    }
    if (!makePrivate(pipes->childStdoutRead)) {
        throw TechnicalException(
            "Error initialising pipe for standard output of native signing process");
    }
    if (!createPipe(pipes->childStdinRead, pipes->childStdinWrite)) {
        throw TechnicalException(
            "Error creating pipe for standard input of native signing process");
    }
    if (!makePrivate(pipes->childStdinWrite)) {
        throw TechnicalException(
            "Error initialising pipe for standard input of native signing process");
    }
    pipes->setHandles(pipes->childStdoutRead.get(), pipes->childStdinWrite.get());
}

IONativeCommunicator::~IONativeCommunicator() {
    pipes->childStdinRead.reset();
    pipes->childStdinWrite.reset();
    pipes->childStdoutRead.reset();
    pipes->childStdoutWrite.reset();
}

std::shared_ptr<NativeProcess> IONativeCommunicator::startHost(const std::string& path) {
    // Standard error goes to the null device: on the response pipe, any diagnostic text of
    // the host (or of a library it uses) would be read as frame bytes and break the stream.
    const Handle nullDevice = openNullDevice();
    if (!nullDevice) throw TechnicalException("Error launching native signing process");
    const processlaunch::StandardHandles handles{pipes->childStdinRead.get(),
                                                 pipes->childStdoutWrite.get(), nullDevice.get()};
    auto process = processlaunch::launch(path, {}, &handles);
    // The host holds its ends now; ours would hide its end from us.
    pipes->childStdinRead.reset();
    pipes->childStdoutWrite.reset();
    return process;
}

ByteChannel& IONativeCommunicator::channel() {
    return *pipes;
}
