// UTF-8 text as Windows' wide characters, and back (the window's title and
// text, file names).
#pragma once

#include <windows.h>

#include <string>

// Both conversions call the Windows converter twice, first without a buffer to learn the length,
// then to fill a string of that size.
inline std::wstring widetext(const std::string& s) {
    // The converter rejects a length of 0.
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

inline std::string narrowtext(const std::wstring& w) {
    if (w.empty()) return {};
    // With an explicit length no terminator is counted; n is in bytes, so a lone é gives 2.
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
    return s;
}
