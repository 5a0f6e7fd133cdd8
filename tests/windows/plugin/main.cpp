// plugin-client: a page and its browser for the plug-in DLL, driven by a test outside Windows.
// It takes commands as frames on its standard input (a JSON object each, member "op") and
// answers each with one frame on its standard output. The plug-in must be registered.
//   create   {"by": "clsid"|"progid"}     makes the object in this (apartment) thread
//   site     {"url": U} | {"no_location": true} | {"no_browser": true} | {}  (null site)
//   call     {"request": R, "via": "dispatch"|"vtable"}  -> the answer text itself, or
//            "HRESULT 0x..." when the call failed
//   describe {}   -> {"dispid": processMessage's DISPID, "slot": its virtual-table slot}
//   release  {}   releases the object
//   threads  {"count": N, "calls": C, "url": U, "request": R}  N apartment threads, each with
//            an object of its own, C calls each -> {"answers": [...]}
//   canunload {}  -> {"hr": DllCanUnloadNow()} ("hr" -1 when the DLL is not loaded)
//   lockserver {"lock": true|false}  IClassFactory::LockServer
//   aggregate {}  -> {"hr": CreateInstance with an outer object}
//   classobject {} -> {"hr": DllGetClassObject for another class, "null": result left null,
//                      "nullpointer": DllGetClassObject with a null result pointer}
//   registry {"root": R} -> the registry below R as registry_dump.hpp writes it
// Every other reply is {"hr": HRESULT}.
#include <windows.h>
// The categories manager serves as an unrelated class.
#include <comcat.h>

#include <memory>
#include <thread>
#include <vector>

#include "comptr.h"
#include "framecodec.h"
#include "handle_channel.hpp"
#include "jsonxx.h"
#include "plugin_object.hpp"
#include "registry_dump.hpp"
#include "text.hpp"

namespace {

using namespace tarn::wintest;

const char* const moduleName = "tarn-signing-plugin-ie.dll";

std::string text(const jsonxx::Object& command, const std::string& name) {
    return command.has<jsonxx::String>(name) ? command.get<jsonxx::String>(name) : std::string();
}

bool flag(const jsonxx::Object& command, const std::string& name) {
    return command.has<jsonxx::Boolean>(name) && command.get<jsonxx::Boolean>(name);
}

std::string hresult(HRESULT result) {
    jsonxx::Object reply;
    reply << "hr" << static_cast<double>(result);
    return reply.json();
}

std::string answerText(const PluginObject::Answer& answer) {
    if (SUCCEEDED(answer.result)) return narrow(answer.text);
    char buffer[32];
    wsprintfA(buffer, "HRESULT 0x%08lx", static_cast<unsigned long>(answer.result));
    return buffer;
}

PluginObject::CallThrough callThrough(const jsonxx::Object& command) {
    return text(command, "via") == "vtable" ? PluginObject::CallThrough::vtable
                                            : PluginObject::CallThrough::dispatch;
}

// Objects on threads of their own, each in its own apartment, calling at the same time.
std::string runThreads(const jsonxx::Object& command) {
    const int count = static_cast<int>(command.get<jsonxx::Number>("count"));
    const int calls = static_cast<int>(command.get<jsonxx::Number>("calls"));
    const std::wstring url = widen(text(command, "url"));
    const std::wstring request = widen(text(command, "request"));
    std::vector<std::vector<std::string>> answers(static_cast<std::size_t>(count));
    std::vector<std::thread> threads;
    for (int index = 0; index < count; ++index) {
        threads.emplace_back([&, index] {
            auto& mine = answers[static_cast<std::size_t>(index)];
            if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
                mine.push_back("no apartment");
                return;
            }
            {
                PluginObject object(PluginObject::CreatedBy::progId);
                if (FAILED(object.result()) ||
                    FAILED(object.setSite(PluginObject::Site::browserAt, url))) {
                    mine.push_back("no object");
                } else {
                    for (int call = 0; call < calls; ++call)
                        mine.push_back(
                            answerText(object.call(request, PluginObject::CallThrough::dispatch)));
                }
            }
            CoUninitialize();
        });
    }
    for (std::thread& thread : threads) thread.join();
    jsonxx::Array all;
    for (const auto& list : answers) {
        for (const std::string& answer : list) all << answer;
    }
    jsonxx::Object reply;
    reply << "answers" << all;
    return reply.json();
}

HRESULT classFactory(ComPtr<IClassFactory>& factory) {
    return CoGetClassObject(CLSID_TARNSigningPluginIEBHO, CLSCTX_INPROC_SERVER, nullptr,
                            IID_IClassFactory, factory.receiveVoid());
}

