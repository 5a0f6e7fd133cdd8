#include "iocommunicator.h"

#include <log4cplus/loggingmacros.h>

#include "hostloggers.h"

IOCommunicator::IOCommunicator()
    : FramedCommunicator(hostloggers::ioCommunicator(), "standard output") {}

bool IOCommunicator::inputPending(int timeoutMs) const {
    return streams.inputPending(timeoutMs);
}

void IOCommunicator::inputEnded() const {
    // The parent closed our input between frames: nothing more to serve.
    LOG4CPLUS_INFO(hostloggers::ioCommunicator(), "End of standard input");
}
