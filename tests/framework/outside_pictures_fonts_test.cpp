// Pictures, their automation face and their downloads, text images, fonts and the personality link
// along the paths a program takes: every property set, saved to an archive and to both kinds of bag,
// loaded and copied, and compared with what was set; stored data of older versions and of known bytes;
// pictures read from files that are there, missing, not pictures or named outside the code page; and
// downloads replaced before they end. Every expected value is worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/objects/personality_link.h"
#include "framework/persistence/persist_context.h"
#include "platform/automation/exceptions.h"
#include "platform/automation/prop_exchange.h"
#include "rksrc/rkuicore/builtin_picture.h"
#include "rksrc/rkuicore/color_arithmetic.h"
#include "rksrc/rkuicore/font_object.h"
#include "rksrc/rkuicore/image_disp_interface.h"
#include "rksrc/rkuicore/images.h"
#include "tests/framework/binding_bags.h"
#include "tests/rksrc/canvas.h"
#include "tests/support/container.h"
#include "tests/support/pictures.h"
#include "tests/support/property_bag.h"

using namespace test;

namespace {

constexpr DWORD kControlVersion = 0x80060;  // what a control stores its graph with
constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF;

template <class T>
CRkRef<T> Make() {
    return CRkRef<T>::Adopt(CreateObject<T>());
}

// Colours of a 6 x 4 picture whose every pixel tells where it is.
COLORREF Quadrant(int x, int y) { return x < 3 ? (y < 2 ? kRed : kGreen) : (y < 2 ? kBlue : kYellow); }

std::string TempPath(const std::string& name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

std::wstring Wide(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                    static_cast<int>(wide.size())));
    return wide;
}

void WriteFileBytes(const std::string& utf8Path, const std::vector<BYTE>& bytes) {
    HANDLE file = CreateFileW(Wide(utf8Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << utf8Path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// A 24-bit bitmap file of `width` x `height` pixels coloured by `color`(x, y), at a UTF-8 path.
std::string WriteBitmapFile(const std::string& utf8Path, int width, int height,
                            const std::function<COLORREF(int, int)>& color) {
    const int stride = (width * 3 + 3) / 4 * 4;
    BITMAPINFOHEADER info{sizeof info, width, height, 1, 24, BI_RGB};
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;  // "BM"
    header.bfOffBits = sizeof header + sizeof info;
    header.bfSize = header.bfOffBits + stride * height;
    std::vector<BYTE> bytes(header.bfSize);
    memcpy(bytes.data(), &header, sizeof header);
    memcpy(bytes.data() + sizeof header, &info, sizeof info);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* at = &bytes[header.bfOffBits + static_cast<size_t>(height - 1 - y) * stride + x * 3];  // bottom-up
            const COLORREF c = color(x, y);
            at[0] = GetBValue(c), at[1] = GetGValue(c), at[2] = GetRValue(c);
        }
    WriteFileBytes(utf8Path, bytes);
    return utf8Path;
}

// The first pixel of `image`, stretched over a `width` x `height` canvas, that is not `color`(x, y).
std::string FirstWrongPixel(CRkImage* image, int width, int height, const std::function<COLORREF(int, int)>& color) {
    Canvas canvas(width, height);
    canvas.Clear(0xFF00FF);
    {
        Drawable drawable = On(canvas.dc());
        image->Draw(drawable.get(), {0, 0, width, height});
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (canvas.At(x, y) != color(x, y))
                return std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(canvas.At(x, y));
    return "";
}

// A metafile picture, made from a handle.
IPictureDisp* MakeMetafilePicture() {
    HDC recorder = CreateMetaFileA(nullptr);
    PatBlt(recorder, 0, 0, 10, 10, BLACKNESS);
    PICTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_METAFILE;
    description.wmf.hmeta = CloseMetaFile(recorder);
    description.wmf.xExt = description.wmf.yExt = 2540;
    IPictureDisp* picture = nullptr;
    EXPECT_EQ(S_OK, OleCreatePictureIndirect(&description, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(&picture)));
    return picture;
}

// Values in the archive form: little-endian 32-bit values, texts with a 32-bit length.
struct Bytes {
    std::vector<BYTE> data;
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<BYTE>(v >> (8 * i)));
        return *this;
    }
    Bytes& text(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    // A text with characters outside the code page: UTF-8, its length marked by the top bit.
    Bytes& utf8(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()) | 0x80000000u);
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
};

// One graph saved as a control saves it and loaded again, in every form: an archive, a bag of
// variants, a bag of texts, and a copy.
enum class Form { kArchive, kBag, kTextBag, kCopy };
constexpr Form kForms[] = {Form::kArchive, Form::kBag, Form::kTextBag, Form::kCopy};
const char* NameOf(Form form) {
    return form == Form::kArchive   ? "archive"
           : form == Form::kBag     ? "bag"
           : form == Form::kTextBag ? "text bag"
                                    : "copy";
}

std::vector<BYTE> SaveArchive(CRkObject* root, const CRuntimeClass* type) {
    CMemoryArchive medium;
    CArchivePropExchange saving(&medium, false);
    saving.SetVersion(kControlVersion);
    CPersistContext context(&saving);
    EXPECT_TRUE(context.ExchangeRootObject("Root", &root, type));
    return medium.Bytes();
}

CRkObject* LoadArchive(const std::vector<BYTE>& bytes, const CRuntimeClass* type) {
    CMemoryArchive medium(bytes);
    CArchivePropExchange loading(&medium, true);
    loading.SetVersion(kControlVersion);
    CPersistContext context(&loading);
    CRkObject* loaded = nullptr;
    EXPECT_TRUE(context.ExchangeRootObject("Root", &loaded, type));
    EXPECT_EQ(medium.Position(), bytes.size()) << "every stored byte is read";
    return loaded;
}

void SaveBag(PropertyBag* bag, CRkObject* root, const CRuntimeClass* type) {
    CPropbagPropExchange saving(bag, nullptr, false);
    saving.SetVersion(kControlVersion);
    CPersistContext context(&saving);
    EXPECT_TRUE(context.ExchangeRootObject("Root", &root, type));
}

CRkObject* LoadBag(PropertyBag* bag, const CRuntimeClass* type, DWORD version = kControlVersion) {
    CPropbagPropExchange loading(bag, nullptr, true);
    loading.SetVersion(version);
    CPersistContext context(&loading);
    CRkObject* loaded = nullptr;
    EXPECT_TRUE(context.ExchangeRootObject("Root", &loaded, type));
    return loaded;
}

template <class T>
CRkRef<T> Through(Form form, T* object) {
    const CRuntimeClass* type = RuntimeClassOf<T>();
    CRkObject* loaded = nullptr;
    switch (form) {
        case Form::kArchive:
            loaded = LoadArchive(SaveArchive(object, type), type);
            break;
        case Form::kBag:
        case Form::kTextBag: {
            auto* bag = new PropertyBag(form == Form::kTextBag);
            SaveBag(bag, object, type);
            loaded = LoadBag(bag, type);
            bag->Release();
            break;
        }
        case Form::kCopy: {
            // A graph copied as a control copies its model: sub-objects are copied, not shared.
            CCopyContext context;
            T* copy = nullptr;
            CopyObjectRef(object, &copy, object, &context);
            context.Reset();
            loaded = copy;
            break;
        }
    }
    return CRkRef<T>::Adopt(static_cast<T*>(loaded));
}

// The changes an image reports to its notification target.
class ChangeRecorder : public CRkObject {
  public:
    struct Change {
        long dispid;
        Variant value;
    };
    void OnNotify(CRkObject*, long dispid, const VARIANT* value, long) override {
        changes.push_back({dispid, value ? Variant(*value) : Variant()});
    }
    std::vector<Change> changes;
};

SCODE RaisedScode(const std::function<void()>& body, std::string* description = nullptr) {
    try {
        body();
    } catch (const COleDispatchException& e) {
        if (description) *description = e.m_description;
        return e.m_sc;
    }
    return S_OK;
}

// ---- Fonts ----

struct FontValues {
    std::wstring name;
    LONGLONG size;  // in ten-thousandths of a point
    short weight;
    BOOL italic, underline, strikethrough;
    short charset;
};

IFont* MakeFont(const FontValues& v) {
    FONTDESC description{
        sizeof(FONTDESC), const_cast<LPOLESTR>(v.name.c_str()), {}, v.weight, v.charset, v.italic, v.underline,
        v.strikethrough};
    description.cySize.int64 = v.size;
    IFont* font = nullptr;
    EXPECT_EQ(S_OK, OleCreateFontIndirect(&description, IID_IFont, reinterpret_cast<void**>(&font)));
    return font;
}

FontValues ValuesOf(IFont* font) {
    FontValues v{};
    BSTR name = nullptr;
    font->get_Name(&name);
    v.name = name ? name : L"";
    SysFreeString(name);
    CY size{};
    font->get_Size(&size);
    v.size = size.int64;
    font->get_Weight(&v.weight);
    font->get_Italic(&v.italic);
    font->get_Underline(&v.underline);
    font->get_Strikethrough(&v.strikethrough);
    font->get_Charset(&v.charset);
    return v;
}

void ExpectFont(IFont* font, const FontValues& want, const std::string& where) {
    ASSERT_TRUE(font) << where;
    const FontValues got = ValuesOf(font);
    EXPECT_EQ(got.name, want.name) << where;
    EXPECT_EQ(got.size, want.size) << where;
    EXPECT_EQ(got.weight, want.weight) << where;
    BOOL bold = FALSE;
    font->get_Bold(&bold);
    EXPECT_EQ(bold != FALSE, want.weight > FW_MEDIUM) << where;
    EXPECT_EQ(got.italic != FALSE, want.italic != FALSE) << where;
    EXPECT_EQ(got.underline != FALSE, want.underline != FALSE) << where;
    EXPECT_EQ(got.strikethrough != FALSE, want.strikethrough != FALSE) << where;
    EXPECT_EQ(got.charset, want.charset) << where;
}

// What a font made from `v` answers: Wine answers the face and size it realised.
FontValues Realised(const FontValues& v) {
    IFont* font = MakeFont(v);
    const FontValues values = ValuesOf(font);
    font->Release();
    return values;
}

const FontValues kFonts[] = {
    {L"Arial", 75000, FW_NORMAL, TRUE, FALSE, TRUE, ANSI_CHARSET},
    {L"\u03A9\u03BC\u03AD\u03B3\u03B1 Sans", 720000, FW_BOLD, FALSE, TRUE, FALSE, GREEK_CHARSET},
    {L"Courier New", 1000000, FW_THIN, FALSE, FALSE, FALSE, RUSSIAN_CHARSET},
    {L"\u30E1\u30A4\u30EA\u30AA", 105000, FW_HEAVY, TRUE, TRUE, TRUE, SHIFTJIS_CHARSET},
};

}  // namespace

