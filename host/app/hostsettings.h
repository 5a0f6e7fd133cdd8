#pragma once

#include "irequestsettings.h"

// Applies a request's settings to the host's logging and to its idle timer.
class HostSettings : public IRequestSettings {
public:
    void applyVerbose(const std::string& verbose) override;
    void applyIdleTimeout(double milliseconds) override;
};
