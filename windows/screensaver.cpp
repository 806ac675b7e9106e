// chromasweep.scr: the automaton as a Windows screensaver. Screen Saver
// Settings runs it as
//   /s          full screen (the screensaver itself): until a key, a click or
//               a pointer movement of more than a few pixels;
//   /p HWND     in the settings' small preview window (also /p:HWND), until
//               that window goes;
//   /c[:HWND]   the settings dialog (also with no argument);
// the switches in either case, with / or -. Its pacing and settings are the
// XScreenSaver module's (saver/pacing.h): the time between frames, the
// generations a frame, when to start again with the next seed, the first
// seed; kept per user in the registry (HKEY_CURRENT_USER\Software\chromasweep).
#include "cli/seed.h"
#include "display/gdidisplay.h"
#include "driver.h"
#include "platform/display.h"
#include "platform/progname.h"
#include "platform/stdfds.h"
#include "platform/stopsignals.h"
#include "saver/pacing.h"
#include "windows/settings.h"

#include <windows.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const wchar_t KEY[] = L"Software\\chromasweep";

// The settings, as kept.
struct settings {
    saverpace pace;
    bool seeded = false;
    long seed = 0;
};

// A number kept under name, if it is there and from min to max.
void readnumber(HKEY key, const wchar_t* name, long min, long max, long& value) {
    DWORD v = 0, size = sizeof v, type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && static_cast<long>(v) >= min && static_cast<long>(v) <= max)
        value = static_cast<long>(v);
}

settings readsettings() {
    settings s;
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return s;
    readnumber(key, L"Delay", 0, 10000000, s.pace.delay);
    readnumber(key, L"Every", 1, 1000, s.pace.every);
    readnumber(key, L"Restart", 0, 2147483647L, s.pace.restart);
    char text[32] = {};
    DWORD size = sizeof text - 1, type = 0;
    std::string why;
    if (RegQueryValueExA(key, "Seed", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ && text[0] != '\0')
        s.seeded = seedvalue(text, SEEDLOW, s.seed, why);
    RegCloseKey(key);
    return s;
}

void writesettings(const settings& s) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    const struct {
        const wchar_t* name;
        long value;
    } numbers[] = {
        {L"Delay", s.pace.delay}, {L"Every", s.pace.every}, {L"Restart", s.pace.restart}};
    for (const auto& n : numbers) {
        const DWORD v = static_cast<DWORD>(n.value);
        RegSetValueExW(key, n.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    }
    const std::string seed = s.seeded ? std::to_string(s.seed) : "";
    RegSetValueExA(key, "Seed", 0, REG_SZ, reinterpret_cast<const BYTE*>(seed.c_str()),
                   static_cast<DWORD>(seed.size() + 1));
    RegCloseKey(key);
}

// --- the settings dialog ---------------------------------------------------

// The number in an edit field, from min to max; false (the field chosen)
// when it is none.
bool fieldnumber(HWND dialog, int id, long min, long max, long& value) {
    BOOL ok = FALSE;
    const UINT v = GetDlgItemInt(dialog, id, &ok, FALSE);
    if (!ok || static_cast<long>(v) < min || static_cast<long>(v) > max) {
        SendDlgItemMessageW(dialog, id, EM_SETSEL, 0, -1);
        SetFocus(GetDlgItem(dialog, id));
        return false;
    }
    value = static_cast<long>(v);
    return true;
}

INT_PTR CALLBACK settingsproc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: {
        const settings s = readsettings();
        SetDlgItemInt(dialog, IDC_DELAY, static_cast<UINT>(s.pace.delay / 1000), FALSE);
        SetDlgItemInt(dialog, IDC_EVERY, static_cast<UINT>(s.pace.every), FALSE);
        SetDlgItemInt(dialog, IDC_RESTART, static_cast<UINT>(s.pace.restart), FALSE);
        SetDlgItemTextA(dialog, IDC_SEED, s.seeded ? std::to_string(s.seed).c_str() : "");
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            settings s;
            long ms = 0;
            if (!fieldnumber(dialog, IDC_DELAY, 0, 10000, ms) ||
                !fieldnumber(dialog, IDC_EVERY, 1, 1000, s.pace.every) ||
                !fieldnumber(dialog, IDC_RESTART, 0, 2147483647L, s.pace.restart))
                return TRUE;
            s.pace.delay = ms * 1000;
            char text[32] = {};
            GetDlgItemTextA(dialog, IDC_SEED, text, sizeof text);
            std::string why;
            if (text[0] != '\0' && !seedvalue(text, SEEDLOW, s.seed, why)) {
                SendDlgItemMessageW(dialog, IDC_SEED, EM_SETSEL, 0, -1);
                SetFocus(GetDlgItem(dialog, IDC_SEED));
                return TRUE;
            }
            s.seeded = text[0] != '\0';
            writesettings(s);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// --- showing ---------------------------------------------------------------

std::atomic<bool> stopped{false};
bool isstopped() {
    return stopped.load();
}
void onstop() {
    stopped.store(true);
}
int waitinput(int ms) {
    return keywait(ms, isstopped);
}

// /s (parent nullptr) or /p: the run, until a key, the pointer, the
// preview's window going, or a stop. 0, or 1 when no window could be had.
int show(int mode, HWND parent) {
    catchstopsignals(onstop);
    gdisaver(mode, parent);
    windowshowonly();
    selectdisplay(&windowdisplay);
    const settings s = readsettings();
    run r;
    if (startrun(r, s.seeded ? s.seed : NOSEED) != 0) return 1;
    paceframes(r, s.pace, isstopped, windowshow, waitinput);
    stoprun(r);
    return 0;
}

// A window handle as Screen Saver Settings gives it (decimal).
HWND handleof(const char* text) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    return end != text && *end == '\0' ? reinterpret_cast<HWND>(static_cast<uintptr_t>(v))
                                       : nullptr;
}

void usage(const char* why) {
    std::fprintf(stderr,
                 "%s: %s\n"
                 "Usage: chromasweep.scr [/s | /p HWND | /c[:HWND]]\n",
                 programname(), why);
}

} // namespace

int main(int argc, char** argv) {
    openstdfds();
    setprogramname("chromasweep.scr");
    // The switch: /s, /p, /c (or -s ...), any case, a handle after a colon
    // or as the next argument.
    const char* arg = argc > 1 ? argv[1] : "/c";
    if ((arg[0] != '/' && arg[0] != '-') || arg[1] == '\0') {
        usage("unknown switch");
        return 2;
    }
    const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(arg[1])));
    const char* value = arg[2] == ':' ? arg + 3 : arg[2] == '\0' && argc > 2 ? argv[2] : nullptr;
    if (arg[2] != '\0' && arg[2] != ':') {
        usage("unknown switch");
        return 2;
    }
    switch (kind) {
    case 's':
        return show(GDISCREEN, nullptr);
    case 'p': {
        const HWND parent = value ? handleof(value) : nullptr;
        if (parent == nullptr || !IsWindow(parent)) {
            usage("/p needs the preview window's handle");
            return 2;
        }
        return show(GDIPREVIEW, parent);
    }
    case 'c': {
        const HWND owner = value ? handleof(value) : nullptr;
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SETTINGS),
                        owner ? owner : GetForegroundWindow(), settingsproc, 0);
        return 0;
    }
    }
    usage("unknown switch");
    return 2;
}
