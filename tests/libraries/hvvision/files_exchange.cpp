// The other half of the exchange with an outside reader and writer (files_exchange.sh):
//   files_exchange write FOLDER   writes our files of two known pictures, and the pictures as raw bytes
//   files_exchange read FOLDER    reads the outside writer's files of the same pictures and compares
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "vision/core/binding/vision_library.h"

namespace {

// The size is fixed for both directions: Difference rejects a file of another size, and the
// outside writer has to use the same one.
constexpr int kWidth = 24, kHeight = 16;
// Runs parallel to kFormats below, with one index for both. A new format needs an entry at the
// same place in each, and the loops in main count to 5.
const char* const kExtensions[] = {"bmp", "png", "tif", "jpg", "jp2"};
const int32_t kFormats[] = {kTavoFileBMP, kTavoFilePNG, kTavoFileTIFF, kTavoFileJPEG, kTavoFileJPEG2000};

// The values index kKinds, so the two must keep the same order. The names there become part of the
// file names.
enum Kind { kGrey, kColour, kWide };
const char* const kKinds[] = {"gray", "rgb", "gray16"};

// Grey: one byte a pixel; colour: red, green, blue; wide: 16-bit grey, low byte first.
std::vector<uint8_t> Picture(Kind kind) {
    // Builds the bytes from the position alone, so that writing, reading and comparing all get the
    // same picture without storing it.
    const bool colour = kind == kColour;
    std::vector<uint8_t> bytes;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (kind == kWide) {
                // The largest value, at x = 23 and y = 15, is 46000 + 1500 + 7 = 47507, which fits
                // 16 bits. It is stored as 0x93, 0xB9.
                const int v = x * 2000 + y * 100 + 7;
                bytes.push_back(static_cast<uint8_t>(v));
                bytes.push_back(static_cast<uint8_t>(v >> 8));
            } else if (!colour) {
                // The sum passes 255 near the lower right corner and the cast wraps it: x = 23, y
                // = 15 gives 230 + 45 = 275, stored as 19.
                bytes.push_back(static_cast<uint8_t>(x * 10 + y * 3));
            } else {
                // The three channels follow x, y and both, so that exchanged channels or axes show
                // up. None of them passes 255: the largest values are 184, 180 and 176.
                bytes.push_back(static_cast<uint8_t>(x * 8));
                bytes.push_back(static_cast<uint8_t>(y * 12));
                bytes.push_back(static_cast<uint8_t>(100 + x * 2 + y * 2));
            }
        }
    return bytes;
}

// Turns the picture's bytes into the library's pixel layout and returns a new image, which the
// caller has to free.
TavoImage* MakeImage(Kind kind) {
    const bool colour = kind == kColour;
    const std::vector<uint8_t> picture = Picture(kind);
    TavoImage* image = tavoCreateImage(colour ? kTavoImageRGB32 : kind == kWide ? kTavoImageU16 : kTavoImageU8, 2);
    std::vector<uint8_t> pixels;
    for (int p = 0; p < kWidth * kHeight; ++p) {
        if (kind == kWide) {
            pixels.insert(pixels.end(), {picture[2 * p], picture[2 * p + 1]});
        } else if (!colour) {
            pixels.push_back(picture[p]);
        } else {
            // The picture has red first, the library's RGB32 blue first, so the three bytes are
            // turned round and a fourth byte of 0 is added.
            pixels.insert(pixels.end(), {picture[3 * p + 2], picture[3 * p + 1], picture[3 * p], 0});
        }
    }
    tavoArrayToImage(image, pixels.data(), kWidth, kHeight);
    return image;
}

