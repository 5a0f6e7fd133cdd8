// Starting a host: on anonymous pipes the child inherits its two pipe ends and nothing else of
// this process, and the parent's copies of the child's ends are closed once it runs, so a
// child that ends shows up as the end of its output.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ionativecommunicator.h"
#include "platform/windows/uniquehandle.h"
#include "processlaunch.h"
#include "technicalexception.h"

namespace {

using Handle = UniqueHandle<handletraits::Kernel>;

std::string selfPath() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

// The child side: signals the event if the handle value given is one of its handles.
int probe(const char* handleText) {
    const HANDLE handle = reinterpret_cast<HANDLE>(
        static_cast<std::uintptr_t>(std::strtoul(handleText, nullptr, 10)));
    SetEvent(handle);
    return 0;
}

// The child proves it has no copy of the parent's inheritable event: it would set it.
TEST(ProcessLaunch, ChildOnPipesInheritsNoOtherInheritableHandle) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const Handle event(CreateEventA(&inheritable, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    const Handle nullDevice(CreateFileW(L"NUL", GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(nullDevice);
    const processlaunch::StandardHandles handles{nullDevice.get(), nullDevice.get(),
                                                 nullDevice.get()};
    // The test program is its own child: "--probe HANDLE".
    auto child = processlaunch::launch(
        selfPath(), {"--probe", std::to_string(reinterpret_cast<std::uintptr_t>(event.get()))},
        &handles);
    while (child->isRunning()) Sleep(10);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // The same child, allowed to inherit the event, does set it: the probe works.
    const processlaunch::StandardHandles withEvent{nullDevice.get(), nullDevice.get(), event.get()};
    auto second = processlaunch::launch(
        selfPath(), {"--probe", std::to_string(reinterpret_cast<std::uintptr_t>(event.get()))},
        &withEvent);
    while (second->isRunning()) Sleep(10);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST(ProcessLaunch, MissingProgramIsTheLaunchError) {
    try {
        processlaunch::launch("Z:\\no\\such\\folder\\tarn-signing.exe", {"/np"});
        FAIL() << "started";
    } catch (const TechnicalException& e) {
        EXPECT_EQ(e.getErrorMessage(), "Error launching native signing process");
    }
}

// A child that ends without answering ends the read: nobody else holds its end of the pipe.
TEST(ProcessLaunch, ChildThatEndsWithoutAnsweringEndsTheRead) {
    IONativeCommunicator pipes;
    SetEnvironmentVariableA("TARN_TEST_EXIT_AT_ONCE", "1");
    auto child = pipes.startHost(selfPath());
    SetEnvironmentVariableA("TARN_TEST_EXIT_AT_ONCE", nullptr);
    (void)child;
    try {
        pipes.readMessage();
        FAIL() << "read an answer";
    } catch (const TechnicalException& e) {
        EXPECT_EQ(e.getErrorMessage(),
                  "Error reading message length from standard output of native signing process");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--probe") return probe(argv[2]);
    if (std::getenv("TARN_TEST_EXIT_AT_ONCE") != nullptr) return 0;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
