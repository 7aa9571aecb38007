// Reading a DataMatrix, a QR or a PDF417 code in a 1280 x 1024 picture, and looking through a picture without
// one, against one 5 x 5 Gaussian blur of the same picture on one thread.
#include <windows.h>
#include <oleauto.h>

#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench.h"
#include "bench/code_readers.h"
#include "bench/images.h"
#include "tests/support/com.h"

namespace {

using bench::ImageOf;
using test::ComPtr;

// A 26 x 26 ECC 200 symbol, encoded elsewhere.
const char* const kSymbol[] = {"AAAAAA8", "F94FDA4", "D955F40", "F890F8C", "9E0CDA8", "D74B714", "9855458",
                               "AEA2B24", "93050C8", "81CA61C", "9838470", "ABB1C04", "FCA66E8", "C858C84",
                               "C088F30", "9BA5204", "E3E7CC0", "C846E14", "9EF9C30", "B7189F4", "A6B7F38",
                               "8041934", "8E86AD8", "B7439EC", "80A17D0", "FFFFFFC"};
const char* const kText = "The_quick_brown_fox_jumps_over_the_lazy_dog_0123456789";
// A 25 x 25 QR code (version 2) of "HELLO WORLD", encoded elsewhere.
const char* const kQRSymbol[] = {"FEC9BF8", "82B3208", "BA172E8", "BAE8AE8", "BA4C2E8", "8252208", "FEAABF8",
                                 "00EE000", "B716A58", "F931BA8", "0623458", "F97F4B8", "8200A18", "31B40C8",
                                 "4B6A748", "B0AD148", "2690FB0", "00CC8D8", "FE99A80", "82898E0", "BA7DFB0",
                                 "BACFD88", "BA9DC90", "8261948", "FE8B708"};
const char* const kQRText = "HELLO WORLD";
// A PDF417 symbol of 8 rows and 4 data columns, encoded elsewhere: a row of hexadecimal a row.
const char* const kPdf417Symbol[] = {"FF547D5F2B9C1DD98FB5E50C1BA9C1FD148", "FF547EA3BCBB9C372A7E753C43D481FD148",
                                     "FF546A7C27DA19C4E8E264784BA8FDFD148", "FF546BCFB05315EF088D863B22BEF9FD148",
                                     "FF5475C3382C5D302D39060BA3D739FD148", "FF547AF22605D44F0897863E4BAFA1FD148",
                                     "FF5474EFBEAF971ECCD8C4161A9CE1FD148", "FF547D2C25FB9ED82F5EF7A632BF71FD148"};
const char* const kPdf417Text = "PDF417 reads Text: a-b, c@d #42!";

// A textured scene; with a code of `columns` x `rows` cells, each `cellWidth` x `cellHeight` pixels,
// turned by 20 degrees, off centre.
cv::Mat Scene(const char* const* symbol = nullptr, int columns = 0, int rows = 0, int cellWidth = 8,
              int cellHeight = 8) {
    cv::Mat picture(1024, 1280, CV_8U);
    // The greys run from 90 to 169, as randu leaves out the upper bound, so the texture stays
    // between the dark 25 and the light 230 of a code's cells. Drawing from OpenCV's running
    // random state gives each call another texture.
    cv::randu(picture, 90, 170);
    cv::GaussianBlur(picture, picture, {9, 9}, 3);
    if (symbol) {
        cv::Mat code(rows * cellHeight, columns * cellWidth, CV_8U);
        for (int y = 0; y < code.rows; ++y)
            for (int x = 0; x < code.cols; ++x) {
                // One character holds four cells, the leftmost in its highest bit. At 8 pixels a
                // cell, x = 44 is cell 5, so character 1 and, by the shift 3 - 5 % 4 = 2, its
                // second bit from the left. A row of 26 cells takes seven characters, whose last
                // two bits are not looked at.
                const char h = symbol[y / cellHeight][x / cellWidth / 4];
                // Digits and capital letters only: '7' gives 7 and 'B' gives 66 - 65 + 10 = 11. A
                // small letter would come out above 15 and spoil the cells.
                const int v = h <= '9' ? h - '0' : h - 'A' + 10;
                code.at<unsigned char>(y, x) = (v >> (3 - (x / cellWidth) % 4)) & 1 ? 25 : 230;
            }
        // The border has the grey of the light cells and is 32 pixels wide, four cells at the
        // default size. The turn below fills what it brings in from outside with the same grey, so
        // no dark wedges appear in the corners.
        cv::Mat framed(code.rows + 64, code.cols + 64, CV_8U, cv::Scalar(230));
        code.copyTo(framed(cv::Rect(32, 32, code.cols, code.rows)));
        const cv::Mat turn = cv::getRotationMatrix2D({framed.cols / 2.0f, framed.rows / 2.0f}, 20, 1);
        cv::Mat turned;
        cv::warpAffine(framed, turned, turn, framed.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(230));
        // The target is a view into the picture, so the copy writes there in place. The view must
        // lie inside the picture, or OpenCV throws: from (700, 400) there is room for 580 x 624
        // pixels, and the widest frame used here has 137 * 3 + 64 = 475.
        turned.copyTo(picture(cv::Rect(700, 400, turned.cols, turned.rows)));
    }
    return picture;
}

// Pictures and module images shared by the figures below. Members are initialised in the order
// they are declared, so each matrix must stand before the image made from it.
struct Codes : bench::CodeReaders {
    // `without` serves the three figures that have nothing to find. `out` takes the blur, so its
    // memory is allocated on the first run and reused after that.
    cv::Mat withCode = Scene(kSymbol, 26, 26), withQR = Scene(kQRSymbol, 25, 25), without = Scene(), out;
    // Three pixels a module, rows three modules high.
    cv::Mat withPdf417 = Scene(kPdf417Symbol, 137, 8, 3, 9);
    ComPtr<IDispatch> codeImage = ImageOf(withCode), qrImage = ImageOf(withQR), emptyImage = ImageOf(without);
    ComPtr<IDispatch> pdf417Image = ImageOf(withPdf417);
    Codes() {
        test::Put(qrSize.Get(), "MinSize", 6L);
        test::Put(qrSize.Get(), "MaxSize", 10L);
    }
};

Codes& Objects() {
    // Made on first use and never deleted. The lambdas below call this when they run, so building
    // a Figure creates no module object, and no static destructor releases one while the process
    // closes down.
    static Codes* objects = new Codes;
    return *objects;
}

// The reference of the code readers: one blur on one thread. The other figures' references keep their
// threads, so the count is given back.
void Blur(long runs) {
    // Fetched before the thread count is lowered, so that a first call builds the pictures with
    // the usual threads.
    Codes& c = Objects();
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    // The sigma of 0 lets OpenCV derive it from the kernel size.
    for (long i = 0; i < runs; ++i) cv::GaussianBlur(c.withCode, c.out, {5, 5}, 0);
    cv::setNumThreads(threads);
}

const bench::Registration kDataMatrix(bench::Figure{"DataMatrix in 1280 x 1024 against a 5 x 5 blur", 10,
                                                    [](long runs) {
                                                        // The text is dropped in the timed loop; the check
                                                        // at the end of the figure reads the code once more
                                                        // and compares the whole string.
                                                        for (long i = 0; i < runs; ++i)
                                                            Objects().ReadDataMatrix(Objects().codeImage.Get());
                                                    },
                                                    &Blur, 3, 15,
                                                    [] {
                                                        Codes& c = Objects();
                                                        const std::string data = c.ReadDataMatrix(c.codeImage.Get());
                                                        return data == kText ? std::string("read the code")
                                                                             : "FAILED: read \"" + data + "\"";
                                                    }});

// The same reader on the texture alone. No check is passed, so this figure is about time only.
const bench::Registration kNoCode(bench::Figure{"No DataMatrix in 1280 x 1024 against a 5 x 5 blur", 10,
                                                [](long runs) {
                                                    for (long i = 0; i < runs; ++i)
                                                        Objects().ReadDataMatrix(Objects().emptyImage.Get());
                                                },
                                                &Blur, 3, 15});

// Blur works on the DataMatrix picture for the QR and PDF417 figures too. The pictures are equal
// in size, so one reference serves them all.
const bench::Registration kQR(bench::Figure{"QR code in 1280 x 1024 against a 5 x 5 blur", 10,
                                            [](long runs) {
                                                for (long i = 0; i < runs; ++i)
                                                    Objects().ReadQR(Objects().qrImage.Get());
                                            },
                                            &Blur, 3, 15,
                                            [] {
                                                Codes& c = Objects();
                                                const std::string data = c.ReadQR(c.qrImage.Get());
                                                return data == kQRText ? std::string("read the code")
                                                                       : "FAILED: read \"" + data + "\"";
                                            }});

const bench::Registration kNoQR(bench::Figure{"No QR code in 1280 x 1024 against a 5 x 5 blur", 10,
                                              [](long runs) {
                                                  for (long i = 0; i < runs; ++i)
                                                      Objects().ReadQR(Objects().emptyImage.Get());
                                              },
                                              &Blur, 3, 15});

// With cells of 3 x 9 pixels, the 137 x 8 cells cover 411 x 72 pixels before the turn, against 208
// x 208 for the DataMatrix.
const bench::Registration kPdf417(bench::Figure{"PDF417 in 1280 x 1024 against a 5 x 5 blur", 10,
                                                [](long runs) {
                                                    for (long i = 0; i < runs; ++i)
                                                        Objects().ReadPDF417(Objects().pdf417Image.Get());
                                                },
                                                &Blur, 3, 15,
                                                [] {
                                                    Codes& c = Objects();
                                                    const std::string data = c.ReadPDF417(c.pdf417Image.Get());
                                                    return data == kPdf417Text ? std::string("read the code")
                                                                               : "FAILED: read \"" + data + "\"";
                                                }});

// The image is the one the DataMatrix and QR searches get, so the three costs of finding nothing
// can be compared with each other.
const bench::Registration kNoPdf417(bench::Figure{"No PDF417 in 1280 x 1024 against a 5 x 5 blur", 10,
                                                  [](long runs) {
                                                      for (long i = 0; i < runs; ++i)
                                                          Objects().ReadPDF417(Objects().emptyImage.Get());
                                                  },
                                                  &Blur, 3, 15});

}  // namespace
