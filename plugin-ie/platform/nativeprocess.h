#pragma once

#include <memory>
#include <string>
#include <vector>

// A signing host started as a child process. Destroying the object does not end the host;
// an ended host is reaped when it is noticed, so none is left behind as a zombie.
class NativeProcess {
public:
    virtual ~NativeProcess() = default;
    // True while the host has not ended.
    virtual bool isRunning() = 0;
    // Ends the host at once and waits until it is gone.
    virtual void terminate() = 0;
    virtual long processId() const = 0;
};

// Starts the host at path with the given arguments, without handing it any of the caller's
// handles (its standard streams lead nowhere). Throws TechnicalException
// "Error launching native signing process".
std::shared_ptr<NativeProcess> startNativeProcess(const std::string& path,
                                                  const std::vector<std::string>& arguments);
