// Reading photographs of codes: a folder of sets, each SET/NAME.png with the text it holds in
// NAME.txt, the set's name beginning with its symbology. For each set: how many were read with the
// right text, how many with a wrong one, and how many the readers do not know. The size, shape and
// skew options are opened up, as a user would who does not know the pictures.
#include "bench/code_samples.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/code_readers.h"
#include "tests/support/com.h"

namespace bench {
namespace {

using test::Call;
using test::ComPtr;
using test::Get;
using test::Put;
using test::Variant;

std::vector<std::string> Entries(const std::string& folder, bool folders) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (name == "." || name == "..") continue;
        if (folders ? isFolder : (!isFolder && name.size() > 4 && name.substr(name.size() - 4) == ".png"))
            names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether a text read is the one of the file beside the picture: byte for byte, or without the line
// breaks that end the file (a text may hold line breaks of its own, also at its end). A UPC-A code
// reads without the leading 0 of its EAN-13 form, which the file may give.
bool Matches(const std::string& read, std::string expected, bool upca) {
    if (read == expected) return true;
    if (upca && expected.size() == 13 && expected[0] == '0' && read == expected.substr(1)) return true;
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();
    return read == expected;
}

// Pictures whose files may not hold what their codes do, with the text that the code itself holds.
struct Doubt {
    const char* picture;  // SET/NAME
    const char* coded;
};
constexpr Doubt kDoubts[] = {
    {"ean13-2/23", "9784872348880"},  // the number printed under the bars
    {"code39-1/code32-1", "3PRM8N"},  // a Code 32, whose Code 39 text this is
};

const char* DoubtedText(const std::string& picture) {
    for (const Doubt& doubt : kDoubts)
        if (picture == doubt.picture) return doubt.coded;
    return nullptr;
}

constexpr short kCodabar = 1;

struct Reader : CodeReaders {
    ComPtr<IDispatch> barcodes = test::Create("RkTavoBarcodeReport");

    Reader() {
        Put(matrixSearch.Get(), "SkewDegreesAllowed", 40L);
        Put(qrSize.Get(), "MinSize", 1L);
        Put(qrSize.Get(), "MaxSize", 0L);
        Put(qrSearch.Get(), "SkewDegreesAllowed", 40L);
    }

    // The texts read; false when no reader knows the set's symbology.
    bool Read(const std::string& set, IDispatch* image, std::vector<std::string>* texts) {
        auto oneDimensional = [&](short type) {
            if (Call(vision.Get(), "ReadBarcode", {Variant(image), type, Variant(barcodes.Get())}).Long() != 0) return;
            const long count = Get(barcodes.Get(), "Count").Long();
            for (long i = 1; i <= count; ++i) {
                ComPtr<IDispatch> item = test::AsObject(Call(barcodes.Get(), "Item", {i}));
                std::string text = Get(item.Get(), "Text").Text();
                // Codabar's start and stop characters are the report's output characters; the
                // samples' texts hold them.
                if (type == kCodabar)
                    text =
                        Get(item.Get(), "OutputCharacter1").Text() + text + Get(item.Get(), "OutputCharacter2").Text();
                texts->push_back(text);
            }
        };
        // The one-dimensional symbologies by the names their sets begin with, and their type bits.
        static const struct {
            const char* name;
            short type;
        } kLinear[] = {{"codabar", kCodabar}, {"code39", 2},       {"code93", 4}, {"code128", 8},
                       {"ean8", 16},          {"ean13", 32},       {"itf", 64},   {"msi", 128},
                       {"upca", 256},         {"pharmacode", 512}, {"rss", 1024}};
        for (const auto& linear : kLinear)
            if (set.rfind(linear.name, 0) == 0) return oneDimensional(linear.type), true;
        if (set.rfind("datamatrix", 0) == 0) {
            for (bool rectangle : {false, true}) {
                Put(matrixDescription.Get(), "Rectangle", rectangle);
                const std::string text = ReadDataMatrix(image);
                if (!text.empty()) {
                    texts->push_back(text);
                    break;
                }
            }
            return true;
        }
        if (set.rfind("pdf417", 0) == 0) {
            const std::string text = ReadPDF417(image);
            if (!text.empty()) texts->push_back(text);
            return true;
        }
        if (set.rfind("qrcode", 0) == 0) {
            const std::string text = ReadQR(image);
            if (!text.empty()) texts->push_back(text);
            return true;
        }
        return false;
    }
};

}  // namespace

int RunCodeSamples(const std::string& folder) {
    Reader reader;
    std::printf("%-16s %8s %8s %8s %10s\n", "set", "pictures", "read", "misread", "ms/picture");
    long allPictures = 0, allRead = 0, allMisread = 0;
    for (const std::string& set : Entries(folder, true)) {
        const std::string path = folder + "\\" + set;
        long pictures = 0, read = 0, misread = 0;
        bool known = true;
        double seconds = 0;
        for (const std::string& file : Entries(path, false)) {
            const std::string stem = file.substr(0, file.size() - 4);
            const std::string expected = FileText(path + "\\" + stem + ".txt");
            ComPtr<IDispatch> image = test::Create("RkTavoBuffer");
            if (Call(reader.vision.Get(), "ReadImage", {Variant(image.Get()), (path + "\\" + file).c_str()}).Long() !=
                0)
                continue;
            ++pictures;
            std::vector<std::string> texts;
            const auto start = std::chrono::steady_clock::now();
            known = reader.Read(set, image.Get(), &texts);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (texts.empty()) {
                if (known) std::printf("    not read %s/%s\n", set.c_str(), file.c_str());
                continue;
            }
            const char* doubted = DoubtedText(set + "/" + stem);
            if (Matches(texts.front(), expected, set.rfind("upca", 0) == 0)) {
                ++read;
            } else if (doubted && texts.front() == doubted) {
                ++read, std::printf("    read %s/%s as its code holds: \"%s\"\n", set.c_str(), file.c_str(), doubted);
            } else {
                ++misread, std::printf("    misread %s/%s: \"%s\"\n", set.c_str(), file.c_str(), texts.front().c_str());
            }
        }
        if (!known) {
            std::printf("%-16s %8ld %8s %8s %10s\n", set.c_str(), pictures, "-", "-", "no reader");
        } else {
            std::printf("%-16s %8ld %8ld %8ld %10.1f\n", set.c_str(), pictures, read, misread,
                        pictures ? 1000 * seconds / pictures : 0.0);
        }
        allPictures += pictures, allRead += read, allMisread += misread;
    }
    std::printf("%-16s %8ld %8ld %8ld\n", "all", allPictures, allRead, allMisread);
    return allMisread ? 1 : 0;
}

}  // namespace bench