// A font of its own comes back with every property as it was set, in every form; a copy is a clone
// of its own, which a later change of the source leaves alone.
TEST(OutsideFonts, EveryPropertyComesBackInEveryForm) {
    for (const FontValues& values : kFonts) {
        CRkRef<CRkFont> font = Make<CRkFont>();
        IFont* own = MakeFont(values);
        font->SetOwnFont(own);
        own->Release();
        for (Form form : kForms) {
            const std::string where = NameOf(form) + std::string(" of weight ") + std::to_string(values.weight);
            CRkRef<CRkFont> back = Through(form, font.Get());
            ASSERT_TRUE(back) << where;
            ASSERT_TRUE(back->HasOwnFont()) << where;
            EXPECT_NE(back->GetFontHolder(), font->GetFontHolder()) << where;
            ExpectFont(back->GetFontHolder(), Realised(values), where);
            if (form == Form::kCopy) {
                CY other{};
                other.int64 = 90000;
                font->GetFontHolder()->put_Size(other);
                font->GetFontHolder()->put_Italic(!values.italic);
                ExpectFont(back->GetFontHolder(), Realised(values), "copy after the source changed");
                CY size{};
                size.int64 = values.size;
                font->GetFontHolder()->put_Size(size);
                font->GetFontHolder()->put_Italic(values.italic);
            }
        }
    }
}

// A font object without a font of its own stores only that it has none, and loading or copying over
// a font that has one leaves none: the object stands for its control's font again.
TEST(OutsideFonts, AnObjectWithoutAFontStoresNoneAndLoadingReplacesWhatWasThere) {
    CRkRef<CRkFont> plain = Make<CRkFont>();
    auto* bag = new PropertyBag();
    SaveBag(bag, plain.Get(), RuntimeClassOf<CRkFont>());
    for (const auto& [name, value] : bag->Values()) EXPECT_EQ(name.find(L"Font_"), std::wstring::npos) << "stored";
    EXPECT_TRUE(!bag->Has(L"bFont_1") || !bag->Values()[L"bFont_1"].Bool());
    bag->Release();
    for (Form form : kForms) {
        CRkRef<CRkFont> back = Through(form, plain.Get());
        ASSERT_TRUE(back) << NameOf(form);
        EXPECT_FALSE(back->HasOwnFont()) << NameOf(form);
        EXPECT_EQ(back->GetFontHolder(), nullptr) << NameOf(form) << ": no font and no control";
    }

    // Loading into an object that has a font replaces it with the stored one, or with none.
    for (const bool storedOwn : {true, false}) {
        CRkRef<CRkFont> stored = Make<CRkFont>();
        if (storedOwn) {
            IFont* own = MakeFont(kFonts[1]);
            stored->SetOwnFont(own);
            own->Release();
        }
        auto* saved = new PropertyBag();
        {
            CPropbagPropExchange saving(saved, nullptr, false);
            saving.SetVersion(kControlVersion);
            CPersistContext context(&saving);
            stored->Exchange(&saving, &context);
        }
        CRkRef<CRkFont> target = Make<CRkFont>();
        IFont* previous = MakeFont(kFonts[2]);
        target->SetOwnFont(previous);
        previous->Release();
        IFont* before = target->GetFontHolder();
        before->AddRef();
        CPropbagPropExchange loading(saved, nullptr, true);
        loading.SetVersion(kControlVersion);
        CPersistContext context(&loading);
        target->Exchange(&loading, &context);
        saved->Release();
        EXPECT_EQ(target->HasOwnFont(), storedOwn);
        if (storedOwn) {
            EXPECT_NE(target->GetFontHolder(), before);
            ExpectFont(target->GetFontHolder(), Realised(kFonts[1]), "loaded over another");
        }
        ExpectFont(before, Realised(kFonts[2]), "the font there was is left as it was");
        before->Release();
        // Copying a font without one of its own over one that has a font leaves none either.
        CRkRef<CRkFont> copy = Make<CRkFont>();
        IFont* mine = MakeFont(kFonts[0]);
        copy->SetOwnFont(mine);
        mine->Release();
        copy->CopyFrom(plain.Get(), nullptr, nullptr);
        EXPECT_FALSE(copy->HasOwnFont());
    }
}

// ---- Text images ----

// A text image keeps its text outside the code page, its style and a font of its own, deep-copied.
TEST(OutsideTextImages, TextStyleAndFontComeBackInEveryForm) {
    const std::string text =
        "Gr\xC3\xB6\xC3\x9F"
        "e \xCE\xA9 \xE6\x97\xA5\xE6\x9C\xAC";
    CRkRef<CRkTextImage> image = Make<CRkTextImage>();
    image->SetText(text);
    CRkFont* font = CreateObject<CRkFont>();
    IFont* own = MakeFont(kFonts[3]);
    font->SetOwnFont(own);
    own->Release();
    image->SetFont(font);  // takes the reference
    EXPECT_EQ(image->GetName(), "\"" + text + "\"");
    for (Form form : kForms) {
        CRkRef<CRkTextImage> back = Through(form, image.Get());
        ASSERT_TRUE(back) << NameOf(form);
        EXPECT_EQ(back->GetText(), text) << NameOf(form);
        ASSERT_TRUE(back->GetFont()) << NameOf(form);
        EXPECT_NE(back->GetFont(), image->GetFont()) << NameOf(form) << ": an object of its own";
        ExpectFont(back->GetFont()->GetFontHolder(), Realised(kFonts[3]), NameOf(form));
    }
    // The style has no effect and no setter, but what is stored comes back.
    auto* bag = new PropertyBag();
    SaveBag(bag, image.Get(), RuntimeClassOf<CRkTextImage>());
    bag->Values()[L"style_1"] = Variant(3L);
    CRkRef<CRkTextImage> styled =
        CRkRef<CRkTextImage>::Adopt(static_cast<CRkTextImage*>(LoadBag(bag, RuntimeClassOf<CRkTextImage>())));
    bag->Release();
    ASSERT_TRUE(styled);
    for (Form form : kForms) {
        auto* again = new PropertyBag();
        SaveBag(again, Through(form, styled.Get()).Get(), RuntimeClassOf<CRkTextImage>());
        EXPECT_EQ(again->Values()[L"style_1"].Long(), 3) << NameOf(form);
        again->Release();
    }
    // Without a font the image stays without one.
    CRkRef<CRkTextImage> bare = Make<CRkTextImage>();
    bare->SetText("x");
    for (Form form : kForms) {
        CRkRef<CRkTextImage> back = Through(form, bare.Get());
        ASSERT_TRUE(back) << NameOf(form);
        EXPECT_FALSE(back->GetFont() && back->GetFont()->HasOwnFont()) << NameOf(form);
        EXPECT_EQ(back->GetText(), "x") << NameOf(form);
    }
}

// ---- Picture images ----

namespace {

// A picture image with every property changed from its default, showing a 6 x 4 bitmap.
CRkRef<CRkPictImage> EverythingSet(IPictureDisp* bitmap) {
    CRkRef<CRkPictImage> image = Make<CRkPictImage>();
    // The replacement colour comes from the fore colour while a metafile is shown.
    IPictureDisp* metafile = MakeMetafilePicture();
    image->SetPictureDispatch(metafile);
    metafile->Release();
    image->SetForeColor(0x102030);
    image->SetPictureDispatch(bitmap);
    image->SetURL("file:///C:/pictures/\xCE\xA9.bmp");
    image->SetTransparentColor(0x0A0B0C);
    image->SetRows(2);
    image->SetCols(3);
    image->SetTolerance(9);
    image->SetReplaceColor(0x405060);
    image->SetOption(CRkPictImage::kOptionStretch, FALSE);
    image->SetOption(CRkPictImage::kOptionTransparent, TRUE);
    image->SetOption(CRkPictImage::kOptionTile, TRUE);
    image->SetOption(CRkPictImage::kOptionFlipH, TRUE);
    image->SetOption(CRkPictImage::kOptionFlipV, TRUE);
    image->SetOption(CRkPictImage::kOptionSubstitute, TRUE);
    image->NextFrame(FALSE);
    image->NextFrame(FALSE);
    return image;
}

}  // namespace

// Every property of a picture image comes back as set, in every form, and the bitmap with its pixels;
// the current frame is not kept.
TEST(OutsidePictures, EveryPropertyAndThePixelsComeBackInEveryForm) {
    const std::string file = WriteBitmapFile(TempPath("rk_outside_every.bmp"), 6, 4, Quadrant);
    CRkRef<CRkPictImage> loaded = Make<CRkPictImage>();
    ASSERT_TRUE(loaded->LoadFromFile(file));
    DeleteFileA(file.c_str());
    IPictureDisp* bitmap = loaded->GetPictureDispatch();
    CRkRef<CRkPictImage> image = EverythingSet(bitmap);
    bitmap->Release();
    ASSERT_EQ(image->GetCurrentFrame(), 2);
    const unsigned long options = CRkPictImage::kOptionTransparent | CRkPictImage::kOptionTile |
                                  CRkPictImage::kOptionFlipH | CRkPictImage::kOptionFlipV |
                                  CRkPictImage::kOptionSubstitute;
    for (Form form : kForms) {
        CRkRef<CRkPictImage> back = Through(form, image.Get());
        ASSERT_TRUE(back) << NameOf(form);
        EXPECT_EQ(back->GetType(), PICTYPE_BITMAP) << NameOf(form);
        EXPECT_EQ(back->GetURL(), "file:///C:/pictures/\xCE\xA9.bmp") << NameOf(form);
        EXPECT_EQ(back->GetTransparentColor(), 0x0A0B0Cu) << NameOf(form);
        EXPECT_EQ(back->GetRows(), 2) << NameOf(form);
        EXPECT_EQ(back->GetCols(), 3) << NameOf(form);
        EXPECT_EQ(back->GetFrameCount(), 6) << NameOf(form);
        EXPECT_EQ(back->GetCurrentFrame(), 0) << NameOf(form) << ": the frame is not kept";
        EXPECT_EQ(back->GetTolerance(), 9) << NameOf(form);
        EXPECT_EQ(back->GetReplaceColor(), 0x405060u) << NameOf(form);
        EXPECT_EQ(back->GetReplaceWithColor(), 0x102030u) << NameOf(form);
        EXPECT_EQ(back->GetOptions() & 0x3FF00, options) << NameOf(form);
        // Shown whole, stretched, untiled, opaque and as one frame, it has the pixels drawn.
        for (unsigned long option : {CRkPictImage::kOptionTile, CRkPictImage::kOptionTransparent,
                                     CRkPictImage::kOptionFlipH, CRkPictImage::kOptionFlipV})
            back->SetOption(option, FALSE);
        back->SetOption(CRkPictImage::kOptionStretch, TRUE);
        back->SetRows(1);
        back->SetCols(1);
        EXPECT_EQ(FirstWrongPixel(back.Get(), 6, 4, Quadrant), "") << NameOf(form);
    }
}

