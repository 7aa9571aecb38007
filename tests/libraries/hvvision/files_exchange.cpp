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

constexpr int kWidth = 24, kHeight = 16;
const char* const kExtensions[] = {"bmp", "png", "tif", "jpg", "jp2"};
const int32_t kFormats[] = {kTavoFileBMP, kTavoFilePNG, kTavoFileTIFF, kTavoFileJPEG, kTavoFileJPEG2000};

// Grey: one byte a pixel; colour: red, green, blue.
std::vector<uint8_t> Picture(bool colour) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (!colour) {
                bytes.push_back(static_cast<uint8_t>(x * 10 + y * 3));
            } else {
                bytes.push_back(static_cast<uint8_t>(x * 8));
                bytes.push_back(static_cast<uint8_t>(y * 12));
                bytes.push_back(static_cast<uint8_t>(100 + x * 2 + y * 2));
            }
        }
    return bytes;
}

TavoImage* MakeImage(bool colour) {
    const std::vector<uint8_t> picture = Picture(colour);
    TavoImage* image = tavoCreateImage(colour ? kTavoImageRGB32 : kTavoImageU8, 2);
    std::vector<uint8_t> pixels;
    for (int p = 0; p < kWidth * kHeight; ++p) {
        if (!colour) {
            pixels.push_back(picture[p]);
        } else {
            pixels.insert(pixels.end(), {picture[3 * p + 2], picture[3 * p + 1], picture[3 * p], 0});
        }
    }
    tavoArrayToImage(image, pixels.data(), kWidth, kHeight);
    return image;
}

// The mean difference of the image's pixels from the picture (grey files may come back as colour).
double Difference(const TavoImage* image, bool colour) {
    int32_t type = -1, width = 0, height = 0;
    tavoGetImageType(image, &type);
    tavoGetImageSize(image, &width, &height);
    if (width != kWidth || height != kHeight || (type != kTavoImageU8 && type != kTavoImageRGB32)) return 1e9;
    if (colour && type != kTavoImageRGB32) return 1e9;
    int32_t columns = 0, rows = 0;
    auto* block = static_cast<uint8_t*>(tavoImageToArray(image, tavoMakeRect(0, 0, kHeight, kWidth), &columns, &rows));
    const std::vector<uint8_t> picture = Picture(colour);
    double sum = 0;
    for (int p = 0; p < kWidth * kHeight; ++p) {
        if (type == kTavoImageU8) {
            sum += std::abs(block[p] - picture[p]);
        } else {
            const uint8_t* px = block + 4 * p;
            for (int c = 0; c < 3; ++c) sum += std::abs(px[2 - c] - (colour ? picture[3 * p + c] : picture[p])) / 3.0;
        }
    }
    tavoPrivFreeObject(block);
    return sum / (kWidth * kHeight);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: files_exchange write|read FOLDER\n");
        return 2;
    }
    const std::string mode = argv[1], folder = std::string(argv[2]) + "\\";
    int failures = 0;
    for (bool colour : {false, true}) {
        const std::string kind = colour ? "rgb" : "gray";
        if (mode == "write") {
            const std::vector<uint8_t> raw = Picture(colour);
            std::ofstream(folder + kind + ".raw", std::ios::binary)
                .write(reinterpret_cast<const char*>(raw.data()), raw.size());
            TavoImage* image = MakeImage(colour);
            for (int f = 0; f < 5; ++f) {
                const std::string path = folder + "ours_" + kind + "." + kExtensions[f];
                if (!tavoPrivWriteImage(image, path.c_str(), kFormats[f], nullptr)) {
                    std::printf("writing %s failed: %08X\n", path.c_str(), static_cast<unsigned>(tavoGetLastError()));
                    ++failures;
                }
            }
            // TIFF with JPEG strips as well.
            const Priv_TIFFFileOptions jpegStrips{20, 8, 1, 1, 1};
            const std::string strips = folder + "ours_" + kind + ".jtif";
            if (!tavoPrivWriteTIFFFile(image, strips.c_str(), &jpegStrips, nullptr)) {
                std::printf("writing %s failed: %08X\n", strips.c_str(), static_cast<unsigned>(tavoGetLastError()));
                ++failures;
            }
            tavoPrivFreeObject(image);
            continue;
        }
        for (int f = 0; f < 5; ++f) {
            const std::string path = folder + "theirs_" + kind + "." + kExtensions[f];
            TavoImage* image = tavoCreateImage(kTavoImageU8, 2);
            if (!tavoPrivReadImage(image, path.c_str(), nullptr, nullptr)) {
                std::printf("reading %s failed: %08X\n", path.c_str(), static_cast<unsigned>(tavoGetLastError()));
                tavoClearError();
                ++failures;
            } else {
                const bool lossy = kFormats[f] == kTavoFileJPEG || kFormats[f] == kTavoFileJPEG2000;
                const double difference = Difference(image, colour);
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
