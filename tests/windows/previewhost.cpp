// A stand-in for Screen Saver Settings' preview, for the Wine tests: a small
// window titled "previewhost", the screensaver started into it as that
// dialog starts it (SCR /p HWND, or SCR /p:HWND); once a line comes on
// standard input (the test has looked at the window), the window is closed.
// Returns 0 when the saver ran in the window until then and ended within a
// few seconds of its going; otherwise says why on stderr and returns 1.
//   previewhost SCR [colon]
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int WIDTH = 304, HEIGHT = 228; // the preview's size in Windows' dialog

LRESULT CALLBACK hostproc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, msg, wp, lp);
}

// Pumps the host's messages for ms, or until the process ends; whether it
// ended.
bool pumpuntil(HANDLE process, DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    for (;;) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        const DWORD now = GetTickCount();
        if (static_cast<LONG>(until - now) <= 0) return false;
        if (MsgWaitForMultipleObjects(1, &process, FALSE, until - now, QS_ALLINPUT) ==
            WAIT_OBJECT_0)
            return true;
    }
}

// Standard input's line, read on a thread of its own while the window's
// messages go on.
DWORD WINAPI readline(void* done) {
    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr) line[0] = '\0';
    SetEvent(static_cast<HANDLE>(done));
    return 0;
}

int fail(const char* why) {
    std::fprintf(stderr, "previewhost: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return fail("usage: previewhost SCR [colon]");
    WNDCLASSW c{};
    c.lpfnWndProc = hostproc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"previewhost";
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassW(&c);
    RECT r{0, 0, WIDTH, HEIGHT};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND host =
        CreateWindowW(L"previewhost", L"previewhost", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                      r.right - r.left, r.bottom - r.top, nullptr, nullptr, c.hInstance, nullptr);
    if (host == nullptr) return fail("no window");
    const std::string handle = std::to_string(reinterpret_cast<uintptr_t>(host));
    std::string command =
        std::string("\"") + argv[1] + "\"" + (argc > 2 ? " /p:" + handle : " /p " + handle);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return fail("the saver could not be started");
    std::printf("started\n");
    std::fflush(stdout);
    HANDLE looked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CreateThread(nullptr, 0, readline, looked, 0, nullptr);
    HANDLE both[2] = {pi.hProcess, looked};
    for (;;) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        const DWORD which = MsgWaitForMultipleObjects(2, both, FALSE, 60000, QS_ALLINPUT);
        if (which == WAIT_OBJECT_0) return fail("the saver ended with its window still there");
        if (which == WAIT_OBJECT_0 + 1) break;
        if (which == WAIT_TIMEOUT) return fail("no word from the test");
    }
    if (GetWindow(host, GW_CHILD) == nullptr)
        return fail("the saver made no window in the preview's");
    DestroyWindow(host);
    if (!pumpuntil(pi.hProcess, 10000)) {
        TerminateProcess(pi.hProcess, 1);
        return fail("the saver went on after its window was closed");
    }
    DWORD status = 1;
    GetExitCodeProcess(pi.hProcess, &status);
    if (status != 0) return fail("the saver's status was not 0");
    std::printf("ended\n");
    return 0;
}