// A built-in picture stored in the archive form is these bytes in both widths; they load as stored.
TEST(OutsidePictures, ABuiltinPictureOfKnownBytesLoadsAndIsWrittenAlike) {
    Bytes bytes;
    bytes.u32(1).text("CRkPictImage");  // Root_0: object 1
    bytes.u32(0x22500);                 // opts_1: stretch, built-in, flipped, substituted
    bytes.u32(2).u32(1);                // Rows_1, Cols_1
    bytes.u32(17);                      // Pict_1: the built-in id
    bytes.u32(0x0000FF).u32(0x00FF00);  // F_1, B_1: its fore and back colours
    bytes.u32(0x112233).u32(0x445566);  // ColorReplaceWith_1, ColorReplace_1
    bytes.u32(5);                       // Tolerance_1

    CRkRef<CRkPictImage> image = CRkRef<CRkPictImage>::Adopt(
        static_cast<CRkPictImage*>(LoadArchive(bytes.data, RuntimeClassOf<CRkPictImage>())));
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->IsBuiltin());
    EXPECT_EQ(image->GetBuiltinId(), 17);
    EXPECT_EQ(image->GetType(), -1000);
    ASSERT_TRUE(image->GetBuiltinPicture());
    EXPECT_EQ(image->GetBuiltinPicture()->m_foreColor, 0x0000FFu);
    EXPECT_EQ(image->GetBuiltinPicture()->m_backColor, 0x00FF00u);
    EXPECT_EQ(image->GetRows(), 2);
    EXPECT_EQ(image->GetCols(), 1);
    EXPECT_EQ(image->GetReplaceWithColor(), 0x112233u);
    EXPECT_EQ(image->GetReplaceColor(), 0x445566u);
    EXPECT_EQ(image->GetTolerance(), 5);
    EXPECT_EQ(image->GetOptions() & 0x3FF00, 0x22500u);
    EXPECT_EQ(SaveArchive(image.Get(), RuntimeClassOf<CRkPictImage>()), bytes.data);
}

// Data of older versions: before 0x10001 the built-in and stretch flags are booleans of their own
// and there are no options; before 0x20000 one frame; before 0x30000 no substitution, flips or
// replacement colours, which take their defaults.
TEST(OutsidePictures, StoredDataOfOlderVersionsLoadsWithTheDefaultsOfWhatItLacks) {
    struct Case {
        DWORD version;
        std::vector<std::pair<std::wstring, Variant>> values;
        bool builtin, stretch;
        long rows, cols;
        unsigned long options;  // of flips and substitution
        std::string url;
    };
    const Case cases[] = {
        {0x10000,
         {{L"Bltin_1", true},
          {L"Stretch_1", false},
          {L"Pict_1", 12L},
          {L"F_1", 0xFFL},
          {L"B_1", 0xFF00L},
          {L"opts_1", 0x22100L},
          {L"Rows_1", 3L},
          {L"Cols_1", 3L},
          {L"ColorReplace_1", 0xFFL},
          {L"Tolerance_1", 7L}},
         true,
         false,
         1,
         1,
         0,
         ""},
        {0x20001,
         {{L"opts_1", 0x26100L},
          {L"Rows_1", 2L},
          {L"Cols_1", 3L},
          {L"URL_1", "u"},
          {L"Pict_1", Variant()},
          {L"ColorReplace_1", 0xFFL},
          {L"ColorReplaceWith_1", 0xFF00L},
          {L"Tolerance_1", 7L}},
         false,
         true,
         2,
         3,
         0,
         "u"},
        {0x30000,
         {{L"opts_1", 0x26100L},
          {L"Bindings_1", 0L},
          {L"Rows_1", 2L},
          {L"Cols_1", 3L},
          {L"URL_1", "v"},
          {L"Pict_1", Variant()},
          {L"ColorReplace_1", 0xFFL},
          {L"ColorReplaceWith_1", 0xFF00L},
          {L"Tolerance_1", 7L}},
         false,
         true,
         2,
         3,
         0x26000,
         "v"},
    };
    for (const Case& c : cases) {
        auto* bag = new PropertyBag();
        bag->Values()[L"Root_0"] = Variant(1L);
        bag->Values()[L"ClassName_1"] = Variant("CRkPictImage");
        for (const auto& [name, value] : c.values) bag->Values()[name] = value;
        CRkRef<CRkPictImage> image = CRkRef<CRkPictImage>::Adopt(
            static_cast<CRkPictImage*>(LoadBag(bag, RuntimeClassOf<CRkPictImage>(), c.version)));
        bag->Release();
        ASSERT_TRUE(image) << std::hex << c.version;
        EXPECT_EQ(image->IsBuiltin(), c.builtin) << std::hex << c.version;
        if (c.builtin) {
            EXPECT_EQ(image->GetBuiltinId(), 12);
            ASSERT_TRUE(image->GetBuiltinPicture());
            EXPECT_EQ(image->GetBuiltinPicture()->m_foreColor, 0xFFu);
            EXPECT_EQ(image->GetBuiltinPicture()->m_backColor, 0xFF00u);
        }
        EXPECT_EQ((image->GetOptions() & CRkPictImage::kOptionStretch) != 0, c.stretch) << std::hex << c.version;
        EXPECT_EQ(image->GetRows(), c.rows) << std::hex << c.version;
        EXPECT_EQ(image->GetCols(), c.cols) << std::hex << c.version;
        EXPECT_EQ(image->GetOptions() & 0x26000, c.options) << std::hex << c.version;
        const bool current = c.version >= 0x30000;
        EXPECT_EQ(image->GetReplaceColor(), current ? 0xFFu : 0x808080u) << std::hex << c.version;
        EXPECT_EQ(image->GetReplaceWithColor(), current ? 0xFF00u : 0x808080u) << std::hex << c.version;
        EXPECT_EQ(image->GetTolerance(), current ? 7 : 2) << std::hex << c.version;
        EXPECT_EQ(image->GetURL(), c.url) << std::hex << c.version;
    }
}

// Every setter reports the change by the dispatch id of the face's property, with the new value.
TEST(OutsidePictures, SettersReportTheirChangeByTheFacesNumbers) {
    CRkRef<CRkPictImage> image = Make<CRkPictImage>();
    auto* recorder = new ChangeRecorder;
    image->SetNotificationTarget(recorder);
    struct Case {
        const char* what;
        std::function<void()> change;
        long dispid;  // 0: nothing is reported
        long value;
    };
    CRkPictImage* p = image.Get();
    const Case cases[] = {
        {"transparent colour", [p] { p->SetTransparentColor(0x123456); }, 7, 0x123456},
        {"the same transparent colour", [p] { p->SetTransparentColor(0x123456); }, 0, 0},
        {"rows", [p] { p->SetRows(2); }, 13, 2},
        {"the same rows", [p] { p->SetRows(2); }, 13, 2},
        {"columns", [p] { p->SetCols(4); }, 14, 4},
        {"tolerance", [p] { p->SetTolerance(9); }, 19, 9},
        {"colour to replace", [p] { p->SetReplaceColor(0x00FF00); }, 20, 0x00FF00},
        {"stretch off", [p] { p->SetOption(CRkPictImage::kOptionStretch, FALSE); }, 4, 0},
        {"stretch off again", [p] { p->SetOption(CRkPictImage::kOptionStretch, FALSE); }, 0, 0},
        {"save link", [p] { p->SetOption(CRkPictImage::kOptionSaveLink, TRUE); }, 3, 1},
        {"transparent", [p] { p->SetOption(CRkPictImage::kOptionTransparent, TRUE); }, 6, 1},
        {"tile", [p] { p->SetOption(CRkPictImage::kOptionTile, TRUE); }, 5, 1},
        {"flip h", [p] { p->SetOption(CRkPictImage::kOptionFlipH, TRUE); }, 17, 1},
        {"flip v", [p] { p->SetOption(CRkPictImage::kOptionFlipV, TRUE); }, 18, 1},
        {"substitute", [p] { p->SetOption(CRkPictImage::kOptionSubstitute, TRUE); }, 16, 1},
        {"built-in bit", [p] { p->SetOption(CRkPictImage::kOptionBuiltin, TRUE); }, 0, 0},
        {"two bits", [p] { p->SetOption(CRkPictImage::kOptionTile | CRkPictImage::kOptionFlipH, FALSE); }, 0, 0},
    };
    for (const Case& c : cases) {
        recorder->changes.clear();
        c.change();
        if (c.dispid == 0) {
            EXPECT_TRUE(recorder->changes.empty()) << c.what << ": reported " << recorder->changes[0].dispid;
            continue;
        }
        ASSERT_EQ(recorder->changes.size(), 1u) << c.what;
        EXPECT_EQ(recorder->changes[0].dispid, c.dispid) << c.what;
        Variant value = recorder->changes[0].value;
        EXPECT_EQ(value.Type() == VT_BOOL ? (value.Bool() ? 1 : 0) : value.Long(), c.value) << c.what;
    }
    // The URL is reported with its text, also outside the code page.
    for (const char* url : {"http://example.invalid/a.bmp", "file:///C:/Bilder/\xCE\xA9\xE6\x97\xA5\xC3\xA9.bmp"}) {
        recorder->changes.clear();
        image->SetURL(url);
        ASSERT_EQ(recorder->changes.size(), 1u);
        EXPECT_EQ(recorder->changes[0].dispid, 1);
        EXPECT_EQ(recorder->changes[0].value.Type(), VT_BSTR);
        EXPECT_EQ(recorder->changes[0].value.Text(), url);
    }
    image->SetNotificationTarget(nullptr);
    recorder->Release();
}

