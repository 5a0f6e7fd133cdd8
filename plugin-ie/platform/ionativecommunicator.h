#pragma once

#include <memory>
#include <string>

#include "framednativecommunicator.h"
#include "nativeprocess.h"

// Transport over anonymous pipes bound to the host's standard input, output and error.
class IONativeCommunicator : public FramedNativeCommunicator {
public:
    // Creates the pipes; throws TechnicalException with the failing step's text.
    IONativeCommunicator();
    ~IONativeCommunicator() override;
    IONativeCommunicator(const IONativeCommunicator&) = delete;
    IONativeCommunicator& operator=(const IONativeCommunicator&) = delete;

    // Starts the host at path (no arguments) on these pipes and closes this process's copies
    // of the host's ends, so the host's end shows up as the end of the stream. Throws
    // TechnicalException "Error launching native signing process".
    std::shared_ptr<NativeProcess> startHost(const std::string& path);

protected:
    ByteChannel& channel() override;

private:
    struct Pipes;
    std::unique_ptr<Pipes> pipes;
};
