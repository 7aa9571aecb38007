// The clipboard, as a device-independent bitmap: U8 images with their colour table (grey unless one
// is given), RGB32 images as 24-bit colour. Reading takes any bitmap the BMP reader takes.
#include <algorithm>
#include <windows.h>

#include <cstring>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/files/codec.h"

namespace hv {
namespace {

// The clipboard is opened for one operation and always closed again.
class OpenedClipboard {
  public:
    // Another program may hold the clipboard for a moment, so opening is tried up to ten times
    // with a 10 ms pause after each failure. If every try fails, the operation ends with
    // kTavoErrorClipboard after roughly a tenth of a second.
    OpenedClipboard() {
        for (int attempt = 0; attempt < 10 && !open_; ++attempt) {
            open_ = OpenClipboard(nullptr) != 0;
            if (!open_) Sleep(10);
        }
        Require(open_, kTavoErrorClipboard);
    }
    ~OpenedClipboard() {
        if (open_) CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;

  private:
    bool open_ = false;
};

void PutImage(const TavoImage& image, const ColorTable& colors) {
    // The BMP writer's file without its 14-byte file header is the bitmap.
    const std::vector<uint8_t> file = EncodeBMP(image, false, colors);
    const std::size_t bytes = file.size() - 14;
    // SetClipboardData takes a movable global block, so the bytes are written through a lock that
    // is released before the block is handed over.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    Require(memory != nullptr, kTavoErrorMemoryFull);
    void* data = GlobalLock(memory);
    std::memcpy(data, file.data() + 14, bytes);
    GlobalUnlock(memory);
    // Opened only once the bitmap is complete, so that encoding does not keep other programs
    // waiting.
    OpenedClipboard clipboard;
    if (!EmptyClipboard() || !SetClipboardData(CF_DIB, memory)) {
        // The block is still ours when the handover fails. After a successful SetClipboardData it
        // belongs to the system and must not be freed here.
        GlobalFree(memory);
        Raise(kTavoErrorClipboard);
    }
}

// Reads the clipboard's bitmap into the image; false when the clipboard holds none.
bool TakeImage(TavoImage& image, ColorTable& colors) {
    OpenedClipboard clipboard;
    if (!IsClipboardFormatAvailable(CF_DIB)) return false;
    HANDLE memory = GetClipboardData(CF_DIB);
    Require(memory != nullptr, kTavoErrorClipboard);
    const auto* data = static_cast<const uint8_t*>(GlobalLock(memory));
    Require(data != nullptr, kTavoErrorClipboard);
    const std::size_t size = GlobalSize(memory);
    // The BMP reader wants a whole file, so 14 zeroed bytes are left in front of the bitmap for
    // the file header that the clipboard leaves out.
    std::vector<uint8_t> file(14 + size);
    std::memcpy(file.data() + 14, data, size);
    GlobalUnlock(memory);
    // Checked before the header is copied out, because a shorter block would make that copy run
    // past the end of the vector.
    Require(size >= sizeof(BITMAPINFOHEADER), kTavoErrorClipboard);
    BITMAPINFOHEADER header;
    std::memcpy(&header, file.data() + 14, sizeof header);
    std::size_t tableBytes = 0;
    // The table has four bytes per entry, and a biClrUsed of zero means a full table: 8 bits per
    // pixel give 256 entries, or 1024 bytes.
    if (header.biBitCount <= 8)
        tableBytes =
            4 * (header.biClrUsed ? std::min<std::size_t>(header.biClrUsed, 256) : std::size_t{1} << header.biBitCount);
    // Three 4-byte channel masks follow a plain 40-byte header. Longer headers hold the masks
    // themselves, so nothing is added for them.
    if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER)) tableBytes = 12;
    // Pixels start behind both headers and the table: 14 + 40 + 1024 = 1078 for a full 8-bit
    // table, 54 for plain 24-bit colour.
    const auto offset = static_cast<uint32_t>(14 + header.biSize + tableBytes);
    file[0] = 'B';
    file[1] = 'M';
    std::memcpy(&file[10], &offset, 4);
    // Decoding goes into a scratch image with the target's border, so a bitmap that cannot be
    // decoded leaves the target as it was.
    TavoImage scratch;
    scratch.border = image.border;
    Decoded decoded;
    decoded.image = &scratch;
    DecodeBMP(file, decoded);
    CopyImage(image, scratch);
    colors = decoded.colors;
    return true;
}

}  // namespace
}  // namespace hv

extern "C" {

int32_t HV_CALL tavoImageToClipboard(const TavoImage* image, const TavoRGBValue* palette) {
    return hv::Guarded(0, [&] {
        hv::PutImage(hv::ImageArgument(image), hv::PaletteFromTable(palette));
        return 1;
    });
}

// Returns 1 when an image was read and 2 when the clipboard holds no bitmap. The palette may be
// null; otherwise it needs room for up to 256 entries, and those beyond the decoded table keep
// their old values.
int32_t HV_CALL tavoClipboardToImage(TavoImage* image, TavoRGBValue* palette) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(image);
        hv::ColorTable colors;
        if (!hv::TakeImage(target, colors)) return 2;
        if (palette)
            for (std::size_t i = 0; i < std::min<std::size_t>(colors.size(), 256); ++i) palette[i] = colors[i];
        return 1;
    });
}

int32_t HV_CALL tavoPrivWriteImageToClipboard(const TavoImage* image, const TavoHandle* palette) {
    return hv::Guarded(0, [&] {
        hv::PutImage(hv::ImageArgument(image), hv::PaletteFromHandle(palette));
        return 1;
    });
}

// An empty clipboard is no error here: the result is 1 with *hasImage left at 0. The table is
// packed as red, green, blue, so a full one takes 768 bytes, and count is filled only when
// rgbTable is given too.
int32_t HV_CALL tavoPrivReadImageFromClipboard(TavoImage* image, int32_t* hasImage, uint8_t* rgbTable, int32_t* count) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(image);
        hv::Require(hasImage != nullptr, kTavoErrorInvalidParameter);
        *hasImage = 0;
        if (count) *count = 0;
        hv::ColorTable colors;
        if (!hv::TakeImage(target, colors)) return 1;
        *hasImage = 1;
        const std::size_t n = std::min<std::size_t>(colors.size(), 256);
        if (rgbTable) {
            for (std::size_t i = 0; i < n; ++i) {
                rgbTable[3 * i] = colors[i].red;
                rgbTable[3 * i + 1] = colors[i].green;
                rgbTable[3 * i + 2] = colors[i].blue;
            }
            if (count) *count = static_cast<int32_t>(n);
        }
        return 1;
    });
}

}  // extern "C"