// Without a control there is nothing to download with: a reload leaves a built-in picture built-in.
TEST(OutsidePictures, AReloadWithoutAControlLeavesABuiltinPictureAsItWas) {
    CRkRef<CRkPictImage> image = Make<CRkPictImage>();
    image->SetBuiltin(17);
    image->SetURL("file:///C:/nowhere.bmp");
    const long frames = image->GetFrameCount();
    image->Reload();
    EXPECT_TRUE(image->IsBuiltin());
    EXPECT_EQ(image->GetBuiltinId(), 17);
    EXPECT_EQ(image->GetFrameCount(), frames);
    EXPECT_EQ(image->GetType(), -1000);
}

// Rows and columns below 1 are refused with "Value must be positive." and leave the old value.
TEST(OutsidePictures, GridsBelowOneFrameAreRefusedAndKeepTheOldValue) {
    CRkRef<CRkPictImage> image = Make<CRkPictImage>();
    image->SetRows(2);
    image->SetCols(3);
    for (long refused : {0L, -1L, static_cast<long>(0x80000000)}) {
        std::string description;
        EXPECT_EQ(RaisedScode([&] { image->SetRows(refused); }, &description), static_cast<SCODE>(0x800A0005));
        EXPECT_EQ(description, "Value must be positive.");
        EXPECT_EQ(RaisedScode([&] { image->SetCols(refused); }), static_cast<SCODE>(0x800A0005));
        EXPECT_EQ(image->GetRows(), 2);
        EXPECT_EQ(image->GetCols(), 3);
    }
    image->SetRows(2147483647);
    EXPECT_EQ(image->GetRows(), 2147483647);
}

// A picture read from a file is the drawn bitmap; a missing file, a file that is not a picture and
// an empty file leave the picture that was there; a name outside the code page is read.
TEST(OutsidePictures, PicturesFromFilesAndFromFilesThatAreNot) {
    const std::string first = WriteBitmapFile(TempPath("rk_outside_first.bmp"), 6, 4, Quadrant);
    const std::string foreign = WriteBitmapFile(TempPath("rk_outside_\xCE\xA9\xE6\x97\xA5.bmp"), 6, 4,
                                                [](int x, int y) { return Quadrant(5 - x, y); });
    const std::string text = TempPath("rk_outside_text.bmp");
    WriteFileBytes(text, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
    const std::string empty = TempPath("rk_outside_empty.bmp");
    WriteFileBytes(empty, {});

    CRkRef<CRkPictImage> image = Make<CRkPictImage>();
    ASSERT_TRUE(image->LoadFromFile(first));
    EXPECT_EQ(FirstWrongPixel(image.Get(), 6, 4, Quadrant), "");
    for (const std::string& refused : {first + ".missing", text, empty}) {
        EXPECT_FALSE(image->LoadFromFile(refused)) << refused;
        EXPECT_EQ(image->GetType(), PICTYPE_BITMAP) << refused;
        EXPECT_EQ(FirstWrongPixel(image.Get(), 6, 4, Quadrant), "") << refused << ": the old picture stays";
    }
    ASSERT_TRUE(image->LoadFromFile(foreign));
    EXPECT_EQ(FirstWrongPixel(image.Get(), 6, 4, [](int x, int y) { return Quadrant(5 - x, y); }), "");
    EXPECT_TRUE(image->LoadFromStream(nullptr)) << "no stream is no change";
    for (const std::string& path : {first, foreign, text, empty}) DeleteFileW(Wide(path).c_str());
}

// Pictures drawn at 1:1 and at zooms that are not whole numbers, onto a canvas prefilled with one
// colour: stretched over the target, at natural size centred (squeezed where the target is smaller),
// tiled, as a frame of a grid, and transparent. Each device pixel whose centre lies well inside a
// logical pixel and a picture pixel must show that picture pixel; the rest of the canvas keeps the fill.
TEST(OutsidePictures, DrawingAtZoomsThatAreNotWholeNumbers) {
    constexpr COLORREF kFill = 0xFF00FF;
    constexpr int kLogical = 40;
    const std::string file =
        WriteBitmapFile(TempPath("rk_outside_draw.bmp"), 12, 4, [](int x, int y) { return Quadrant(x % 6, y); });
    CRkRef<CRkPictImage> source = Make<CRkPictImage>();
    ASSERT_TRUE(source->LoadFromFile(file));
    DeleteFileA(file.c_str());
    struct Case {
        const char* what;
        unsigned long options;
        long columns;
        int frameSteps;
        COLORREF transparent;
        RECT target;  // logical
        RECT shown;   // the logical rectangle the picture covers
        // the picture pixel (of the 12 x 4 bitmap) shown at a logical point of `shown`
        std::function<POINT(double, double)> at;
    };
    const Case cases[] = {
        {"stretched",
         CRkPictImage::kOptionStretch,
         1,
         0,
         CLR_INVALID,
         {4, 6, 28, 26},
         {4, 6, 28, 26},
         [](double x, double y) {
             return POINT{LONG((x - 4) / 2), LONG((y - 6) / 5)};
         }},
        {"centred",
         0,
         1,
         0,
         CLR_INVALID,
         {2, 2, 20, 32},
         {5, 15, 17, 19},
         [](double x, double y) {
             return POINT{LONG(x - 5), LONG(y - 15)};
         }},
        {"squeezed",
         0,
         1,
         0,
         CLR_INVALID,
         {0, 0, 6, 30},
         {0, 13, 6, 17},
         [](double x, double y) {
             return POINT{LONG(x * 2), LONG(y - 13)};
         }},
        {"tiled",
         CRkPictImage::kOptionTile,
         1,
         0,
         CLR_INVALID,
         {0, 0, 30, 10},
         {0, 0, 30, 10},
         [](double x, double y) {
             return POINT{LONG(x) % 12, LONG(y) % 4};
         }},
        {"second frame",
         CRkPictImage::kOptionStretch,
         2,
         1,
         CLR_INVALID,
         {0, 0, 12, 8},
         {0, 0, 12, 8},
         [](double x, double y) {
             return POINT{6 + LONG(x / 2), LONG(y / 2)};
         }},
        {"transparent",
         CRkPictImage::kOptionStretch | CRkPictImage::kOptionTransparent,
         1,
         0,
         kRed,
         {0, 0, 24, 8},
         {0, 0, 24, 8},
         [](double x, double y) {
             return POINT{LONG(x / 2), LONG(y / 2)};
         }},
    };
    for (const Case& c : cases) {
        for (const double asked : {1.0, 1.25, 1.5, 2.17}) {
            const int side = static_cast<int>(kLogical * asked);
            const double zoom = static_cast<double>(side) / kLogical;
            const std::string where = std::string(c.what) + " at " + std::to_string(zoom);
            CRkRef<CRkPictImage> image = Make<CRkPictImage>();
            image->CopyFrom(source.Get(), nullptr, nullptr);
            image->SetOption(CRkPictImage::kOptionStretch, (c.options & CRkPictImage::kOptionStretch) != 0);
            image->SetOption(CRkPictImage::kOptionTile, (c.options & CRkPictImage::kOptionTile) != 0);
            image->SetOption(CRkPictImage::kOptionTransparent, (c.options & CRkPictImage::kOptionTransparent) != 0);
            if (c.transparent != CLR_INVALID) image->SetTransparentColor(c.transparent);
            image->SetCols(c.columns);
            for (int i = 0; i < c.frameSteps; ++i) image->NextFrame(FALSE);
            Canvas canvas(side, side);
            canvas.Clear(kFill);
            {
                Drawable drawable = On(canvas.dc());
                drawable->SetMapping({0, 0, kLogical, kLogical}, {0, 0, side, side});
                image->Draw(drawable.get(), c.target);
            }
            int wrong = 0;
            std::string first;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const double lx = (x + 0.5) / zoom, ly = (y + 0.5) / zoom;
                    const bool inside =
                        lx > c.shown.left && lx < c.shown.right && ly > c.shown.top && ly < c.shown.bottom;
                    const double margin = 1.0 / zoom;  // a device pixel at the picture's edges is left out
                    const bool nearEdge = std::abs(lx - c.shown.left) < margin ||
                                          std::abs(lx - c.shown.right) < margin ||
                                          std::abs(ly - c.shown.top) < margin || std::abs(ly - c.shown.bottom) < margin;
                    if (nearEdge) continue;
                    COLORREF want = kFill;
                    if (inside) {
                        // Well inside one picture pixel: the pixel a little to each side is the same one.
                        const double d = 0.3 / zoom;
                        const POINT p = c.at(lx, ly), a = c.at(lx - d, ly - d), b = c.at(lx + d, ly + d);
                        if (a.x != b.x || a.y != b.y || p.x != a.x || p.y != a.y) continue;
                        want = Quadrant(p.x % 6, p.y);
                        if (want == c.transparent) want = kFill;
                    }
                    if (canvas.At(x, y) != want && wrong++ == 0)
                        first = std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(canvas.At(x, y)) +
                                " not " + std::to_string(want);
                }
            EXPECT_EQ(wrong, 0) << where << ": first " << first;
        }
    }
}

// A picture recorded into a metafile context is drawn whole: transparency needs a raster context.
// Tiled and as a frame, it is recorded as on a raster context.
TEST(OutsidePictures, OnAMetafileContextAPictureIsDrawnWhole) {
    const std::string file = WriteBitmapFile(TempPath("rk_outside_recorded.bmp"), 6, 4, Quadrant);
    CRkRef<CRkPictImage> image = Make<CRkPictImage>();
    ASSERT_TRUE(image->LoadFromFile(file));
    DeleteFileA(file.c_str());
    const struct {
        const char* what;
        unsigned long options;
        long columns;
    } cases[] = {{"transparent", CRkPictImage::kOptionStretch | CRkPictImage::kOptionTransparent, 1},
                 {"tiled", CRkPictImage::kOptionTile, 1},
                 {"second frame", CRkPictImage::kOptionStretch, 2}};
    for (const auto& c : cases) {
        for (unsigned long option :
             {CRkPictImage::kOptionStretch, CRkPictImage::kOptionTile, CRkPictImage::kOptionTransparent})
            image->SetOption(option, (c.options & option) != 0);
        image->SetTransparentColor(kRed);
        image->SetCols(c.columns);
        if (c.columns == 2) image->NextFrame(FALSE);
        Canvas canvas(24, 8);
        canvas.Clear(0xFF00FF);
        ThroughMetafile(canvas, [&](CDrawable* drawable) { image->Draw(drawable, {0, 0, 24, 8}); });
        // Stretched over 24 x 8 a pixel is 4 x 2 (a frame 8 x 2); tiled, 1 x 1 in four tiles.
        const auto want = [&](int x, int y) {
            if (c.columns == 2) return Quadrant(3 + x / 8, y / 2);
            return c.options & CRkPictImage::kOptionTile ? Quadrant(x % 6, y % 4) : Quadrant(x / 4, y / 2);
        };
        int wrong = 0;
        std::string first;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 24; ++x)
                if (canvas.At(x, y) != want(x, y) && wrong++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(canvas.At(x, y));
        EXPECT_EQ(wrong, 0) << c.what << ": first " << first;
    }
}

