// The QR option, report and token objects, and the reading method that has no decoder behind it.
#include <string>

#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

constexpr SCODE kNotInEnumeration = static_cast<SCODE>(0x800A017C);
constexpr SCODE kInvalidArgument = static_cast<SCODE>(0x800A0005);

using QRCodes = VisionTest;

}  // namespace

TEST_F(QRCodes, OptionsReportsAndTokens) {
    const struct {
        const char* progId;
        const char* property;
        long initial;
    } defaults[] = {
        {"RkTavoQRDescriptionOptions", "Dimensions", 0},
        {"RkTavoQRDescriptionOptions", "Polarity", -2},
        {"RkTavoQRDescriptionOptions", "MirrorMode", -2},
        {"RkTavoQRDescriptionOptions", "ModelType", 0},
        {"RkTavoQRSizeOptions", "MinSize", 3},
        {"RkTavoQRSizeOptions", "MaxSize", 7},
        {"RkTavoQRSearchOptions", "EdgeThreshold", 30},
        {"RkTavoQRSearchOptions", "CellFilterMode", -2},
        {"RkTavoQRSearchOptions", "SkewDegreesAllowed", 5},
        {"RkTavoQRCodeReport", "Polarity", -2},
        {"RkTavoQRCodeReport", "CellSampleSize", -2},
        {"RkTavoQRCodeReport", "StreamMode", 0},
    };
    for (const auto& d : defaults) EXPECT_EQ(Get(Create(d.progId).Get(), d.property).Long(), d.initial) << d.property;
    const struct {
        const char* progId;
        const char* property;
        long value;
        SCODE scode;
    } sets[] = {
        {"RkTavoQRDescriptionOptions", "Dimensions", 20, 0},
        {"RkTavoQRDescriptionOptions", "Dimensions", 178, kNotInEnumeration},
        {"RkTavoQRDescriptionOptions", "Dimensions", -2, kNotInEnumeration},
        {"RkTavoQRDescriptionOptions", "ModelType", 4, kNotInEnumeration},
        {"RkTavoQRSearchOptions", "RotationMode", 5, kNotInEnumeration},
        {"RkTavoQRSizeOptions", "MinSize", 9, 0},
        {"RkTavoQRSizeOptions", "MaxSize", -1, kNotInEnumeration},
        {"RkTavoQRCodeReport", "Dimensions", 12, 0},
        {"RkTavoQRCodeReport", "Polarity", -1, 0},
    };
    for (const auto& s : sets) {
        ComPtr<IDispatch> object = Create(s.progId);
        EXPECT_EQ(TryPut(object.Get(), s.property, s.value).scode, s.scode) << s.property << " " << s.value;
        if (!s.scode) {
            EXPECT_EQ(Get(object.Get(), s.property).Long(), s.value);
        }
    }
    ComPtr<IDispatch> tokens = AsObject(Call(vision.Get(), "CreateRkTavoQRDataTokens"));
    EXPECT_EQ(Try(tokens.Get(), "Add", {0L}).scode, kInvalidArgument);
    ComPtr<IDispatch> token = AsObject(Call(tokens.Get(), "Add"));
    EXPECT_EQ(Get(token.Get(), "StreamMode").Long(), 0);
    EXPECT_EQ(Get(token.Get(), "ModeData").Long(), 0);
    EXPECT_EQ(Get(token.Get(), "Data").Text(), "");
    Put(token.Get(), "Data", "01");
    EXPECT_EQ(Get(token.Get(), "Data").Text(), "01");
}

TEST_F(QRCodes, ReadingSaysThatQRCodesCannotBeRead) {
    Put(vision.Get(), "ExceptionOnError", false);
    ComPtr<IDispatch> image = MakeImage(0, 40, 40, std::vector<double>(1600, 200));
    ComPtr<IDispatch> report = AsObject(Call(vision.Get(), "CreateRkTavoQRCodeReport"));
    ComPtr<IDispatch> tokens = Create("RkTavoQRDataTokens");
    Call(tokens.Get(), "Add", {2L});
    const long status =
        Call(vision.Get(), "ReadQRCode",
             {Variant(image.Get()), 0L, Variant(Create("RkTavoQRDescriptionOptions").Get()),
              Variant(Create("RkTavoQRSizeOptions").Get()), Variant(Create("RkTavoQRSearchOptions").Get()),
              Variant(report.Get()), Variant(tokens.Get())})
            .Long();
    EXPECT_NE(status, 0);
    EXPECT_EQ(Call(vision.Get(), "GetErrorText", {status}).Text().find("cannot be read") != std::string::npos, true);
    EXPECT_FALSE(Get(report.Get(), "Found").Bool());
    // The search options are checked first.
    CallResult wrong = Try(vision.Get(), "ReadQRCode",
                           {Variant(image.Get()), 0L, Variant(report.Get()), Variant(report.Get()),
                            Variant(report.Get()), Variant(report.Get())});
    EXPECT_NE(wrong.description.find("RkTavoQRSearchOptions"), std::string::npos);
}