// The mean difference of the image's pixels from the picture (grey files may come back as colour).
double Difference(const TavoImage* image, Kind kind) {
    const bool colour = kind == kColour;
    int32_t type = -1, width = 0, height = 0;
    tavoGetImageType(image, &type);
    tavoGetImageSize(image, &width, &height);
    // A wrong size or type gives 1e9, which is above both tolerances in main, so it fails like a
    // bad pixel. The size check also keeps the loop below inside the block and the picture.
    if (width != kWidth || height != kHeight) return 1e9;
    // 16-bit grey has to come back as U16. Plain grey may be U8 or RGB32, while the next line
    // accepts only RGB32 for colour.
    if (kind == kWide ? type != kTavoImageU16 : (type != kTavoImageU8 && type != kTavoImageRGB32)) return 1e9;
    if (colour && type != kTavoImageRGB32) return 1e9;
    int32_t columns = 0, rows = 0;
    auto* block = static_cast<uint8_t*>(tavoImageToArray(image, tavoMakeRect(0, 0, kHeight, kWidth), &columns, &rows));
    const std::vector<uint8_t> picture = Picture(kind);
    double sum = 0;
    for (int p = 0; p < kWidth * kHeight; ++p) {
        if (type == kTavoImageU16) {
            // Both sides are put together from low and high byte, so the difference is in 16-bit
            // steps.
            sum += std::abs((block[2 * p] | block[2 * p + 1] << 8) - (picture[2 * p] | picture[2 * p + 1] << 8));
        } else if (type == kTavoImageU8) {
            sum += std::abs(block[p] - picture[p]);
        } else {
            const uint8_t* px = block + 4 * p;
            // Dividing by 3 makes a colour pixel count as one: a red value that is off by 3 adds
            // 1. For a grey picture each of the three channels is compared with the same grey
            // byte.
            for (int c = 0; c < 3; ++c) sum += std::abs(px[2 - c] - (colour ? picture[3 * p + c] : picture[p])) / 3.0;
        }
    }
    tavoPrivFreeObject(block);
    return sum / (kWidth * kHeight);
}

}  // namespace

// Runs one direction over the three pictures. A failed file is reported and counted, and the rest
// still run.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: files_exchange write|read FOLDER\n");
        return 2;
    }
    // Any mode other than "write" is taken as reading.
    const std::string mode = argv[1], folder = std::string(argv[2]) + "\\";
    int failures = 0;
    for (Kind which : {kGrey, kColour, kWide}) {
        const std::string kind = kKinds[which];
        // 16-bit grey in the formats that hold it.
        auto holds = [&](int f) {
            // Both directions use this test, so the writer and the reader agree on which files
            // exist.
            return which != kWide || kFormats[f] == kTavoFilePNG || kFormats[f] == kTavoFileTIFF;
        };
        if (mode == "write") {
            const std::vector<uint8_t> raw = Picture(which);
            // The stream is a temporary and closes at the end of the statement, so the raw file is
            // complete from there on.
            std::ofstream(folder + kind + ".raw", std::ios::binary)
                .write(reinterpret_cast<const char*>(raw.data()), raw.size());
            TavoImage* image = MakeImage(which);
            for (int f = 0; f < 5; ++f) {
                if (!holds(f)) continue;
                const std::string path = folder + "ours_" + kind + "." + kExtensions[f];
                if (!tavoPrivWriteImage(image, path.c_str(), kFormats[f], nullptr)) {
                    std::printf("writing %s failed: %08X\n", path.c_str(), static_cast<unsigned>(tavoGetLastError()));
                    ++failures;
                }
            }
            // JPEG strips cannot hold 16-bit grey, so this picture ends here; the image is freed
            // first because continue skips the release below.
            if (which == kWide) {
                tavoPrivFreeObject(image);
                continue;
            }
            // TIFF with JPEG strips as well.
            const Priv_TIFFFileOptions jpegStrips{20, 8, 1, 1, 1};
            // The extension jtif keeps this file from overwriting the plain TIFF of the same
            // picture. The writer called decides the format, not the name.
            const std::string strips = folder + "ours_" + kind + ".jtif";
            if (!tavoPrivWriteTIFFFile(image, strips.c_str(), &jpegStrips, nullptr)) {
                std::printf("writing %s failed: %08X\n", strips.c_str(), static_cast<unsigned>(tavoGetLastError()));
                ++failures;
            }
            tavoPrivFreeObject(image);
            continue;
        }
        // Reached only when reading, since the write branch ends in continue.
        for (int f = 0; f < 5; ++f) {
            if (!holds(f)) continue;
            const std::string path = folder + "theirs_" + kind + "." + kExtensions[f];
            // Created as U8 whatever the file holds; the reader sets the type, and Difference
            // checks it.
            TavoImage* image = tavoCreateImage(kTavoImageU8, 2);
            if (!tavoPrivReadImage(image, path.c_str(), nullptr, nullptr)) {
                std::printf("reading %s failed: %08X\n", path.c_str(), static_cast<unsigned>(tavoGetLastError()));
                tavoClearError();
                ++failures;
            } else {
                const bool lossy = kFormats[f] == kTavoFileJPEG || kFormats[f] == kTavoFileJPEG2000;
                const double difference = Difference(image, which);
                // Formats without loss must match exactly. JPEG and JPEG2000 may be off by 6 grey
                // steps on average.
                if (difference > (lossy ? 6.0 : 0.0)) {
                    std::printf("%s differs from the picture by %.2f on average\n", path.c_str(), difference);
                    ++failures;
                }
            }
            tavoPrivFreeObject(image);
        }
    }
    return failures == 0 ? 0 : 1;
}