// An icon is drawn at its natural size, centred: stretching, tiling and transparency are for bitmaps
// and metafiles only.
TEST(OutsidePictures, AnIconIsDrawnCentredAtItsNaturalSizeWhateverTheOptions) {
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, 16, 16);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, colour);
    RECT all{0, 0, 16, 16};
    HBRUSH green = CreateSolidBrush(kGreen);
    FillRect(memory, &all, green);
    DeleteObject(green);
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    const std::vector<BYTE> opaque(16 * 2, 0);  // a mask of zeros: every pixel is the colour's
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, opaque.data());
    ICONINFO info{TRUE, 0, 0, mask, colour};
    PICTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_ICON;
    description.icon.hicon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    IPictureDisp* icon = nullptr;
    ASSERT_EQ(S_OK, OleCreatePictureIndirect(&description, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(&icon)));
    CRkRef<CRkPictImage> image = Make<CRkPictImage>();
    image->SetPictureDispatch(icon);
    icon->Release();
    EXPECT_EQ(image->GetType(), PICTYPE_ICON);
    EXPECT_FALSE(image->IsTransparent());
    for (const unsigned long options :
         {0UL, static_cast<unsigned long>(CRkPictImage::kOptionStretch),
          static_cast<unsigned long>(CRkPictImage::kOptionTile | CRkPictImage::kOptionTransparent)}) {
        for (unsigned long option :
             {CRkPictImage::kOptionStretch, CRkPictImage::kOptionTile, CRkPictImage::kOptionTransparent})
            image->SetOption(option, (options & option) != 0);
        image->SetTransparentColor(kGreen);
        const std::string wrong = FirstWrongPixel(image.Get(), 40, 40, [](int x, int y) {
            return x >= 12 && x < 28 && y >= 12 && y < 28 ? kGreen : COLORREF{0xFF00FF};
        });
        EXPECT_EQ(wrong, "") << std::hex << options;
    }
}

// Recolouring: a colour near the colour to replace in hue (the hue circle wraps) takes the hue and
// saturation of the replacement, and its luminance moves by the difference of the two, clamped.
TEST(OutsidePictures, RecolouringFollowsHueWithinTheToleranceAndShiftsLuminance) {
    const auto hls = [](int h, int l, int s) {
        rkui::Color color = 0;
        rkui::HlsToRgb(&color, h, l, s);
        return static_cast<COLORREF>(color);
    };
    struct Case {
        const char* what;
        COLORREF toReplace, replacement;
        long tolerance;
        COLORREF record;
        bool isNear;
    };
    const Case cases[] = {
        {"grey made dark blue, light grey", 0x808080, 0x800000, 2, 0xD5D5D5, true},
        {"grey made dark blue, dark grey clamps", 0x808080, 0x800000, 2, 0x151515, true},
        {"hue 238 and 1 are near across the wrap", hls(238, 120, 240), hls(80, 100, 200), 2, hls(1, 150, 240), true},
        {"hue 10 and 14 are not near", hls(10, 120, 240), hls(80, 100, 200), 2, hls(14, 120, 240), false},
        {"hue 10 and 13 are", hls(10, 120, 240), hls(80, 100, 200), 2, hls(13, 120, 240), true},
        {"a wider tolerance takes hue 33", hls(10, 120, 240), hls(80, 100, 200), 10, hls(33, 120, 240), true},
        {"but not hue 34", hls(10, 120, 240), hls(80, 100, 200), 10, hls(34, 120, 240), false},
    };
    for (const Case& c : cases) {
        const std::string hues = " (hues " + std::to_string(rkui::RgbToHue(c.record)) + " and " +
                                 std::to_string(rkui::RgbToHue(c.toReplace)) + ")";
        CRkRef<CRkPictImage> image = Make<CRkPictImage>();
        IPictureDisp* metafile = MakeMetafilePicture();
        image->SetPictureDispatch(metafile);
        metafile->Release();
        image->SetForeColor(c.replacement);
        image->SetReplaceColor(c.toReplace);
        image->SetTolerance(c.tolerance);
        image->SetOption(CRkPictImage::kOptionSubstitute, TRUE);
        Canvas canvas(20, 20);
        {
            Drawable drawable = On(canvas.dc());
            image->Draw(drawable.get(), {0, 0, 20, 20});  // resolves the two colours
        }
        const COLORREF result = image->ReplaceColor(c.record);
        if (!c.isNear) {
            EXPECT_EQ(result, c.record) << c.what << hues;
            continue;
        }
        const int luminance = std::clamp(
            rkui::RgbToLuminance(c.record) - rkui::RgbToLuminance(c.toReplace) + rkui::RgbToLuminance(c.replacement), 0,
            240);
        EXPECT_EQ(result, hls(rkui::RgbToHue(c.replacement), luminance, rkui::RgbToSaturation(c.replacement)))
            << c.what << hues << ": luminance " << luminance;
    }
}

// ---- The personality link ----

namespace {
class KindRecorder : public CRkVisitor {
  public:
    long VisitObject(CRkControlObject*) override { return 1; }
    long VisitArray(CRkObjectArray*) override { return 2; }
    long VisitOther(CRkObject*) override { return 3; }
    long VisitPersonalityLink(CRkPersonalityLink*) override { return 4; }
};
}  // namespace

// A stored graph may hold a personality link: it loads by its class name with its name, comes back
// in every form and is visited as a link.
TEST(OutsidePersonalityLink, LoadsByItsNameAndComesBackInEveryForm) {
    const std::string name = "Link \xCE\xA9";
    auto* bag = new PropertyBag();
    bag->Values()[L"Root_0"] = Variant(1L);
    bag->Values()[L"ClassName_1"] = Variant("CRkPersonalityLink");
    bag->Values()[L"opts_1"] = Variant(1L);
    bag->Values()[L"Name_1"] = Variant(Wide(name));
    CRkObject* loaded = LoadBag(bag, RuntimeClassOf<CRkControlObject>());
    bag->Release();
    ASSERT_TRUE(loaded);
    CRkRef<CRkPersonalityLink> link = CRkRef<CRkPersonalityLink>::Adopt(dynamic_cast<CRkPersonalityLink*>(loaded));
    ASSERT_TRUE(link) << loaded->GetClassName();
    EXPECT_EQ(link->GetName(), name);
    KindRecorder kinds;
    EXPECT_EQ(link->AcceptVisitor(&kinds), 4);
    for (Form form : kForms) {
        CRkRef<CRkPersonalityLink> back = Through(form, link.Get());
        ASSERT_TRUE(back) << NameOf(form);
        EXPECT_EQ(back->GetName(), name) << NameOf(form);
        EXPECT_EQ(back->GetOptions() & 1, 1u) << NameOf(form);
    }
    EXPECT_EQ(SaveArchive(link.Get(), RuntimeClassOf<CRkControlObject>()),
              Bytes().u32(1).text("CRkPersonalityLink").u32(1).utf8(name).data);
}

// ---- The picture face and downloads, through the test module's GUI control ----

namespace {

// {5A1B6C70-0E1D-4C2A-9B3E-7D40A1C2E322}
const IID kGuiControlEvents = {0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x22}};

std::string FileUrl(const std::string& path) {
    std::string url = "file:///";
    for (char c : path) url += c == '\\' ? '/' : c;
    return url;
}

class OutsidePictureFace : public ModuleTest {
  protected:
    void SetUp() override { Open(container, &sink); }
    void TearDown() override {
        Close(container, sink);
        for (const std::string& path : written) DeleteFileW(Wide(path).c_str());
    }
    static void Open(Container& c, EventSink** events) {
        c.Embed("RkTest.GuiControl");
        c.SetUserMode(true);
        *events = new EventSink(kGuiControlEvents);
        (*events)->Connect(c.Object());
    }
    static void Close(Container& c, EventSink* events) {
        events->Disconnect();
        events->Release();
        c.Close();
        PumpMessages();
    }
    IDispatch* control() const { return container.Dispatch(); }
    ComPtr<IDispatch> Face(IDispatch* of) { return AsObject(Get(of, "PictureFace")); }
    // Shows a picture and gives its face.
    ComPtr<IDispatch> Showing(IDispatch* of, int width, int height) {
        IPictureDisp* picture = MakeBitmapPicture(width, height, Quadrant);
        Call(of, "ShowPicture", {Variant(static_cast<IDispatch*>(picture))});
        picture->Release();
        return Face(of);
    }
    std::string Bitmap(const std::string& name, int width, int height) {
        written.push_back(WriteBitmapFile(TempPath(name), width, height, Quadrant));
        return written.back();
    }
    // Pumps messages until the control holds no download (at most half a minute, on a busy machine).
    void Settle() {
        for (int i = 0; i < 3000 && Get(control(), "DataPaths").Long() != 0; ++i) {
            PumpMessages();
            Sleep(10);
        }
        PumpMessages();
    }
    long LastReadyState() const {
        long state = -1;
        for (const EventSink::Event& event : sink->events)
            if (event.dispid == DISPID_READYSTATECHANGE) state = event.arguments[0].Long();
        return state;
    }
    long ErrorEvents() const {
        long count = 0;
        for (const EventSink::Event& event : sink->events) count += event.dispid == DISPID_ERROREVENT;
        return count;
    }

    Container container;
    EventSink* sink = nullptr;
    std::vector<std::string> written;
};

struct FaceValue {
    const char* name;
    Variant set, expected;
};

const std::vector<FaceValue>& FaceValues() {
    static const std::vector<FaceValue> values = {
        {"URL", "file:///C:/nowhere/\xCE\xA9.bmp", "file:///C:/nowhere/\xCE\xA9.bmp"},
        {"Stretch", false, false},
        {"Tile", true, true},
        {"Transparent", true, true},
        {"TransparentColor", 0x0A0B0CL, 0x0A0B0CL},
        {"AnimateInterval", 400L, 450L},
        {"ReverseAnimation", true, true},
        {"AnimateRows", 2L, 2L},
        {"AnimateColumns", 3L, 3L},
        {"Color", 0x204060L, 0x204060L},
        {"Substitute", true, true},
        {"FlipH", true, true},
        {"FlipV", true, true},
        {"Tolerance", 11L, 11L},
        {"SubstituteColor", 0x605040L, 0x605040L},
        {"BlinkInterval", 700L, 750L},
    };
    return values;
}

