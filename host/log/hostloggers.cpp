/*
 * Hands out the host's named log4cplus loggers, all held in one struct that is created on first
 * use. Each accessor returns a reference to the same Logger object for the rest of the process, so
 * callers may keep the reference. The name given with each logger is the one under which the
 * library registers it.
 */
#include "hostloggers.h"

namespace hostloggers {

namespace {

struct Loggers {
    // Each member is obtained from the library by its name when the struct is built.
    log4cplus::Logger tarnSigning = log4cplus::Logger::getInstance("TARNSigning");
    log4cplus::Logger requestHandler = log4cplus::Logger::getInstance("RequestHandler");
    log4cplus::Logger certificateSelection = log4cplus::Logger::getInstance("CertificateSelection");
    log4cplus::Logger xmlSigner = log4cplus::Logger::getInstance("XMLSigner");
    log4cplus::Logger namedPipesCommunicator =
        log4cplus::Logger::getInstance("NamedPipesCommunicator");
    log4cplus::Logger ioCommunicator = log4cplus::Logger::getInstance("IOCommunicator");
};

// Obtained on first use and kept until the process ends.
Loggers& loggers() {
    static Loggers instance;
    return instance;
}

}  // namespace

// The reference stays valid because it points into the function-local static struct.
log4cplus::Logger& tarnSigning() {
    return loggers().tarnSigning;
}

log4cplus::Logger& requestHandler() {
    return loggers().requestHandler;
}

log4cplus::Logger& certificateSelection() {
    return loggers().certificateSelection;
}

log4cplus::Logger& xmlSigner() {
    return loggers().xmlSigner;
}

log4cplus::Logger& namedPipesCommunicator() {
    return loggers().namedPipesCommunicator;
}

log4cplus::Logger& ioCommunicator() {
    return loggers().ioCommunicator;
}

}  // namespace hostloggers
