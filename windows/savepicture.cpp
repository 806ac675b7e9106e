// The explore mode's S on Windows: the picture as a PNG through the
// Windows Imaging Component (part of Windows; no PNG library is built for
// Windows here), the same pixels as the headless tool's --png (without its
// text chunks), named by its run, in the current folder or else the user's
// Pictures folder, never over a file that is there.
#include "record/savepicture.h"

#include "automaton/grid.h"
#include "display/picture.h"
#include "platform/windows/widetext.h"

#include <windows.h>

#include <shlobj.h>
#include <wincodec.h>

#include <string>
#include <vector>

namespace {

// A COM object released when it goes.
template <class T> struct held {
    T* p = nullptr;
    ~held() {
        if (p) p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() { return p; }
};

// The picture (24-bit BGR rows) as a PNG into path, which this call has
// just made empty: S_OK or the failure.
HRESULT encode(const std::wstring& path, const std::vector<BYTE>& bgr) {
    held<IWICImagingFactory> factory;
    HRESULT r = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_PPV_ARGS(&factory));
    held<IWICStream> stream;
    if (SUCCEEDED(r)) r = factory->CreateStream(&stream);
    if (SUCCEEDED(r)) r = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
    held<IWICBitmapEncoder> encoder;
    if (SUCCEEDED(r)) r = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(r)) r = encoder->Initialize(stream.p, WICBitmapEncoderNoCache);
    held<IWICBitmapFrameEncode> frame;
    if (SUCCEEDED(r)) r = encoder->CreateNewFrame(&frame, nullptr);
    if (SUCCEEDED(r)) r = frame->Initialize(nullptr);
    if (SUCCEEDED(r)) r = frame->SetSize(GRIDWIDTH, GRIDHEIGHT);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(r)) r = frame->SetPixelFormat(&format);
    if (SUCCEEDED(r) && format != GUID_WICPixelFormat24bppBGR) r = E_FAIL;
    if (SUCCEEDED(r))
        r = frame->WritePixels(GRIDHEIGHT, GRIDWIDTH * 3, static_cast<UINT>(bgr.size()),
                               const_cast<BYTE*>(bgr.data()));
    if (SUCCEEDED(r)) r = frame->Commit();
    if (SUCCEEDED(r)) r = encoder->Commit();
    return r;
}

// Into folder: the path written, or "" (error set; ERROR_FILE_EXISTS never:
// a taken name gets -2, -3, ...).
std::wstring saveinto(const std::wstring& folder, const std::wstring& base,
                      const std::vector<BYTE>& bgr, DWORD& error) {
    for (int k = 1; k <= 1000; ++k) {
        std::wstring path = folder + L"\\" + base;
        if (k > 1) path += L"-" + std::to_wstring(k);
        path += L".png";
        const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            return L"";
        }
        CloseHandle(h);
        if (SUCCEEDED(encode(path, bgr))) return path;
        DeleteFileW(path.c_str());
        error = ERROR_WRITE_FAULT;
        return L"";
    }
    return L"";
}

} // namespace

std::string savepicture(unsigned seed, long generation, const unsigned char* screen,
                        const unsigned char* palette, std::string& why) {
    unsigned char rgb[256][3];
    showncolours(palette, rgb);
    std::vector<BYTE> bgr(static_cast<std::size_t>(GRIDWIDTH) * GRIDHEIGHT * 3);
    for (int i = 0; i < GRIDWIDTH * GRIDHEIGHT; ++i) {
        bgr[3 * i] = rgb[screen[i]][2];
        bgr[3 * i + 1] = rgb[screen[i]][1];
        bgr[3 * i + 2] = rgb[screen[i]][0];
    }
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    const std::wstring base =
        widetext("chromasweep-" + std::to_string(seed) + "-" + std::to_string(generation));
    wchar_t here[MAX_PATH] = {};
    DWORD error = 0;
    std::wstring path;
    if (GetCurrentDirectoryW(MAX_PATH, here) > 0) path = saveinto(here, base, bgr, error);
    // Where the current folder cannot be written: the Pictures folder.
    PWSTR pictures = nullptr;
    if (path.empty() && SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &pictures)))
        path = saveinto(pictures, base, bgr, error);
    if (pictures) CoTaskMemFree(pictures);
    if (com) CoUninitialize();
    if (path.empty()) {
        why = "cannot be saved here nor in Pictures (Windows error " + std::to_string(error) + ")";
        return "";
    }
    return narrowtext(path);
}
