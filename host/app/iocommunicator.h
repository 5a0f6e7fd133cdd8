#pragma once

#include "icommunicator.h"

// Transport over the process's standard input (requests) and standard output (responses).
class IOCommunicator : public ICommunicator {
public:
    IOCommunicator();
    std::string readMessage() const override;
    void sendMessage(const std::string& message) const override;
};