class Client {
public:
    std::string run(const jsonxx::Object& command) {
        const std::string op = text(command, "op");
        if (op == "create") {
            object = std::make_unique<PluginObject>(text(command, "by") == "progid"
                                                        ? PluginObject::CreatedBy::progId
                                                        : PluginObject::CreatedBy::classId);
            const HRESULT result = object->result();
            if (FAILED(result)) object.reset();
            return hresult(result);
        }
        if (op == "threads") return runThreads(command);
        if (op == "canunload") return canUnload();
        if (op == "lockserver") {
            ComPtr<IClassFactory> factory;
            HRESULT result = classFactory(factory);
            if (SUCCEEDED(result)) result = factory->LockServer(flag(command, "lock"));
            return hresult(result);
        }
        if (op == "aggregate") {
            ComPtr<IClassFactory> factory;
            HRESULT result = classFactory(factory);
            ComPtr<IUnknown> outer;
            if (SUCCEEDED(result))
                result = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr,
                                          CLSCTX_INPROC_SERVER, IID_IUnknown, outer.receiveVoid());
            ComPtr<IUnknown> inner;
            if (SUCCEEDED(result))
                result = factory->CreateInstance(outer.get(), IID_IUnknown, inner.receiveVoid());
            return hresult(result);
        }
        if (op == "classobject") return otherClassObject();
        if (op == "registry") return dumpRegistry(text(command, "root"));
        if (!object) return hresult(E_HANDLE);
        if (op == "site") {
            PluginObject::Site site = PluginObject::Site::none;
            if (command.has<jsonxx::String>("url")) site = PluginObject::Site::browserAt;
            if (flag(command, "no_location")) site = PluginObject::Site::browserWithoutLocation;
            if (flag(command, "no_browser")) site = PluginObject::Site::withoutBrowser;
            return hresult(object->setSite(site, widen(text(command, "url"))));
        }
        if (op == "call") {
            return answerText(object->call(widen(text(command, "request")), callThrough(command)));
        }
        if (op == "describe") {
            DISPID id = 0;
            int slot = 0;
            HRESULT result = object->dispatchId(L"processMessage", id);
            if (SUCCEEDED(result)) result = object->vtableSlot(id, slot);
            jsonxx::Object reply;
            reply << "hr" << static_cast<double>(result) << "dispid" << static_cast<double>(id)
                  << "slot" << static_cast<double>(slot);
            return reply.json();
        }
        if (op == "release") {
            object.reset();
            return hresult(S_OK);
        }
        return hresult(E_INVALIDARG);
    }

private:
    static std::string canUnload() {
        HMODULE module = GetModuleHandleA(moduleName);
        if (module == nullptr) return hresult(-1);
        using CanUnload = HRESULT(STDAPICALLTYPE*)();
        auto function = reinterpret_cast<CanUnload>(
            reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
        return hresult(function != nullptr ? function() : E_NOTIMPL);
    }

    static std::string otherClassObject() {
        HMODULE module = GetModuleHandleA(moduleName);
        if (module == nullptr) return hresult(-1);
        using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
        auto function = reinterpret_cast<GetClassObject>(
            reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
        if (function == nullptr) return hresult(E_NOTIMPL);
        void* result = reinterpret_cast<void*>(1);
        const HRESULT status =
            function(CLSID_StdComponentCategoriesMgr, IID_IClassFactory, &result);
        jsonxx::Object reply;
        reply << "hr" << static_cast<double>(status) << "null" << (result == nullptr)
              << "nullpointer"
              << static_cast<double>(
                     function(CLSID_TARNSigningPluginIEBHO, IID_IClassFactory, nullptr));
        return reply.json();
    }

    std::unique_ptr<PluginObject> object;
};

}  // namespace

int main() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    int status = 0;
    {
        HandleChannel channel = HandleChannel::standardStreams();
        Client client;
        for (;;) {
            FrameCodec::ReadResult frame = FrameCodec::readFrame(channel);
            if (frame.status == FrameCodec::ReadStatus::ended) break;
            jsonxx::Object command;
            if (frame.status != FrameCodec::ReadStatus::complete || !command.parse(frame.body)) {
                status = 2;
                break;
            }
            const std::string reply = client.run(command);
            if (FrameCodec::writeFrame(channel, reply).status != FrameCodec::WriteStatus::sent) {
                status = 2;
                break;
            }
        }
    }
    CoUninitialize();
    return status;
}