std::vector<BYTE> SavedStream(const Container& c) {
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    EXPECT_EQ(S_OK, c.Query<IPersistStreamInit>(IID_IPersistStreamInit)->Save(stream.Get(), TRUE));
    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(stream.Get(), &memory);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    const BYTE* data = static_cast<const BYTE*>(GlobalLock(memory));
    std::vector<BYTE> bytes(data, data + stat.cbSize.QuadPart);
    GlobalUnlock(memory);
    return bytes;
}

void LoadStream(const Container& c, const std::vector<BYTE>& bytes) {
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    ULONG written = 0;
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    stream->Seek({}, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(S_OK, c.Query<IPersistStreamInit>(IID_IPersistStreamInit)->Load(stream.Get()));
}

}  // namespace

// Every property of the face comes back from the control's stream and bag, as it was set; the
// picture comes back with its size.
TEST_F(OutsidePictureFace, EveryPropertyComesBackThroughTheControlsStreamAndBag) {
    const ComPtr<IDispatch> face = Showing(control(), 6, 4);
    for (const FaceValue& v : FaceValues()) Put(face.Get(), v.name, v.set);
    for (const FaceValue& v : FaceValues())
        EXPECT_EQ(Get(face.Get(), v.name).Text(), v.expected.Text()) << v.name << " as set";
    EXPECT_EQ(Get(face.Get(), "SaveLink").Bool(), false);
    for (const bool asBag : {false, true}) {
        Container other;
        EventSink* otherSink = nullptr;
        other.Embed("RkTest.GuiControl", false);
        otherSink = new EventSink(kGuiControlEvents);
        otherSink->Connect(other.Object());
        if (asBag) {
            auto* bag = new PropertyBag();
            ASSERT_EQ(S_OK, container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag, TRUE, TRUE));
            ASSERT_EQ(S_OK, other.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr));
            bag->Release();
        } else {
            LoadStream(other, SavedStream(container));
        }
        PumpMessages();
        const ComPtr<IDispatch> back = Face(other.Dispatch());
        ASSERT_TRUE(back) << (asBag ? "bag" : "stream");
        for (const FaceValue& v : FaceValues())
            EXPECT_EQ(Get(back.Get(), v.name).Text(), v.expected.Text())
                << v.name << (asBag ? " from a bag" : " from a stream");
        EXPECT_EQ(Get(other.Dispatch(), "PictureWidth").Long(), 6) << (asBag ? "bag" : "stream");
        Close(other, otherSink);
    }
}

// Putting a picture through the face shows it and marks the control changed; Visible hides the
// picture and comes back hidden.
TEST_F(OutsidePictureFace, APicturePutThroughTheFaceIsShownAndStoredAndVisibilityIsKept) {
    const ComPtr<IDispatch> face = Showing(control(), 6, 4);
    ComPtr<IPersistStreamInit> persist = container.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    SavedStream(container);  // clears the changed flag
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    IPictureDisp* wide = MakeBitmapPicture(9, 2, Quadrant);
    PutRef(face.Get(), "Picture", Variant(static_cast<IDispatch*>(wide)));
    wide->Release();
    EXPECT_EQ(persist->IsDirty(), S_OK) << "the control is marked changed";
    EXPECT_EQ(Get(control(), "PictureWidth").Long(), 9);
    ComPtr<IDispatch> picture = AsObject(Get(face.Get(), "Picture"));
    ASSERT_TRUE(picture);
    Put(face.Get(), "Visible", false);
    Container other;
    other.Embed("RkTest.GuiControl", false);
    LoadStream(other, SavedStream(container));
    EXPECT_FALSE(Get(Face(other.Dispatch()).Get(), "Visible").Bool());
    EXPECT_EQ(Get(other.Dispatch(), "PictureWidth").Long(), 9);
    other.Close();
}

// Refused values raise "Value must be positive." with 0x800A0005 and leave the value there was.
TEST_F(OutsidePictureFace, RefusedValuesKeepTheOldValue) {
    const ComPtr<IDispatch> face = Showing(control(), 6, 4);
    const struct {
        const char* name;
        long kept, refused;
    } cases[] = {{"AnimateRows", 2, 0},       {"AnimateRows", 2, -3},     {"AnimateColumns", 4, 0},
                 {"AnimateColumns", 4, -1},   {"BlinkInterval", 300, -1}, {"AnimateInterval", 600, -150},
                 {"AnimateInterval", 600, -1}};
    for (const auto& c : cases) {
        Put(face.Get(), c.name, c.kept);
        const CallResult refused = TryPut(face.Get(), c.name, c.refused);
        EXPECT_EQ(refused.scode, static_cast<SCODE>(0x800A0005)) << c.name << " " << c.refused;
        EXPECT_EQ(refused.description, "Value must be positive.") << c.name << " " << c.refused;
        EXPECT_EQ(Get(face.Get(), c.name).Long(), c.kept) << c.name << " " << c.refused;
    }
}

// A download replaces the picture when it arrives; one that cannot be read, a missing file or a
// file that is not a picture, leaves the picture there was and raises nothing; a download replaced
// by another before it ends gives the second; a file named outside the code page is read. At the
// end the control holds no download and is complete.
TEST_F(OutsidePictureFace, DownloadsArriveAndThoseThatCannotLeaveThePicture) {
    const ComPtr<IDispatch> face = Showing(control(), 6, 4);
    const std::string eight = Bitmap("rk_outside_eight.bmp", 8, 2), ten = Bitmap("rk_outside_ten.bmp", 10, 2);
    const std::string foreign = Bitmap("rk_outside_\xCE\xA9\xE6\x97\xA5_twelve.bmp", 12, 2);
    const std::string text = TempPath("rk_outside_download.bmp");
    WriteFileBytes(text, {'t', 'e', 'x', 't'});
    written.push_back(text);

    const struct {
        std::string url;
        long width;  // after the download
    } cases[] = {
        {FileUrl(eight), 8}, {FileUrl(eight + ".missing"), 8}, {FileUrl(text), 8}, {FileUrl(foreign), 12},
        {eight, 8},  // a plain path that no download opens is read as a file
        {foreign, 12},
    };
    for (const auto& c : cases) {
        Put(face.Get(), "URL", c.url.c_str());
        const CallResult reload = Try(face.Get(), "Reload");
        EXPECT_EQ(reload.hr, S_OK) << c.url;
        Settle();
        EXPECT_EQ(Get(control(), "PictureWidth").Long(), c.width) << c.url;
        EXPECT_EQ(Get(control(), "DataPaths").Long(), 0) << c.url;
        EXPECT_EQ(Get(face.Get(), "URL").Text(), c.url);
    }
    EXPECT_EQ(ErrorEvents(), 0);

    // One download replaced by the next before it ends.
    Put(face.Get(), "URL", FileUrl(eight).c_str());
    Call(face.Get(), "Reload");
    Put(face.Get(), "URL", FileUrl(ten).c_str());
    Call(face.Get(), "Reload");
    Settle();
    EXPECT_EQ(Get(control(), "PictureWidth").Long(), 10);
    EXPECT_EQ(Get(control(), "DataPaths").Long(), 0);
    const long state = LastReadyState();
    EXPECT_TRUE(state == -1 || state == READYSTATE_COMPLETE) << state;
}

// A picture saved with its link stores no picture, and loading it downloads the picture again.
TEST_F(OutsidePictureFace, ALinkedPictureIsStoredAsItsLinkAndDownloadsOnLoad) {
    const ComPtr<IDispatch> face = Showing(control(), 6, 4);
    const std::string ten = Bitmap("rk_outside_linked.bmp", 10, 2);
    Put(face.Get(), "URL", FileUrl(ten).c_str());
    Put(face.Get(), "SaveLink", true);
    auto* bag = new PropertyBag();
    ASSERT_EQ(S_OK, container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag, TRUE, TRUE));
    for (const auto& [name, value] : bag->Values())
        if (name.rfind(L"Pict_", 0) == 0) {
            EXPECT_NE(value.Type(), VT_DISPATCH) << "a picture is stored";
        }
    const std::vector<BYTE> stream = SavedStream(container);
    for (const bool asBag : {true, false}) {
        Container other;
        EventSink* otherSink = nullptr;
        other.Embed("RkTest.GuiControl", false);
        other.SetUserMode(true);
        otherSink = new EventSink(kGuiControlEvents);
        otherSink->Connect(other.Object());
        if (asBag)
            ASSERT_EQ(S_OK, other.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr));
        else
            LoadStream(other, stream);
        for (int i = 0; i < 3000 && Get(other.Dispatch(), "PictureWidth").Long() != 10; ++i) {
            PumpMessages();
            Sleep(10);
        }
        EXPECT_EQ(Get(other.Dispatch(), "PictureWidth").Long(), 10) << (asBag ? "bag" : "stream");
        EXPECT_TRUE(Get(Face(other.Dispatch()).Get(), "SaveLink").Bool());
        Close(other, otherSink);
    }
    bag->Release();
}

namespace {

// The description of the thread's error information, which is taken.
std::string ThreadErrorDescription() {
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.Put()) != S_OK || !info) return "(none)";
    BSTR description = nullptr;
    info->GetDescription(&description);
    const std::string text = Variant(std::wstring(description ? description : L"")).Text();
    SysFreeString(description);
    return text;
}

const IID kImageInterface = {0x36E7F165, 0x992A, 0x4711, {0x8E, 0x23, 0x4F, 0xCC, 0x40, 0x03, 0x8A, 0xC5}};

}  // namespace

// A face's puts mark the control changed exactly when they change the model: the URL never does,
// an unchanged value does not, the tolerance and the colour to replace always do.
TEST_F(OutsidePictureFace, PutsMarkTheControlChangedWhenTheyChangeTheModel) {
    const ComPtr<IDispatch> face = Showing(control(), 6, 4);
    ComPtr<IPersistStreamInit> persist = container.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    const struct {
        const char* name;
        Variant value;
        bool changes;
    } cases[] = {
        {"URL", "file:///C:/a.bmp", false},
        {"TransparentColor", 0x111111L, true},
        {"TransparentColor", 0x111111L, false},
        {"AnimateRows", 3L, true},
        {"AnimateRows", 3L, false},
        {"AnimateColumns", 2L, true},
        {"Tolerance", 2L, true},
        {"Tolerance", 2L, true},
        {"SubstituteColor", 0x808080L, true},
        {"SubstituteColor", 0x808080L, true},
        {"Stretch", false, true},
        {"Stretch", false, false},
        {"FlipV", true, true},
        {"Color", 0x00FF00L, true},
        {"Color", 0x00FF00L, false},
        {"Visible", false, true},
        {"Visible", false, false},
    };
    for (const auto& c : cases) {
        SavedStream(container);  // clears the changed flag
        ASSERT_EQ(persist->IsDirty(), S_FALSE);
        Put(face.Get(), c.name, c.value);
        EXPECT_EQ(persist->IsDirty(), c.changes ? S_OK : S_FALSE) << c.name << " " << c.value.Text();
    }
}

