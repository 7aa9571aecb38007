// The reader half of the file corpus (file_corpus.sh): every file of FOLDER/corpus.txt read as the
// module's ReadImage reads it, with its colour table, and its pixels compared with ImageMagick's
// decoding of the same file (FILE.rgb: red, green, blue, of 8 or 16 bits, low byte first).
//   file_corpus FOLDER
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "vision/core/binding/vision_library.h"

namespace {

// The samples of an image as red, green and blue of `depth` bits, or an empty list for an image type
// that has no such form.
std::vector<double> Samples(const TavoImage* image, const uint8_t* table, int32_t colours, int depth) {
    // Type and size come from the image itself, because reading a file may have changed the type
    // the image was created with.
    int32_t type = -1, width = 0, height = 0;
    tavoGetImageType(image, &type);
    tavoGetImageSize(image, &width, &height);
    int32_t columns = 0, rows = 0;
    // The rectangle is top, left, height, width. The copy is a library block, so each way out
    // below a non-null block has to free it.
    auto* block = static_cast<uint8_t*>(tavoImageToArray(image, tavoMakeRect(0, 0, height, width), &columns, &rows));
    std::vector<double> samples;
    if (!block) return samples;
    // Scaling by 257 maps the 8-bit range exactly onto the 16-bit one: 255 * 257 = 65535. The
    // narrow factor goes back the same way, 65535 / 257 = 255, and at 16 bits leaves values as
    // they are.
    const double wide = depth == 16 ? 257.0 : 1.0;  // an 8-bit value at 16 bits
    const double narrow = depth == 16 ? 1.0 : 1 / 257.0;
    for (int p = 0; p < width * height; ++p) {
        switch (type) {
            case kTavoImageU8:
                // With a colour table the pixel is an index to three bytes: index 5 takes
                // table[15], table[16] and table[17]. Without one the grey value is repeated three
                // times, as the reference holds three samples a pixel.
                for (int c = 0; c < 3; ++c)
                    samples.push_back(wide * (colours > 0 ? table[3 * block[p] + c] : block[p]));
                break;
            case kTavoImageU16: {
                uint16_t v;
                // memcpy reads the 16-bit value from a byte block without breaking the aliasing
                // and alignment rules of a pointer cast.
                std::memcpy(&v, block + 2 * p, 2);
                for (int c = 0; c < 3; ++c) samples.push_back(std::round(narrow * v));
                break;
            }
            case kTavoImageSGL: {  // ImageMagick's floating-point samples run from 0 to 1
                float v;
                std::memcpy(&v, block + 4 * p, 4);
                for (int c = 0; c < 3; ++c) samples.push_back(std::round(v * (depth == 16 ? 65535.0 : 255.0)));
                break;
            }
            case kTavoImageRGB32:
                // The bytes lie as blue, green, red, fourth, so 2 - c turns them round: c = 0
                // takes byte 2, which is red. The fourth byte is left out.
                for (int c = 0; c < 3; ++c) samples.push_back(wide * block[4 * p + 2 - c]);
                break;
            case kTavoImageRGBU64:
                for (int c = 0; c < 3; ++c) {
                    uint16_t v;
                    // The same order in 16-bit words: for red, c = 0 and the word starts at byte 4
                    // of the pixel's eight.
                    std::memcpy(&v, block + 8 * p + 2 * (2 - c), 2);
                    samples.push_back(std::round(narrow * v));
                }
                break;
            default:
                // Other types have no red, green and blue form. The empty list differs in length
                // from a reference that has samples, and main then reports the file as a failure.
                tavoPrivFreeObject(block);
                return {};
        }
    }
    tavoPrivFreeObject(block);
    return samples;
}

// Reads the raw samples of the reference file. A file that cannot be opened gives an empty list
// rather than an error, and the comparison of lengths in main catches that.
std::vector<double> Reference(const std::string& path, int depth) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> samples;
    if (depth == 16) {
        // Joins the low and the high byte: 0x34 followed by 0x12 gives 0x1234. The bound i + 1
        // drops an odd last byte instead of reading past the end.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) samples.push_back(bytes[i] | bytes[i + 1] << 8);
    } else {
        samples.assign(bytes.begin(), bytes.end());
    }
    return samples;
}

}  // namespace

// Works through the list, one file a line, and goes on after a failure so that one run reports
// them all. The exit code is 2 for wrong usage, 1 for failures and 0 for success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: file_corpus FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "\\";
    std::ifstream list(folder + "corpus.txt");
    std::string line;
    int files = 0, failures = 0;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string name;
        int depth = 8;
        double tolerance = 0;
        // A line needs all three fields: name, depth and tolerance. Blank or short lines are
        // skipped and not counted as files.
        if (!(fields >> name >> depth >> tolerance)) continue;
        ++files;
        const std::string path = folder + name;
        TavoImage* image = tavoCreateImage(kTavoImageU8, 2);
        // Room for 256 entries of red, green and blue, one for each value an 8-bit pixel can have.
        uint8_t table[256 * 3] = {};
        int32_t colours = 0;
        if (!tavoPrivReadImage(image, path.c_str(), table, &colours)) {
            // The code has to be printed before tavoClearError resets it. This path frees the
            // image itself, because continue skips the release further down.
            std::printf("%s: not read, error %08X\n", name.c_str(), static_cast<unsigned>(tavoGetLastError()));
            tavoClearError();
            tavoPrivFreeObject(image);
            ++failures;
            continue;
        }
        const std::vector<double> ours = Samples(image, table, colours, depth);
        const std::vector<double> theirs = Reference(path + ".rgb", depth);
        // Type and size are fetched before the image is freed, since the message about a wrong
        // sample count prints them.
        int32_t type = -1, width = 0, height = 0;
        tavoGetImageType(image, &type);
        tavoGetImageSize(image, &width, &height);
        tavoPrivFreeObject(image);
        // The lengths must agree before the loop below, which indexes both lists with one counter.
        if (ours.size() != theirs.size()) {
            std::printf("%s: read as type %d, %d x %d: %zu samples where ImageMagick has %zu\n", name.c_str(), type,
                        width, height, ours.size(), theirs.size());
            ++failures;
            continue;
        }
        double sum = 0, most = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const double d = std::abs(ours[i] - theirs[i]);
            sum += d, most = std::max(most, d);
        }
        // The guard avoids dividing by zero when there are no samples.
        const double mean = ours.empty() ? 0 : sum / ours.size();
        // Tolerance 0 demands that each sample is equal; otherwise only the mean counts.
        // Tolerances are given in 8-bit steps, so at 16 bits a tolerance of 2 allows a mean of 2 *
        // 257 = 514.
        const bool right = tolerance == 0 ? most == 0 : mean <= tolerance * (depth == 16 ? 257 : 1);
        if (!right) {
            std::printf("%s: pixels differ from ImageMagick's by %.3f on average, %.0f at most\n", name.c_str(), mean,
                        most);
            ++failures;
        }
    }
    std::printf("%d files, %d not read right\n", files, failures);
    // An empty or missing corpus.txt gives no files and also ends with 1, so a run that compared
    // nothing does not pass.
    return files > 0 && failures == 0 ? 0 : 1;
}
