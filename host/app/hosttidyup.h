#pragma once

// Releases what the host's process-wide objects hold when it goes: the selected certificate
// and the loaded XML libraries. Made before the transport, so that it goes after it.
class HostTidyUp {
public:
    HostTidyUp() = default;
    ~HostTidyUp();
    HostTidyUp(const HostTidyUp&) = delete;
    HostTidyUp& operator=(const HostTidyUp&) = delete;
};