// The face of a draw object that shows a text: the picture's members raise "This property or method
// does not apply to this image object.", through the dispatch and through the custom interface; the
// draw object's own members work; Picture reads as nothing and takes a picture without effect.
TEST_F(OutsidePictureFace, AFaceOfATextRefusesThePicturesMembersAndKeepsItsOwn) {
    Showing(control(), 6, 4);
    auto* bag = new PropertyBag();
    ASSERT_EQ(S_OK, container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag, TRUE, TRUE));
    std::wstring number;
    for (auto& [name, value] : bag->Values())
        if (name.rfind(L"ClassName_", 0) == 0 && value.Text() == "CRkPictImage") {
            value = Variant("CRkTextImage");
            number = name.substr(10);
        }
    ASSERT_FALSE(number.empty());
    bag->Values()[L"szText_" + number] = Variant("Hello");
    bag->Values()[L"font_" + number] = Variant(0L);
    Container text;
    text.Embed("RkTest.GuiControl", false);
    ASSERT_EQ(S_OK, text.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr));
    bag->Release();
    const ComPtr<IDispatch> face = Face(text.Dispatch());
    ASSERT_TRUE(face);
    const char* pictureOnly[] = {
        "URL",         "SaveLink",       "Stretch",    "Tile",  "Transparent", "TransparentColor", "AnimateInterval",
        "AnimateRows", "AnimateColumns", "Substitute", "FlipH", "FlipV",       "Tolerance",        "SubstituteColor"};
    for (const char* name : pictureOnly) {
        const CallResult got = Try(face.Get(), name);
        EXPECT_EQ(got.scode, static_cast<SCODE>(0x800A0005)) << name;
        EXPECT_EQ(got.description, "This property or method does not apply to this image object.") << name;
        EXPECT_EQ(got.helpContext, 10116u) << name;
        const CallResult put = TryPut(face.Get(), name, name == std::string("URL") ? Variant("u") : Variant(1L));
        EXPECT_EQ(put.scode, static_cast<SCODE>(0x800A0005)) << name << " put";
    }
    EXPECT_EQ(Try(face.Get(), "Reload").scode, static_cast<SCODE>(0x800A0005));
    EXPECT_EQ(Get(face.Get(), "BlinkInterval").Long(), 0);
    Put(face.Get(), "BlinkInterval", 300L);
    EXPECT_EQ(Get(face.Get(), "BlinkInterval").Long(), 300);
    EXPECT_TRUE(Get(face.Get(), "Visible").Bool());
    Put(face.Get(), "ReverseAnimation", true);
    EXPECT_TRUE(Get(face.Get(), "ReverseAnimation").Bool());
    Put(face.Get(), "Color", 0x0000FFL);
    EXPECT_EQ(Get(face.Get(), "Color").Long(), 0x0000FF);
    const Variant picture = Get(face.Get(), "Picture");
    EXPECT_EQ(picture.Type(), VT_DISPATCH);
    EXPECT_FALSE(picture.Object());
    IPictureDisp* bitmap = MakeBitmapPicture(3, 3, Quadrant);
    const CallResult put = TryPut(face.Get(), "Picture", Variant(static_cast<IDispatch*>(bitmap)));
    bitmap->Release();
    EXPECT_EQ(put.hr, S_OK);
    EXPECT_FALSE(Get(face.Get(), "Picture").Object());

    ComPtr<IRkImageDisp> custom;
    ASSERT_EQ(S_OK, face->QueryInterface(kImageInterface, reinterpret_cast<void**>(custom.Put())));
    long tolerance = 77;
    EXPECT_EQ(custom->get_Tolerance(&tolerance), E_FAIL);
    EXPECT_EQ(ThreadErrorDescription(), "This property or method does not apply to this image object.");
    EXPECT_EQ(custom->Reload(), E_FAIL);
    EXPECT_EQ(ThreadErrorDescription(), "This property or method does not apply to this image object.");
    long interval = -1;
    EXPECT_EQ(custom->get_BlinkInterval(&interval), S_OK);
    EXPECT_EQ(interval, 300);
    custom.Reset();
    text.Close();
}

// Texts through the custom interface keep characters outside the code page both ways, and every
// property reads there as through the dispatch.
TEST_F(OutsidePictureFace, TheCustomInterfaceCarriesTextsOutsideTheCodePage) {
    const ComPtr<IDispatch> face = Showing(control(), 6, 4);
    ComPtr<IRkImageDisp> custom;
    ASSERT_EQ(S_OK, face->QueryInterface(kImageInterface, reinterpret_cast<void**>(custom.Put())));
    const std::wstring url = L"file:///C:/Bilder/\u03A9\u65E5\u00E9.bmp";
    BSTR in = SysAllocString(url.c_str());
    EXPECT_EQ(custom->put_URL(in), S_OK);
    SysFreeString(in);
    EXPECT_EQ(Get(face.Get(), "URL").Text(), Variant(url).Text());
    Put(face.Get(), "URL", Variant(url + L"2"));
    BSTR out = nullptr;
    EXPECT_EQ(custom->get_URL(&out), S_OK);
    EXPECT_EQ(std::wstring(out ? out : L""), url + L"2");
    SysFreeString(out);
    EXPECT_EQ(custom->put_AnimateColumns(5), S_OK);
    EXPECT_EQ(custom->put_TransparentColor(0x00ABCDEF), S_OK);
    EXPECT_EQ(custom->put_FlipH(TRUE), S_OK);
    EXPECT_EQ(Get(face.Get(), "AnimateColumns").Long(), 5);
    EXPECT_EQ(Get(face.Get(), "TransparentColor").Long(), 0x00ABCDEF);
    EXPECT_TRUE(Get(face.Get(), "FlipH").Bool());
    BOOL flip = FALSE;
    EXPECT_EQ(custom->get_FlipH(&flip), S_OK);
    EXPECT_TRUE(flip);
    // An object that is no picture is refused by an OLE error, reported with its number.
    ComPtr<IDispatch> notAPicture = Create("RkTest.Item");
    EXPECT_EQ(custom->put_Picture(notAPicture.Get()), E_FAIL);
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.Put()), S_OK);
    BSTR source = nullptr, description = nullptr;
    info->GetSource(&source);
    info->GetDescription(&description);
    EXPECT_EQ(std::wstring(source ? source : L""), L"Unknown");
    EXPECT_EQ(std::wstring(description ? description : L""),
              L"SCODE: " + std::to_wstring(static_cast<long>(E_INVALIDARG)));
    SysFreeString(source);
    SysFreeString(description);
    EXPECT_EQ(Get(control(), "PictureWidth").Long(), 6) << "the picture stays";
    custom.Reset();
}

// The face lives on across a run-time copy that is applied and one that is dropped, and then reads
// and changes the design model's picture.
TEST_F(OutsidePictureFace, TheFaceOutlivesRunTimeCopiesAndReachesTheDesignModel) {
    const ComPtr<IDispatch> face = Showing(control(), 6, 4);
    Put(face.Get(), "AnimateRows", 3L);
    Call(control(), "EditRuntimeFill", {0x0000FFL});
    Call(control(), "ApplyRuntimeFill");
    Call(control(), "DropRuntimeFill");
    EXPECT_EQ(Get(face.Get(), "AnimateRows").Long(), 3);
    Put(face.Get(), "AnimateRows", 4L);
    EXPECT_EQ(Get(Face(control()).Get(), "AnimateRows").Long(), 4);
    Call(control(), "EditRuntimeFill", {0x00FF00L});
    Call(control(), "DropRuntimeFill");
    EXPECT_EQ(Get(face.Get(), "AnimateRows").Long(), 4);
    Container other;
    other.Embed("RkTest.GuiControl", false);
    LoadStream(other, SavedStream(container));
    EXPECT_EQ(Get(Face(other.Dispatch()).Get(), "AnimateRows").Long(), 4);
    other.Close();
}

// A reload without a URL, and a picture put that is not a picture, leave the picture there was and
// the control able to draw and save.
TEST_F(OutsidePictureFace, AReloadWithoutAURLAndAnObjectThatIsNoPictureChangeNothing) {
    const ComPtr<IDispatch> face = Showing(control(), 6, 4);
    EXPECT_EQ(Try(face.Get(), "Reload").hr, S_OK);
    Settle();
    EXPECT_EQ(Get(control(), "PictureWidth").Long(), 6);
    EXPECT_EQ(Get(control(), "DataPaths").Long(), 0);

    ComPtr<IDispatch> notAPicture = Create("RkTest.Item");
    const CallResult put = Invoke(face.Get(), "Picture", DISPATCH_PROPERTYPUTREF, {Variant(notAPicture.Get())});
    EXPECT_EQ(Get(control(), "PictureWidth").Long(), put.hr == S_OK ? 0 : 6) << std::hex << put.hr;
    const Variant picture = Get(face.Get(), "Picture");
    EXPECT_NE(picture.Object(), notAPicture.Get()) << "an object that is no picture is not shown as one";
    container.Activate();
    Call(control(), "Picture");  // draws the control
    Container other;
    other.Embed("RkTest.GuiControl", false);
    LoadStream(other, SavedStream(container));
    other.Close();
}

// Blinking shows and hides the picture by a state of its own: the picture's visibility is the
// user's, before, during and after the blinking.
TEST_F(OutsidePictureFace, BlinkingLeavesTheVisibilityAsSet) {
    const ComPtr<IDispatch> face = Showing(control(), 6, 4);
    for (const bool visible : {false, true}) {
        Put(face.Get(), "Visible", visible);
        Put(face.Get(), "BlinkInterval", 300L);
        EXPECT_EQ(Get(face.Get(), "Visible").Bool(), visible);
        Put(face.Get(), "BlinkInterval", 0L);
        EXPECT_EQ(Get(face.Get(), "Visible").Bool(), visible);
        EXPECT_EQ(Get(control(), "PictureBlink").Long(), 0);
    }
}

