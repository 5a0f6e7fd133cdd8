/*
 * Drives the plugin-client test program under Wine through a HostProcess, one framed command and
 * one framed answer at a time. The constructor starts the process. send and receive write and read
 * single frames, and command pairs them. object parses the answer as JSON, and hresult, create and
 * site read its "hr" number. finish closes the input, waits up to 60 seconds, kills the process on
 * timeout and drops it, so a later finish returns nullopt.
 */
#include "pluginclient.h"

#include <stdexcept>

#include "windowsbuild.h"

PluginClient::PluginClient(const WinePrefix& prefix,
                           const std::map<std::string, std::string>& environment) {
    HostProcess::Options options;
    options.executable = WinePrefix::wineProgram();
    options.arguments = {windowsbuild::testProgram("plugin-client")};
    options.environment = prefix.environment(environment);
    process = std::make_unique<HostProcess>(options);
}

PluginClient::~PluginClient() {
    finish();
}

void PluginClient::send(const jsonxx::Object& command) {
    if (!process->sendFrame(command.json()))
        throw std::runtime_error("plugin-client does not take " + command.json());
}

std::string PluginClient::receive(int timeoutMs) {
    const auto answer = process->receiveFrame(timeoutMs);
    // An empty optional from receiveFrame, whatever its cause, becomes an exception, so callers
    // never get an empty answer.
    if (!answer) throw std::runtime_error("plugin-client gave no answer");
    return *answer;
}

std::string PluginClient::command(const jsonxx::Object& command, int timeoutMs) {
    send(command);
    return receive(timeoutMs);
}

jsonxx::Object PluginClient::object(const jsonxx::Object& command) {
    jsonxx::Object answer;
    // this-> is needed because the parameter named command hides the member function.
    const std::string text = this->command(command);
    if (!answer.parse(text)) throw std::runtime_error("plugin-client answered " + text);
    return answer;
}

long PluginClient::hresult(const jsonxx::Object& command) {
    const jsonxx::Object answer = object(command);
    // An answer without a numeric "hr" gives 1, which is not 0, so a test expecting S_OK fails on
    // it.
    return answer.has<jsonxx::Number>("hr") ? static_cast<long>(answer.get<jsonxx::Number>("hr"))
                                            : 1;
}

long PluginClient::create(const std::string& by) {
    jsonxx::Object command = op("create");
    command << "by" << by;
    return hresult(command);
}

long PluginClient::site(const std::string& url) {
    jsonxx::Object command = op("site");
    command << "url" << url;
    return hresult(command);
}

std::string PluginClient::call(const std::string& request, const std::string& via) {
    jsonxx::Object command = op("call");
    command << "request" << request << "via" << via;
    return this->command(command);
}

std::optional<int> PluginClient::finish() {
    // Already finished: nothing to end, so the destructor after an explicit finish does no more.
    if (!process) return std::nullopt;
    // Closing the input lets the client end by itself before the wait begins.
    process->closeInput();
    const auto status = process->waitExit(60000);
    // If there is no status within 60000 ms, the process is killed and nullopt is returned.
    if (!status) process->kill();
    process.reset();
    return status;
}

jsonxx::Object op(const std::string& name) {
    jsonxx::Object command;
    command << "op" << name;
    return command;
}
