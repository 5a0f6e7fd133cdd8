#pragma once

#include <memory>
#include <optional>
#include <string>

#include "hostprocess.h"
#include "jsonxx.h"
#include "wineprefix.h"

// plugin-client (tests/windows/plugin) under Wine: a page and its browser in one apartment
// thread, with the registered plug-in. Each operation is one command frame and its answer.
class PluginClient {
public:
    explicit PluginClient(const WinePrefix& prefix,
                          const std::map<std::string, std::string>& environment = {});
    ~PluginClient();

    // A command sent now, and its answer taken later (a call that a test interrupts).
    void send(const jsonxx::Object& command);
    std::string receive(int timeoutMs = 120000);

    // A command and its answer (an object, or the answer text of a call).
    std::string command(const jsonxx::Object& command, int timeoutMs = 120000);
    jsonxx::Object object(const jsonxx::Object& command);
    // The HRESULT of a command that answers with one.
    long hresult(const jsonxx::Object& command);

    long create(const std::string& by = "clsid");
    long site(const std::string& url);
    std::string call(const std::string& request, const std::string& via = "dispatch");

    // Ends the client (its objects, the DLL) and returns its exit status.
    std::optional<int> finish();

private:
    std::unique_ptr<HostProcess> process;
};

// A command object: {"op": op}.
jsonxx::Object op(const std::string& name);