// A built-in picture whose reload fails, or has not ended, keeps showing the built-in image, and is
// stored so that it loads as it.
TEST_F(OutsidePictureFace, ABuiltinPictureWhoseReloadFailsIsKept) {
    Showing(control(), 6, 4);
    auto* bag = new PropertyBag();
    ASSERT_EQ(S_OK, container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag, TRUE, TRUE));
    std::wstring number;
    for (auto& [name, value] : bag->Values())
        if (name.rfind(L"ClassName_", 0) == 0 && value.Text() == "CRkPictImage") number = name.substr(10);
    ASSERT_FALSE(number.empty());
    bag->Values()[L"opts_" + number] = Variant(0x500L);  // stretched, built-in
    bag->Values()[L"Pict_" + number] = Variant(17L);
    bag->Values()[L"F_" + number] = Variant(0x0000FFL);
    bag->Values()[L"B_" + number] = Variant(0x00FF00L);
    Container builtin;
    builtin.Embed("RkTest.GuiControl", false);
    ASSERT_EQ(S_OK, builtin.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr));
    bag->Release();
    const auto typeOf = [](IDispatch* face) {
        if (!face) return -2;
        ComPtr<IDispatch> picture = AsObject(Get(face, "Picture"));
        ComPtr<IPicture> ole;
        if (!picture || FAILED(picture->QueryInterface(IID_IPicture, reinterpret_cast<void**>(ole.Put())))) return -1;
        SHORT type = -1;
        ole->get_Type(&type);
        return static_cast<int>(type);
    };
    ComPtr<IDispatch> face = Face(builtin.Dispatch());
    ASSERT_EQ(typeOf(face.Get()), PICTYPE_METAFILE) << "a built-in picture answers as a metafile";
    // A file that is not there ends the download at once; a server that does not answer keeps it
    // waiting while the control is saved.
    for (const std::string& url :
         {FileUrl(TempPath("rk_outside_nowhere.bmp")), std::string("http://127.0.0.1:9/a.bmp")}) {
        Put(face.Get(), "URL", url.c_str());
        Call(face.Get(), "Reload");
        const bool waiting = url.rfind("http", 0) == 0;
        for (int i = 0; !waiting && i < 3000 && Get(builtin.Dispatch(), "DataPaths").Long() != 0; ++i) {
            PumpMessages();
            Sleep(10);
        }
        EXPECT_EQ(Get(builtin.Dispatch(), "DataPaths").Long(), waiting ? 1 : 0) << url;
        EXPECT_EQ(typeOf(face.Get()), PICTYPE_METAFILE) << url << ": the built-in picture stays";
        for (const bool asBag : {false, true}) {
            Container other;
            other.Embed("RkTest.GuiControl", false);
            if (asBag) {
                auto* saved = new PropertyBag();
                ASSERT_EQ(S_OK, builtin.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(saved, TRUE, TRUE));
                ASSERT_EQ(S_OK, other.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(saved, nullptr));
                saved->Release();
            } else {
                LoadStream(other, SavedStream(builtin));
            }
            const ComPtr<IDispatch> back = Face(other.Dispatch());
            EXPECT_TRUE(back && typeOf(back.Get()) == PICTYPE_METAFILE)
                << url << (asBag ? " from a bag" : " from a stream");
            other.Close();
        }
    }
    face.Reset();
    builtin.Close();
}

// A face held past its control, or past the model it wrapped, raises "Can't access item" through the
// dispatch and through the custom interface; it never reaches a freed object.
TEST_F(OutsidePictureFace, AFaceHeldPastItsModelRaisesCantAccessItem) {
    ComPtr<IDispatch> face = Showing(control(), 6, 4);
    Put(face.Get(), "AnimateRows", 2L);
    // Another state loaded into the control replaces the model the face wrapped.
    Container other;
    other.Embed("RkTest.GuiControl");
    Showing(other.Dispatch(), 3, 3);
    LoadStream(container, SavedStream(other));
    other.Close();
    const CallResult afterLoad = Try(face.Get(), "AnimateRows");
    EXPECT_TRUE(afterLoad.hr == S_OK || afterLoad.scode == static_cast<SCODE>(0x800A0005)) << std::hex << afterLoad.hr;
    if (afterLoad.hr == S_OK) {
        EXPECT_EQ(afterLoad.value.Long(), 1) << "the face wraps the loaded picture";
    }
    EXPECT_EQ(Get(Face(control()).Get(), "AnimateRows").Long(), 1);

    face = Face(control());
    ComPtr<IRkImageDisp> custom;
    ASSERT_EQ(S_OK, face->QueryInterface(kImageInterface, reinterpret_cast<void**>(custom.Put())));
    Close(container, sink);
    Open(container, &sink);
    for (const char* name : {"AnimateRows", "Visible", "BlinkInterval", "URL", "Picture", "Reload"}) {
        const CallResult gone = Try(face.Get(), name);
        EXPECT_EQ(gone.scode, static_cast<SCODE>(0x800A0005)) << name;
        EXPECT_EQ(gone.description, "Can't access item") << name;
    }
    EXPECT_EQ(TryPut(face.Get(), "AnimateRows", 3L).scode, static_cast<SCODE>(0x800A0005));
    long rows = 0;
    EXPECT_EQ(custom->get_AnimateRows(&rows), E_FAIL);
    EXPECT_EQ(ThreadErrorDescription(), "Can't access item");
    EXPECT_EQ(custom->Reload(), E_FAIL);
    custom.Reset();
    face.Reset();
}

// ---- Style files through the style verbs' file dialog ----

namespace {

// What the user does in a style dialog, from a timer while it is up: type the file name and confirm;
// close each error box, remembering its caption and text; cancel a dialog that comes back.
struct StyleDialogUser {
    static inline std::wstring file;
    static inline std::vector<std::string> errors;  // caption: text
    static inline int dialogs = 0;
    static void Tick(UINT_PTR) {
        const auto captioned = [](const wchar_t* caption) {
            return FindThreadDialog([caption](HWND window) {
                wchar_t text[64] = {};
                GetWindowTextW(window, text, 64);
                return std::wstring(text) == caption;
            });
        };
        if (HWND box = captioned(L"Error")) {
            char text[256] = {};
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            errors.push_back(std::string("Error: ") + text);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return;
        }
        HWND dialog = captioned(L"Import Style from");
        if (!dialog) dialog = captioned(L"Export Style to");
        if (!dialog || GetPropW(dialog, L"RkAnswered")) return;
        SetPropW(dialog, L"RkAnswered", reinterpret_cast<HANDLE>(1));
        if (dialogs++ > 0) {
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        SetDlgItemTextW(dialog, edt1, file.c_str());
        SetDlgItemTextW(dialog, cmb13, file.c_str());
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }
};

}  // namespace

// A style of another control class chosen in the import dialog shows "wrong control type" in an error
// box captioned "Error", brings the dialog back, raises nothing, and leaves the control and the
// remembered style folder as they were.
TEST_F(OutsidePictureFace, AStyleOfAnotherControlChosenInTheImportDialogIsRefusedInAnErrorBox) {
    constexpr LONG kImportStyle = 2;
    const std::string foreign = TempPath("rk_outside_other_class.rkx");
    written.push_back(foreign);
    {
        Container other;
        other.Embed("RkTest.Control");
        ASSERT_EQ(Try(other.Dispatch(), "ExportStyle", {foreign.c_str()}).hr, S_OK);
        other.Close();
    }
    const ComPtr<IDispatch> face = Showing(control(), 6, 4);
    Put(face.Get(), "AnimateRows", 3L);
    // The user's style folder is put back afterwards.
    const wchar_t* kKey = L"SOFTWARE\\Halvorn\\Ravenkit";
    wchar_t before[MAX_PATH] = {};
    DWORD beforeSize = sizeof before;
    const bool hadFolder = RegGetValueW(HKEY_CURRENT_USER, kKey, L"PathStyle", RRF_RT_REG_SZ, nullptr, before,
                                        &beforeSize) == ERROR_SUCCESS;
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"PathStyle", REG_SZ, L"C:\\", 8);
    StyleDialogUser::file = Wide(foreign);
    StyleDialogUser::errors.clear();
    StyleDialogUser::dialogs = 0;
    const UINT_PTR timer = test::SetThreadTimer(100, &StyleDialogUser::Tick);
    RECT rect{0, 0, 100, 50};
    EXPECT_EQ(container.Object()->DoVerb(kImportStyle, nullptr, nullptr, 0, container.Host(), &rect), S_OK);
    KillTimer(nullptr, timer);
    ASSERT_EQ(StyleDialogUser::errors.size(), 1u);
    EXPECT_EQ(StyleDialogUser::errors[0], "Error: Unable to load control style - wrong control type!");
    EXPECT_EQ(StyleDialogUser::dialogs, 2) << "the dialog comes back after the error";
    EXPECT_EQ(Get(Face(control()).Get(), "AnimateRows").Long(), 3);
    EXPECT_EQ(Get(control(), "PictureWidth").Long(), 6);
    wchar_t stored[MAX_PATH] = {};
    DWORD size = sizeof stored;
    RegGetValueW(HKEY_CURRENT_USER, kKey, L"PathStyle", RRF_RT_REG_SZ, nullptr, stored, &size);
    EXPECT_EQ(std::wstring(stored), L"C:\\") << "a failed import remembers no folder";
    if (hadFolder)
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"PathStyle", REG_SZ, before, beforeSize);
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"PathStyle");
}

// A URL set on the picture reaches a binding's data location as the text it is, also outside the
// code page.
TEST_F(OutsidePictureFace, AURLOutsideTheCodePageReachesItsBindingAsItIs) {
    ComPtr<IDispatch> store = Create("RkWvLib.RkStore.1");
    Call(store.Get(), "Clear");
    {
        Container bound;
        bound.Embed("RkTest.GuiControl", false);
        PropertyBag* bag = binding_bags::OldBag({{"mem:url", "URL", 4}});  // from the picture to the location
        ASSERT_EQ(S_OK, bound.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr));
        bag->Release();
        PumpMessages();
        const ComPtr<IDispatch> face = Face(bound.Dispatch());
        ASSERT_TRUE(face);
        for (const char* url : {"file:///C:/a.bmp", "file:///C:/Bilder/\xCE\xA9\xE6\x97\xA5\xC3\xA9.bmp"}) {
            Put(face.Get(), "URL", url);
            PumpMessages();
            EXPECT_EQ(Get(store.Get(), "Value", {"mem:url"}).Text(), url);
        }
        bound.Close();
        PumpMessages();
    }
    Call(store.Get(), "Clear");
}
