// The image file dialog: the system's open-file dialog with the caller's filter ("name|pattern|..."),
// widened by a preview of the picture that is selected.
#include <algorithm>
#include <windows.h>

#include <commdlg.h>

#include <cstring>
#include <string>
#include <vector>

#include "text/utf8_text.h"
#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/files/codec.h"
#include "libraries/hvvision/handle/handles.h"

namespace hv {
namespace {

// Replaces the handle's contents with exactly length bytes and adds no terminating zero. An empty
// text just resizes the handle to zero and skips the copy.
void StoreText(TavoHandle* handle, const char* text, std::size_t length) {
    Require(handle != nullptr, kTavoErrorInvalidParameter);
    ResizeHandle(*handle, 1, static_cast<int32_t>(length));
    if (length) std::memcpy(handle->data, text, length);
}

constexpr int kPreviewSize = 160;
constexpr int kPreviewMargin = 10;
// The hook keeps the preview control as a window property under this name, so it needs no global
// state between messages.
constexpr char kPreviewProperty[] = "RkTavoPreview";

// The picture of a file as a bitmap of at most kPreviewSize pixels a side, or null when the file is
// no picture the library reads.
HBITMAP MakePreview(const char* path) {
    TavoImage image;
    try {
        Decoded decoded;
        decoded.image = &image;
        Decode(ReadWholeFile(path), decoded);
    } catch (...) {
        return nullptr;
    }
    if (image.width <= 0 || image.height <= 0) return nullptr;
    // The longer side is fitted to the limit and small pictures are never enlarged: 640 x 480
    // gives a scale of 0.25 and a preview of 160 x 120.
    const double scale = std::min(1.0, double(kPreviewSize) / std::max(image.width, image.height));
    // A very flat picture would round down to nothing: 4000 x 10 scales to a height of 0.4, which
    // is raised to 1.
    const int width = std::max(1, int(image.width * scale)), height = std::max(1, int(image.height * scale));
    BITMAPINFO info{};
    // The negative height makes the rows run from top to bottom, like y below. At 32 bits per
    // pixel the rows need no padding, which the address calculation for q relies on.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    auto* pixels = static_cast<uint8_t*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Takes the nearest source pixel without averaging: at scale 0.25, x = 159 reads
            // column 636. The limits keep a rounding error in the division from reaching past the
            // last column or row.
            const uint8_t* p = image.PixelAddress(std::min(image.width - 1, int(x / scale)),
                                                  std::min(image.height - 1, int(y / scale)));
            uint8_t* q = pixels + (static_cast<std::size_t>(y) * width + x) * 4;
            // The bitmap stores blue, green, red. Channels of 16 bits are cut to their high byte,
            // which comes second in memory, so a U16 value of 0x1234 shows as grey 0x12.
            switch (image.type) {
                case kTavoImageRGB32:
                    q[0] = p[0], q[1] = p[1], q[2] = p[2];
                    break;
                case kTavoImageRGBU64:
                    q[0] = p[1], q[1] = p[3], q[2] = p[5];
                    break;
                case kTavoImageU16:
                case kTavoImageI16:
                    q[0] = q[1] = q[2] = p[1];
                    break;
                default:
                    q[0] = q[1] = q[2] = p[0];
            }
            q[3] = 0;
        }
    return bitmap;
}

UINT_PTR CALLBACK PreviewHook(HWND child, UINT message, WPARAM, LPARAM parameter) {
    // With an Explorer-style dialog the hook gets a child window of the dialog. Resizing, the
    // preview control and the path query concern the dialog itself, which is the parent.
    HWND dialog = GetParent(child);
    if (message == WM_INITDIALOG) {
        RECT window{}, client{};
        GetWindowRect(dialog, &window);
        // Read before the dialog is widened, so client.right is still the old right edge and the
        // preview lands in the added strip of 160 + 2 * 10 = 180 pixels.
        GetClientRect(dialog, &client);
        const int extra = kPreviewSize + 2 * kPreviewMargin;
        SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + extra, window.bottom - window.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        HWND preview =
            CreateWindowExA(WS_EX_CLIENTEDGE, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE,
                            client.right + kPreviewMargin, kPreviewMargin, kPreviewSize, kPreviewSize, dialog, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
        SetPropA(child, kPreviewProperty, preview);
    } else if (message == WM_NOTIFY && (reinterpret_cast<NMHDR*>(parameter)->code == CDN_SELCHANGE ||
                                        reinterpret_cast<NMHDR*>(parameter)->code == CDN_INITDONE)) {
        // The selected file, and at the start the file the dialog was given.
        HWND preview = static_cast<HWND>(GetPropA(child, kPreviewProperty));
        wchar_t path[MAX_PATH * 4] = L"";
        HBITMAP bitmap = nullptr;
        // Without a path, or with a file that cannot be decoded, bitmap stays null and the control
        // below is cleared instead of showing the previous picture.
        if (SendMessageW(dialog, CDM_GETFILEPATH, MAX_PATH * 4, reinterpret_cast<LPARAM>(path)) > 0)
            bitmap = MakePreview(library_text::Utf8(path).c_str());
        if (preview) {
            // STM_SETIMAGE hands back the bitmap shown before. It has to be deleted here, or each
            // change of selection would leak one.
            HANDLE old = reinterpret_cast<HANDLE>(
                SendMessageA(preview, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
            if (old) DeleteObject(old);
        } else if (bitmap) {
            // No control took the new bitmap, so it is released at once.
            DeleteObject(bitmap);
        }
    } else if (message == WM_DESTROY) {
        // The property must be removed before its window is gone, and the last bitmap is taken
        // back from the control and deleted.
        HWND preview = static_cast<HWND>(RemovePropA(child, kPreviewProperty));
        if (preview) {
            HANDLE old = reinterpret_cast<HANDLE>(SendMessageA(preview, STM_SETIMAGE, IMAGE_BITMAP, 0));
            if (old) DeleteObject(old);
        }
    }
    // Zero leaves the message to the dialog's own processing.
    return 0;
}

}  // namespace
}  // namespace hv

// Both cancelling and choosing return 1, told apart by *cancelled. resultA gets the chosen path,
// or the folder when several files are chosen; resultB gets the whole list for a multiple
// selection and is otherwise empty.
extern "C" int32_t HV_CALL tavoPrivShowFileDialog(const char* initialDirectory, uint8_t multipleSelection,
                                                  const char* fileName, const char* defaultExtension,
                                                  const char* filter, int32_t filterIndex, const char* title,
                                                  int32_t flags, TavoHandle* resultA, TavoHandle* resultB,
                                                  int32_t* cancelled, int32_t) {
    return hv::Guarded(0, [&] {
        hv::Require(cancelled != nullptr, kTavoErrorInvalidParameter);
        *cancelled = 0;
        hv::Require(resultA != nullptr && resultB != nullptr, kTavoErrorInvalidParameter);
        // The filter's bars become the zeros the system expects.
        std::wstring filters = library_text::Wide(filter);
        for (wchar_t& c : filters)
            if (c == L'|') c = L'\0';
        // The system ends the filter list at two zeros: this one and the string's own terminator.
        // "Images|*.bmp" becomes Images, zero, *.bmp, zero, zero.
        filters.push_back(L'\0');
        // A multiple selection returns all its names in this one buffer, hence the much larger
        // size.
        std::vector<wchar_t> names(multipleSelection ? 65536 : MAX_PATH * 4, L'\0');
        const std::wstring initialName = library_text::Wide(fileName);
        // An overlong initial name is cut so that the last element stays zero.
        std::copy_n(initialName.begin(), std::min(initialName.size(), names.size() - 1), names.begin());
        // The dialog structure only points into these strings, so they must live until the dialog
        // has closed.
        const std::wstring folder = library_text::Wide(initialDirectory), caption = library_text::Wide(title),
                           extension = library_text::Wide(defaultExtension);
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.lpstrFilter = filters.c_str();
        dialog.nFilterIndex = static_cast<DWORD>(std::max(filterIndex, 0));
        dialog.lpstrFile = names.data();
        dialog.nMaxFile = static_cast<DWORD>(names.size());
        dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
        dialog.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
        dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
        dialog.lpfnHook = hv::PreviewHook;
        // Of the caller's flags only these two are let through; the hook and Explorer bits are
        // always set because the preview depends on them.
        dialog.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY |
                       (static_cast<DWORD>(flags) & (OFN_NOCHANGEDIR | OFN_ALLOWMULTISELECT));
        if (multipleSelection) dialog.Flags |= OFN_ALLOWMULTISELECT;
        // A zero result means either cancelled or failed. Only a cancelled dialog leaves the
        // extended error at 0.
        if (!GetOpenFileNameW(&dialog)) {
            hv::Require(CommDlgExtendedError() == 0, kTavoErrorDialog);
            *cancelled = 1;
            hv::StoreText(resultA, "", 0);
            hv::StoreText(resultB, "", 0);
            return 1;
        }
        // Reads up to the first zero: the full path of a single file, or just the folder when
        // several were chosen.
        const std::string first = library_text::Utf8(names.data());
        if (!multipleSelection) {
            hv::StoreText(resultA, first.data(), first.size());
            hv::StoreText(resultB, "", 0);
            return 1;
        }
        // The folder, then each file, zero-separated.
        std::size_t end = 0;
        while (end + 1 < names.size() && !(names[end] == L'\0' && names[end + 1] == L'\0')) ++end;
        // The view keeps the zeros between names but drops the closing pair. For C:\pics with
        // a.bmp and b.bmp, end is 7 + 1 + 5 + 1 + 5 = 19.
        const std::string all = library_text::Utf8(std::wstring_view(names.data(), end));
        hv::StoreText(resultA, first.data(), first.size());
        hv::StoreText(resultB, all.data(), all.size());
        return 1;
    });
}
