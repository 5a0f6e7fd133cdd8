/*
 * Forwards a request's settings: the verbose text goes to LoggingSetup, and the idle timeout goes
 * to the shared IdleTimer, which clamps it.
 */
#include "hostsettings.h"

#include "idletimer.h"
#include "loggingsetup.h"

void HostSettings::applyVerbose(const std::string& verbose) {
    LoggingSetup::applyLoggingSettings(verbose);
}

void HostSettings::applyIdleTimeout(double milliseconds) {
    IdleTimer::getInstance().setTimeoutMs(milliseconds);
}
