// Names and paths written in characters that the system's ANSI code page cannot hold, as clients pass
// them: every name reads back as it was given, finds its own item, survives every stored form, and
// every path names the file that is written and read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/acquisition/acquisition_fixture.h"
#include "tests/support/property_bag.h"
#include "tests/vision/core/vision_fixture.h"

// The file dialog's messages and the ids of its fields, after the system headers above.
#include <commdlg.h>
#include <dlgs.h>

namespace text_outside_code_page_test {
namespace {

using acquisition_test::kProgId;
using test::AsObject;
using test::Call;
using test::CallResult;
using test::ComPtr;
using test::FindThreadDialog;
using test::Get;
using test::Put;
using test::Try;
using test::Variant;

// Each text mixes ASCII with characters of one script; the last holds U+1F600 as a surrogate pair.
struct Text {
    const char* script;
    std::wstring text;
};
// A code page holds some of these scripts and not others: 1252 has the characters of the first
// text but not the Japanese ones. The order matters, since the style verb test and the script test
// pick entries 0, 1 and 2 by index, and the script spells out the folder names of entries 1 and 2
// itself.
const Text kTexts[] = {
    {"Latin-1", L"Gr\u00f6\u00dfe 1"}, {"Greek", L"\u0394\u03b5\u03bb\u03c4\u03b1-2"}, {"Japanese", L"\u65e5\u672c 3"},
    {"Chinese", L"x\u4e2d\u6587"},     {"beyond the BMP", L"face \xD83D\xDE00"},
};

// The UTF-16 units of a text, so that a failure shows what came back.
std::string Units(const std::wstring& text) {
    std::string units;
    for (wchar_t c : text) {
        // A blank, four digits and the terminator take 6 of the 8 characters.
        char unit[8];
        std::snprintf(unit, sizeof unit, "%s%04X", units.empty() ? "" : " ", static_cast<unsigned>(c));
        units += unit;
    }
    return units;
}

// A value of another type becomes a marker text, which fails a comparison visibly where reading
// bstrVal would use the wrong union member. SysStringLen gives the length, so a null character
// inside the text does not end it, and a null BSTR counts as the empty text.
std::wstring Wide(const Variant& value) {
    if (value.Type() != VT_BSTR) return L"<not a text>";
    const BSTR text = value.Get()->bstrVal;
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

// The text with every character outside ASCII replaced by '?', as a lossy conversion leaves it.
std::wstring Questioned(const std::wstring& text) {
    // Works on UTF-16 units, so the surrogate pair at the end of "face" becomes two question
    // marks.
    std::wstring out = text;
    for (wchar_t& c : out)
        if (c > 0x7F) c = L'?';
    return out;
}

// The text with every character outside ASCII moved to the next code point: a different name that a
// lossy conversion makes equal to the first.
std::wstring Neighbour(const std::wstring& text) {
    // High surrogates, D800 to DBFF, stay as they are and the low one alone moves: D83D DE00
    // becomes D83D DE01, which is U+1F601. Raising the high one as well would jump 1024 characters
    // further. ASCII stays too, so Questioned gives the same result for a text and for its
    // neighbour.
    std::wstring out = text;
    for (wchar_t& c : out)
        if (c > 0x7F && !(c >= 0xD800 && c < 0xDC00)) ++c;
    return out;
}

// DISP_E_EXCEPTION says only that the method raised an error, so the code shown in that case is
// the scode that came with the error. A successful call without a value reads as "returned 0".
std::string Outcome(const CallResult& result) {
    if (result.hr == S_OK)
        return "returned " + std::to_string(result.value.Type() == VT_EMPTY ? 0 : result.value.Long());
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX",
                  static_cast<unsigned long>(result.hr == DISP_E_EXCEPTION ? result.scode : result.hr));
    return std::string("failed ") + code + " \"" + result.description + "\"";
}

// True for a folder as well as for a file, since both have attributes.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Works depth first, because RemoveDirectoryW refuses a folder that still has entries. The search
// is closed before the folder is removed, since an open search keeps it in use. For a folder that
// does not exist both calls fail without effect, so the Folders constructor may call this on a
// name never used before.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // These two entries stand for the folder itself and its parent; following them would
            // recurse without end or delete what lies beside the tree.
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

// A temporary folder with one subfolder named after each text, made with the wide file functions.
class Folders {
  public:
    // The process id keeps runs at the same time apart, and the counter keeps the objects within
    // one run apart. Failures to create a subfolder are reported with EXPECT, since the fatal
    // assertions cannot be used in a constructor.
    Folders() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_root = std::wstring(temp) + L"rktavo_text_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                 std::to_wstring(++s_made);
        RemoveTree(m_root);  // left by an earlier run that ended early under the same process id
        CreateDirectoryW(m_root.c_str(), nullptr);
        for (const Text& t : kTexts) EXPECT_TRUE(CreateDirectoryW(Of(t.text).c_str(), nullptr)) << t.script;
    }
    ~Folders() { RemoveTree(m_root); }
    // The destructor deletes the tree, so a copy that went away would take the folders from the
    // object still using them.
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;
    const std::wstring& Root() const { return m_root; }
    // The script test builds the same names from its own folder, so the "in " prefix must agree
    // with the one written there.
    std::wstring Of(const std::wstring& text) const { return m_root + L"\\in " + text; }
    // A file named after the text in the text's folder.
    std::wstring File(const std::wstring& text, const wchar_t* extension) const {
        // The text stands in both the folder and the file name, so a path is right only if both
        // parts keep their characters. An extension such as ".read.png" keeps a file placed for
        // reading apart from one that the module writes in the same folder.
        return Of(text) + L"\\" + text + extension;
    }
    // A copy of `source` put there by this test, named after the text.
    std::wstring Placed(const std::wstring& source, const std::wstring& text, const wchar_t* extension) const {
        // The system's wide function does the copying, so a read can be tested even where the
        // module's own write to such a path fails. An earlier copy of the same name is
        // overwritten.
        const std::wstring path = File(text, extension);
        EXPECT_TRUE(CopyFileW(source.c_str(), path.c_str(), FALSE));
        return path;
    }

  private:
    static inline int s_made = 0;
    std::wstring m_root;
};

// A 16 x 8 grey picture whose pixels are their index times 2.
std::vector<double> PictureValues() {
    // The 128 values run from 0 to 254, so they fit in a byte, and no two are equal: a shifted row
    // or a swapped axis changes the result.
    std::vector<double> values;
    for (int i = 0; i < 16 * 8; ++i) values.push_back(2 * i);
    return values;
}

// The values travel as bytes, so they must lie between 0 and 255. Tests pass 1, 1 and {0} for an
// image that is to be read into; a read then has to change its size as well as its pixels to match
// the 16 x 8 picture.
ComPtr<IDispatch> MakeImage(long width, long height, const std::vector<double>& values) {
    ComPtr<IDispatch> image = test::Create("RkTavoBuffer");
    Put(image.Get(), "Type", short{0});
    Call(image.Get(), "ArrayToImage", {vision_test::Array2D(VT_UI1, width, height, values)});
    return image;
}

std::vector<double> Pixels(IDispatch* image) { return vision_test::Elements(Call(image, "ImageToArray")); }

// Each test gets a vision object and a tree of folders of its own, so files left in one test
// cannot satisfy a check in another.
class TextOutsideCodePage : public acquisition_test::AcquisitionTest {
  protected:
    ComPtr<IDispatch> Collection(const char* name) { return AsObject(Get(control(), name)); }
    // The names of a collection's items, in order.
    std::vector<std::wstring> Names(const char* collection) {
        // Items are numbered from 1, and the count is read once, so the collection must not change
        // while its names are gathered.
        ComPtr<IDispatch> items = Collection(collection);
        std::vector<std::wstring> names;
        const long count = Get(items.Get(), "Count").Long();
        for (long i = 1; i <= count; ++i)
            names.push_back(Wide(Get(AsObject(Call(items.Get(), "Item", {i})).Get(), "Name")));
        return names;
    }
    // One pulse and one signal named after each text.
    void NameOnePerText() {
        // Adds in the order of kTexts to whatever the collections already hold. ExpectOnePerText
        // compares by position and demands the exact count, so this has to run on a control
        // without pulses or signals.
        for (const char* collection : {"Pulses", "Signals"}) {
            ComPtr<IDispatch> items = Collection(collection);
            for (const Text& t : kTexts) Put(AsObject(Call(items.Get(), "Add")).Get(), "Name", Variant(t.text));
        }
    }
    // Compares item i with text i, so the order must come through as well as the names. The
    // required size keeps the index within kTexts; the medium's name serves the failure messages
    // only.
    void ExpectOnePerText(const char* medium) {
        for (const char* collection : {"Pulses", "Signals"}) {
            const std::vector<std::wstring> names = Names(collection);
            ASSERT_EQ(names.size(), std::size(kTexts)) << medium << " " << collection;
            for (size_t i = 0; i < names.size(); ++i)
                EXPECT_EQ(Units(names[i]), Units(kTexts[i].text))
                    << "through " << medium << ", " << collection << " " << kTexts[i].script;
        }
    }
    // A disc beside a bar, learned as a geometric template.
    ComPtr<IDispatch> LearnedPart() {
        // The disc covers the points less than 10 from (20, 22), and the bar x 31 to 39 by y 9 to
        // 39. Both are 200 on a ground of 40 to 46, which gives clear edges to learn. The disc
        // lies to one side of the bar, so a half turn does not map the part onto itself.
        std::vector<double> part;
        for (long y = 0; y < 48; ++y)
            for (long x = 0; x < 48; ++x) {
                const double dx = x - 20, dy = y - 22;
                const bool disc = (dx * dx + dy * dy) < 100;
                const bool bar = x > 30 && x < 40 && y > 8 && y < 40;
                part.push_back(disc || bar ? 200 : 40 + (x + y) % 7);
            }
        ComPtr<IDispatch> image = MakeImage(48, 48, part);
        // EXPECT is used because the fatal form cannot leave a function that returns a value. The
        // image is returned either way, and a later learn or match then fails with this message
        // before it.
        EXPECT_EQ(Call(vision.Get(), "LearnGeometricPattern",
                       {Variant(image.Get()), Variant(test::Create("RkTavoLearnGeometricOptions").Get())})
                      .Long(),
                  0);
        return image;
    }
    // A new control, not yet initialised, for a load.
    void Reembed() {
        // The sink lets go while the old control still exists and connects again only when the new
        // one is there. Load may be called only on an object that has not been initialised, which
        // is why Embed gets false.
        sink->Disconnect();
        container.Close();
        container.Embed(kProgId, false);
        sink->Connect(container.Object());
    }

    ComPtr<IDispatch> vision = test::Create("RkTavoControlsLib.RkTavoVision.1");
    Folders folders;
};

TEST_F(TextOutsideCodePage, NamesOfPulsesAndSignalsReadBackAsGiven) {
    for (const char* collection : {"Pulses", "Signals"}) {
        ComPtr<IDispatch> items = Collection(collection);
        for (const Text& t : kTexts) {
            ComPtr<IDispatch> item = AsObject(Call(items.Get(), "Add"));
            // No storage lies between this put and the get below, so a failure here points at the
            // property itself and explains failures of the stored forms too.
            Put(item.Get(), "Name", Variant(t.text));
            EXPECT_EQ(Units(Wide(Get(item.Get(), "Name"))), Units(t.text)) << collection << " " << t.script;
        }
    }
}

// Three items whose names differ only in their characters outside ASCII: each name finds its own.
TEST_F(TextOutsideCodePage, ItemAndRemoveByNameFindTheItemOfThatNameOnly) {
    for (const char* collection : {"Pulses", "Signals"}) {
        ComPtr<IDispatch> items = Collection(collection);
        for (const Text& t : kTexts) {
            SCOPED_TRACE(std::string(collection) + " " + t.script);
            // Starts each text with an empty collection, so that the three names below are the
            // only ones and two are left after the removal.
            Call(items.Get(), "RemoveAll");
            const std::wstring names[] = {Questioned(t.text), t.text, Neighbour(t.text)};
            std::vector<ComPtr<IDispatch>> added;
            for (const std::wstring& name : names) {
                added.push_back(AsObject(Call(items.Get(), "Add")));
                Put(added.back().Get(), "Name", Variant(name));
            }
            for (size_t i = 0; i < 3; ++i) {
                const CallResult found = Try(items.Get(), "Item", {Variant(names[i])});
                ASSERT_EQ(found.hr, S_OK) << "Item(" << Units(names[i]) << ") " << Outcome(found);
                // The interface pointers are compared, so Item must hand back the very pointer
                // that Add gave; an equal name on another object is not enough.
                EXPECT_EQ(AsObject(found.value).Get(), added[i].Get())
                    << "Item(" << Units(names[i]) << ") gave the item named "
                    << Units(Wide(Get(AsObject(found.value).Get(), "Name")));
            }
            // Only the middle item may go, and the outer two must keep their order.
            const CallResult removed = Try(items.Get(), "Remove", {Variant(t.text)});
            EXPECT_EQ(removed.hr, S_OK) << Outcome(removed);
            const std::vector<std::wstring> left = Names(collection);
            ASSERT_EQ(left.size(), 2u);
            EXPECT_EQ(Units(left[0]), Units(names[0]));
            EXPECT_EQ(Units(left[1]), Units(names[2]));
        }
    }
}

TEST_F(TextOutsideCodePage, NamesSurviveAStreamAPropertyBagAndAStyleFile) {
    const std::wstring style = folders.Root() + L"\\names.rkx";  // a path of ASCII only
    // Each entry saves the current control, replaces it and loads into the new one. A fatal
    // assertion inside a lambda leaves that lambda only, so the loop below still goes on to check
    // the names, and its messages tell which medium was in use.
    const struct Medium {
        const char* name;
        std::function<void()> saveAndLoad;
    } media[] = {
        {"a stream",
         [&] {
             // TRUE ties the memory to the stream, which frees it at its last release. The test
             // holds the stream, so the saved state outlives the control that wrote it.
             ComPtr<IStream> stream;
             ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
             ASSERT_EQ(container.Query<IPersistStreamInit>(IID_IPersistStreamInit)->Save(stream.Get(), TRUE), S_OK);
             // Saving leaves the position at the end of the data; without the rewind Load would
             // start there and find nothing.
             stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
             Reembed();
             ASSERT_EQ(container.Query<IPersistStreamInit>(IID_IPersistStreamInit)->Load(stream.Get()), S_OK);
         }},
        {"a property bag",
         [&] {
             // The reference from new is held across Reembed, because the bag carries the state
             // from the old control to the new one, and is given back after the load.
             auto* bag = new test::PropertyBag();
             ASSERT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag, TRUE, TRUE), S_OK);
             Reembed();
             EXPECT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr), S_OK);
             bag->Release();
         }},
        {"a style file",
         [&] {
             const CallResult exported = Try(control(), "ExportStyle", {Variant(style)});
             ASSERT_EQ(exported.hr, S_OK) << Outcome(exported);
             // ImportStyle is a method of a control in use, so Recreate is right here, while the
             // two media above need the uninitialised control that Reembed gives.
             Recreate();
             const CallResult imported = Try(control(), "ImportStyle", {Variant(style)});
             ASSERT_EQ(imported.hr, S_OK) << Outcome(imported);
         }},
    };
    for (const Medium& medium : media) {
        Recreate();
        NameOnePerText();
        medium.saveAndLoad();
        // A load may return S_OK and still report trouble through an error event; the sink,
        // already connected to the new control, would have counted it.
        EXPECT_EQ(sink->Count(DISPID_ERROREVENT), 0u) << medium.name;
        ExpectOnePerText(medium.name);
    }
}

// Names that a container's property bag holds load as the bag holds them, whatever a name put does.
TEST_F(TextOutsideCodePage, NamesInAPropertyBagLoadAsTheBagHoldsThem) {
    ComPtr<IDispatch> pulses = Collection("Pulses");
    // ASCII names numbered 0 to 4 come through the save unchanged, and the number tells which text
    // takes the place of which name.
    for (size_t i = 0; i < std::size(kTexts); ++i)
        Put(AsObject(Call(pulses.Get(), "Add")).Get(), "Name", Variant(L"stand-in " + std::to_wstring(i)));
    auto* bag = new test::PropertyBag();
    ASSERT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag, TRUE, TRUE), S_OK);
    size_t replaced = 0;
    // Searches the values and not the keys, so the test does not depend on the key under which a
    // name is stored. The binding is a reference, so the assignment changes the bag itself, and
    // the comma puts the count under the same condition.
    for (auto& [key, value] : bag->Values())
        for (size_t i = 0; i < std::size(kTexts); ++i)
            if (Wide(value) == L"stand-in " + std::to_wstring(i)) value = Variant(kTexts[i].text), ++replaced;
    // Fewer than five would mean that a name was not stored as text, more that one was stored
    // twice; in either case the load below would not test what it should.
    ASSERT_EQ(replaced, std::size(kTexts));
    Reembed();
    EXPECT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr), S_OK);
    bag->Release();
    const std::vector<std::wstring> names = Names("Pulses");
    ASSERT_EQ(names.size(), std::size(kTexts));
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Units(names[i]), Units(kTexts[i].text)) << kTexts[i].script;
}

// Writing: the module makes the file at the path given. Reading: the module reads a file that this test
// put at the path given, a copy of one that the module wrote at a path of ASCII only.
TEST_F(TextOutsideCodePage, StyleFilesAreWrittenAndReadOnPathsInEachScript) {
    // This one pulse and its delay of 0.5 are what each import is checked for; 0.5 has an exact
    // binary form.
    Put(AsObject(Call(Collection("Pulses").Get(), "Add")).Get(), "Delay", 0.5);
    const std::wstring source = folders.Root() + L"\\source.rkx";
    ASSERT_EQ(Try(control(), "ExportStyle", {Variant(source)}).hr, S_OK);
    for (const Text& t : kTexts) {
        SCOPED_TRACE(t.script);
        const std::wstring path = folders.File(t.text, L".rkx");
        const CallResult exported = Try(control(), "ExportStyle", {Variant(path)});
        EXPECT_EQ(exported.hr, S_OK) << "ExportStyle " << Outcome(exported);
        EXPECT_TRUE(Exists(path)) << "ExportStyle left no file at the path given";

        const std::wstring placed = folders.Placed(source, t.text, L".read.rkx");
        // The control is replaced so that a pulse found after the import can only come from the
        // file. The imported pulse then serves the next round's export, which is why the branch
        // for a failed import adds it by hand.
        Recreate();
        const CallResult imported = Try(control(), "ImportStyle", {Variant(placed)});
        EXPECT_EQ(imported.hr, S_OK) << "ImportStyle " << Outcome(imported);
        ComPtr<IDispatch> pulses = Collection("Pulses");
        EXPECT_EQ(Get(pulses.Get(), "Count").Long(), 1) << "ImportStyle";
        if (Get(pulses.Get(), "Count").Long() == 1) {
            EXPECT_DOUBLE_EQ(Get(AsObject(Call(pulses.Get(), "Item", {1L})).Get(), "Delay").Double(), 0.5);
        } else {
            Put(AsObject(Call(pulses.Get(), "Add")).Get(), "Delay", 0.5);  // for the next export
        }
    }
}

// A status of 0 from a vision method, else what it returned or raised.
std::string Failure(const CallResult& result) {
    // Success gives an empty text, so a test compares with "" and a failure prints its code and
    // description by itself.
    return result.hr == S_OK && result.value.Long() == 0 ? std::string() : Outcome(result);
}

TEST_F(TextOutsideCodePage, ImageFilesAreWrittenAndReadOnPathsInEachScript) {
    const std::vector<double> values = PictureValues();
    ComPtr<IDispatch> picture = MakeImage(16, 8, values);
    const std::wstring source = folders.Root() + L"\\source.png";
    ASSERT_EQ(Call(vision.Get(), "WriteImage", {Variant(picture.Get()), Variant(source), 5L}).Long(), 0);
    // Each row is called as member(image, path, after...). The extensions all differ, for example
    // .png, .p.png and .v.png, so that eight files fit in one folder and a file left by one writer
    // cannot pass for that of the next.
    const struct Writer {
        const char* member;
        const wchar_t* extension;
        std::vector<Variant> after;  // the arguments after the image and the path
        bool lossy;
    } writers[] = {
        {"WriteImage", L".png", {5L}, false},      {"WriteFile", L".bmp", {3L}, false},
        {"WriteBMPFile", L".b.bmp", {}, false},    {"WriteJPEGFile", L".jpg", {}, true},
        {"WritePNGFile", L".p.png", {}, false},    {"WriteTIFFFile", L".tif", {}, false},
        {"WriteJPEG2000File", L".jp2", {}, false}, {"WriteImageAndVisionInfo", L".v.png", {}, false},
    };
    for (const Text& t : kTexts) {
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(t.script) + " " + w.member);
            const std::wstring path = folders.File(t.text, w.extension);
            std::vector<Variant> arguments{Variant(picture.Get()), Variant(path)};
            arguments.insert(arguments.end(), w.after.begin(), w.after.end());
            EXPECT_EQ(Failure(Try(vision.Get(), w.member, arguments)), "");
            EXPECT_TRUE(Exists(path)) << "no file at the path given";
            // The check above has already reported the missing file; going on to the next writer
            // avoids a read that must fail and still tries the others.
            if (!Exists(path)) continue;
            // What was written is the picture.
            std::wstring copy = folders.Root() + L"\\written" + w.extension;
            // Reading back goes through a copy at a path of ASCII only, so trouble with reading
            // from the text's path is not taken for trouble with writing. The copy of the text
            // before is overwritten.
            CopyFileW(path.c_str(), copy.c_str(), FALSE);
            ComPtr<IDispatch> read = MakeImage(1, 1, {0});
            ASSERT_EQ(Call(vision.Get(), "ReadImage", {Variant(read.Get()), Variant(copy)}).Long(), 0);
            EXPECT_EQ(Get(read.Get(), "Width").Long(), 16);
            // JPEG compression may change pixel values, so for that writer the width alone is
            // held.
            if (!w.lossy) {
                EXPECT_EQ(Pixels(read.Get()), values);
            }
        }

        SCOPED_TRACE(t.script);
        // One placed file serves the five reading methods below. It is a copy of the source
        // written before the loop, so these checks do not depend on the writers above.
        const std::wstring path = folders.Placed(source, t.text, L".read.png");
        ComPtr<IDispatch> image = MakeImage(1, 1, {0});
        EXPECT_EQ(Failure(Try(vision.Get(), "ReadImage", {Variant(image.Get()), Variant(path)})), "") << "ReadImage";
        EXPECT_EQ(Pixels(image.Get()), values) << "ReadImage";
        // A new image goes in before each read, so pixels left by the read before cannot pass for
        // this one's.
        image = MakeImage(1, 1, {0});
        // The method writes through the reference, so the variable has to live until the call
        // returns.
        Variant table(0L);
        EXPECT_EQ(Failure(Try(vision.Get(), "ReadFile", {Variant(image.Get()), Variant(path), Variant::ByRef(&table)})),
                  "")
            << "ReadFile";
        EXPECT_EQ(Pixels(image.Get()), values) << "ReadFile";
        image = MakeImage(1, 1, {0});
        EXPECT_EQ(Failure(Try(vision.Get(), "ReadImageAndVisionInfo", {Variant(image.Get()), Variant(path)})), "")
            << "ReadImageAndVisionInfo";
        EXPECT_EQ(Pixels(image.Get()), values) << "ReadImageAndVisionInfo";
        ComPtr<IDispatch> information = AsObject(Call(vision.Get(), "CreateRkTavoFileInformation"));
        EXPECT_EQ(Failure(Try(vision.Get(), "GetFileInformation", {Variant(path), Variant(information.Get())})), "")
            << "GetFileInformation";
        EXPECT_EQ(Get(information.Get(), "Width").Long(), 16) << "GetFileInformation";
        Variant format(0L), bits(0L), width(0L), height(0L);
        EXPECT_EQ(Failure(Try(vision.Get(), "GetFileInfo",
                              {Variant(path), Variant::ByRef(&format), Variant::ByRef(&bits), Variant::ByRef(&width),
                               Variant::ByRef(&height)})),
                  "")
            << "GetFileInfo";
        // The height of 8 differs from the width of 16, so the two outputs cannot be swapped
        // unnoticed.
        EXPECT_EQ(height.Long(), 8) << "GetFileInfo";
    }
}

TEST_F(TextOutsideCodePage, AviFilesAreWrittenAndReadOnPathsInEachScript) {
    const std::vector<double> values = PictureValues();
    // Gives an empty text on success and a description if Create fails. The success path returns a
    // std::string object because both returns must agree on the lambda's deduced type.
    const auto write = [&](const std::wstring& path) {
        ComPtr<IDispatch> writer = AsObject(Call(vision.Get(), "CreateRkTavoAVISession"));
        const CallResult created = Try(writer.Get(), "Create", {Variant(path)});
        if (created.hr != S_OK) return Outcome(created);
        Call(writer.Get(), "WriteFrame", {Variant(MakeImage(16, 8, values).Get())});
        // Ends the file; the copy placed for the reader needs it complete.
        Call(writer.Get(), "Close");
        return std::string();
    };
    const std::wstring source = folders.Root() + L"\\source.avi";
    ASSERT_EQ(write(source), "");
    for (const Text& t : kTexts) {
        SCOPED_TRACE(t.script);
        const std::wstring path = folders.File(t.text, L".avi");
        EXPECT_EQ(write(path), "") << "Create";
        EXPECT_TRUE(Exists(path)) << "no file at the path given";

        ComPtr<IDispatch> reader = AsObject(Call(vision.Get(), "CreateRkTavoAVISession"));
        // Opens a copy of the source and not the file just written, so reading is tested even
        // where Create fails on this path.
        const CallResult opened = Try(reader.Get(), "Open", {Variant(folders.Placed(source, t.text, L".read.avi"))});
        EXPECT_EQ(opened.hr, S_OK) << "Open " << Outcome(opened);
        // Without an open file there are no frames to ask for, so the test reports the failure and
        // turns to the next text.
        if (opened.hr != S_OK) continue;
        EXPECT_EQ(Get(reader.Get(), "NumFrames").Long(), 1);
        ComPtr<IDispatch> frame = MakeImage(1, 1, {0});
        Call(reader.Get(), "ReadFrame", {Variant(frame.Get()), 1L});
        EXPECT_EQ(Pixels(frame.Get()), values);
        Call(reader.Get(), "Close");
    }
}

TEST_F(TextOutsideCodePage, ClassifierAndTemplateFilesAreWrittenAndReadOnPathsInEachScript) {
    // A nearest-neighbour classifier of two classes.
    ComPtr<IDispatch> classifier = AsObject(Call(vision.Get(), "CreateRkTavoCustomClassifier"));
    ComPtr<IDispatch> samples = AsObject(Get(classifier.Get(), "CustomSamples"));
    // The samples are (1, 2), (2, 4), (9, 18) and (10, 20). Those with a first value below 5 are
    // "low" and the others "high", which leaves a wide gap between the classes. The count of four
    // is what the read is checked for below.
    for (double v : {1.0, 2.0, 9.0, 10.0})
        Call(samples.Get(), "Add", {vision_test::Array1D(VT_R8, {v, v * 2}), Variant(v < 5 ? "low" : "high")});
    Call(classifier.Get(), "TrainNearestNeighbor", {Variant(test::Create("RkTavoNearestNeighborEngineOptions").Get())});
    ComPtr<IDispatch> templates = AsObject(Call(vision.Get(), "CreateRkTavoMultipleGeometricTemplate"));
    // LearnedPart returns an image whose pattern is already learned; the set is then learned as a
    // whole before it is written.
    Call(templates.Get(), "AddTemplate", {Variant(LearnedPart().Get()), "part"});
    ASSERT_EQ(Call(vision.Get(), "LearnMultipleGeometricPatterns", {Variant(templates.Get())}).Long(), 0);
    const std::wstring classifierSource = folders.Root() + L"\\source.clf";
    const std::wstring templateSource = folders.Root() + L"\\source.rkmg";
    ASSERT_EQ(
        Call(vision.Get(), "WriteClassifierFile", {Variant(classifier.Get()), Variant(classifierSource), short{0}})
            .Long(),
        0);
    ASSERT_EQ(Call(vision.Get(), "WriteMultipleGeometricTemplateFile",
                   {Variant(templates.Get()), Variant(templateSource), "parts"})
                  .Long(),
              0);

    for (const Text& t : kTexts) {
        SCOPED_TRACE(t.script);
        const std::wstring classifierPath = folders.File(t.text, L".clf");
        EXPECT_EQ(Failure(Try(vision.Get(), "WriteClassifierFile",
                              {Variant(classifier.Get()), Variant(classifierPath), short{0}})),
                  "")
            << "WriteClassifierFile";
        EXPECT_TRUE(Exists(classifierPath)) << "no classifier file at the path given";
        Variant read;
        EXPECT_EQ(Failure(Try(vision.Get(), "ReadClassifierFile",
                              {Variant::ByRef(&read), Variant(folders.Placed(classifierSource, t.text, L".read.clf")),
                               short{0}})),
                  "")
            << "ReadClassifierFile";
        // The pointer is tested in the condition, so a read that brought no object is reported as
        // such and not met as a call through null.
        if (ComPtr<IDispatch> loaded = AsObject(read)) {
            EXPECT_EQ(Get(AsObject(Get(loaded.Get(), "CustomSamples")).Get(), "Count").Long(), 4);
        } else {
            ADD_FAILURE() << "ReadClassifierFile gave no classifier";
        }

        const std::wstring templatePath = folders.File(t.text, L".rkmg");
        EXPECT_EQ(Failure(Try(vision.Get(), "WriteMultipleGeometricTemplateFile",
                              {Variant(templates.Get()), Variant(templatePath), "parts"})),
                  "")
            << "WriteMultipleGeometricTemplateFile";
        EXPECT_TRUE(Exists(templatePath)) << "no template file at the path given";
        // A new set receives the read, so templates of the one that was written cannot pass for
        // the file's.
        ComPtr<IDispatch> again = AsObject(Call(vision.Get(), "CreateRkTavoMultipleGeometricTemplate"));
        Variant description;
        EXPECT_EQ(Failure(Try(vision.Get(), "ReadMultipleGeometricTemplateFile",
                              {Variant(again.Get()), Variant(folders.Placed(templateSource, t.text, L".read.rkmg")),
                               Variant::ByRef(&description)})),
                  "")
            << "ReadMultipleGeometricTemplateFile";
        // "parts" went into the source file along with the templates, so getting it back shows
        // that the content was read and not just the path accepted.
        EXPECT_EQ(Wide(description), L"parts");
    }
}

// What the user does in the style verbs' file dialogs, run from a timer while a dialog is up: type the
// file name and confirm once; close an error box and then cancel the dialog that comes back.
struct StyleDialogUser {
    // These are static because a timer callback carries no object: the test leaves its orders here
    // and finds the results here after the verb returns.
    static inline std::wstring file;      // typed into the file name field
    static inline std::wstring openedIn;  // the folder the dialog showed
    static inline std::string shown;      // the text of the last error box
    // Both counts must be 0 before each verb. confirmed also steers Tick: once it is set, a dialog
    // that is still up gets cancelled.
    static inline int errors = 0, confirmed = 0;
    // Runs from the message loop of the modal dialog, which is how it can act before DoVerb has
    // returned. Commands are posted and not sent, so the callback returns before a window starts
    // to close. Each tick takes one step at most.
    static void Tick(UINT_PTR) {
        const auto captioned = [](const wchar_t* caption) {
            return FindThreadDialog([caption](HWND window) {
                wchar_t text[64] = {};
                GetWindowTextW(window, text, 64);
                return std::wstring(text) == caption;
            });
        };
        // The error box is looked for first, since the file dialog beneath it still exists and
        // would otherwise be found and cancelled while the box is up.
        if (HWND box = captioned(L"Error")) {
            ++errors;
            char text[256] = {};
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the message box's text
            shown = text;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return;
        }
        HWND dialog = captioned(L"Export Style to");
        if (!dialog) dialog = captioned(L"Import Style from");
        if (!dialog) return;
        // A dialog still there after the confirmation has not taken the file name. Cancelling lets
        // DoVerb return, so the test fails with a message and does not hang.
        if (confirmed) {
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        // The dialog's own messages carry texts of its width.
        if (IsWindowUnicode(dialog)) {
            wchar_t folder[MAX_PATH] = {};
            // This message lies in the range above WM_USER, where the system does not convert text
            // between ANSI and wide characters, so the buffer must match the dialog's kind. The
            // size is counted in characters.
            SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
            openedIn = folder;
        } else {
            char folder[MAX_PATH] = {};
            SendMessageA(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
            wchar_t wide[MAX_PATH] = {};
            // Characters outside the code page are already lost in an ANSI dialog's answer, so the
            // comparison of openedIn with the real folder then fails.
            MultiByteToWideChar(CP_ACP, 0, folder, -1, wide, MAX_PATH);
            openedIn = wide;
        }
        // The id of the name field depends on the form of the dialog: an edit has edt1, a combo
        // box cmb13. Setting the text of an id that the dialog lacks fails without effect, so both
        // are tried.
        SetDlgItemTextW(dialog, edt1, file.c_str());
        SetDlgItemTextW(dialog, cmb13, file.c_str());
        ++confirmed;
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }
};

// The style verbs: a file chosen in a folder named in Latin-1 or in Japanese is written and read there,
// and that folder is remembered as the user's style folder, in which the next dialog opens. (Each file
// dialog takes seconds to come up: two scripts stand for all.)
TEST_F(TextOutsideCodePage, TheStyleVerbsWriteReadAndRememberTheirFolder) {
    const LONG kImportStyle = 2, kExportStyle = 3;
    Put(AsObject(Call(Collection("Pulses").Get(), "Add")).Get(), "Delay", 0.75);
    const std::wstring source = folders.Root() + L"\\verb.rkx";
    ASSERT_EQ(Try(control(), "ExportStyle", {Variant(source)}).hr, S_OK);
    // The user's style folder is put back afterwards.
    const wchar_t* kKey = L"SOFTWARE\\Halvorn\\Ravenkit";
    wchar_t before[MAX_PATH] = {};
    // The size is in bytes. The read replaces it with the length of the stored text including its
    // terminator, and the restoring write at the end passes it on unchanged.
    DWORD beforeSize = sizeof before;
    const bool hadFolder = RegGetValueW(HKEY_CURRENT_USER, kKey, L"PathStyle", RRF_RT_REG_SZ, nullptr, before,
                                        &beforeSize) == ERROR_SUCCESS;
    // Must run before the first DoVerb, which does not return until its dialog has been answered.
    const UINT_PTR timer = test::SetThreadTimer(100, &StyleDialogUser::Tick);
    for (const Text& t : {kTexts[0], kTexts[2]}) {
        SCOPED_TRACE(t.script);
        Recreate();
        Put(AsObject(Call(Collection("Pulses").Get(), "Add")).Get(), "Delay", 0.75);
        // The stored folder ends in a backslash, so the expected one does too; the folder read
        // from the dialog comes without it and gets one added before the comparison.
        const std::wstring path = folders.File(t.text, L".verb.rkx"), folder = folders.Of(t.text) + L"\\";
        StyleDialogUser::file = path;
        StyleDialogUser::errors = StyleDialogUser::confirmed = 0;
        RECT rect{0, 0, 100, 50};
        EXPECT_EQ(container.Object()->DoVerb(kExportStyle, nullptr, nullptr, 0, container.Host(), &rect), S_OK);
        EXPECT_EQ(StyleDialogUser::confirmed, 1) << "the export dialog was not answered";
        EXPECT_EQ(StyleDialogUser::errors, 0) << "the export showed \"" << StyleDialogUser::shown << "\"";
        EXPECT_TRUE(Exists(path)) << "the export left no file at the path chosen";
        // Filled with zeros, and the read's result is not needed: if the value is missing, the
        // text stays empty and the comparison below fails.
        wchar_t stored[MAX_PATH] = {};
        DWORD size = sizeof stored;
        RegGetValueW(HKEY_CURRENT_USER, kKey, L"PathStyle", RRF_RT_REG_SZ, nullptr, stored, &size);
        EXPECT_EQ(Units(stored), Units(folder)) << "the remembered style folder";

        // The new control holds no pulse and has seen no export, so the one pulse counted below
        // must come from the file, and the folder in which the dialog opens from the stored value.
        Recreate();
        StyleDialogUser::file = folders.Placed(source, t.text, L".verb.read.rkx");
        // A confirmed left at 1 by the export would make Tick cancel the import dialog at its
        // first sight.
        StyleDialogUser::errors = StyleDialogUser::confirmed = 0;
        EXPECT_EQ(container.Object()->DoVerb(kImportStyle, nullptr, nullptr, 0, container.Host(), &rect), S_OK);
        EXPECT_EQ(StyleDialogUser::errors, 0) << "the import showed \"" << StyleDialogUser::shown << "\"";
        EXPECT_EQ(Units(StyleDialogUser::openedIn + L"\\"), Units(folder)) << "the folder the import dialog opened in";
        EXPECT_EQ(Get(Collection("Pulses").Get(), "Count").Long(), 1) << "the import";
    }
    // Stopped here, since Tick would otherwise go on answering dialogs with these captions in
    // later tests on this thread.
    KillTimer(nullptr, timer);
    // Writes the old text back, or deletes the value if there was none, so the user's settings end
    // as they began.
    if (hadFolder)
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"PathStyle", REG_SZ, before, beforeSize);
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"PathStyle");
}

// A style file as the module wrote it while it kept names in the system's code page: one pulse whose
// name is stored as the bytes 47 72 F6 DF 65 ("Gr\u00f6\u00dfe" in code page 1252), with a delay of 0.25.
// It loads as it did: the name is those bytes read in the system's code page, whichever it is.
constexpr const char* kStyleOfCodePageNames =
    "526176656E6B6974205361766564205374796C650D0A546869732066696C652063616E206265206C6F616465642066726F6D207468652070"
    "726F70657274792070616765206F66206120526176656E6B697420636F6E74726F6C2E0D0A68747470733A2F2F7777772E6578616D706C65"
    "2E636F6D2F726176656E6B69742F0D0A0D0A0D0A00836BB9B64BD111B2CC006097B77FF493EE558664D8D011B52100A024D6382860000800"
    "4F0300004F03000000000000000000006000080000000000010000000B00000043526B5461766F5461736B0200000004000000696D6730E0"
    "01000080020000000000000000000001000000010000000100010010000000000000000100E8030000020000001200000043526B5461766F"
    "427566666572417272617901000000030000001800000043526B5461766F4275666665724172726179456469746F72010000000400000013"
    "00000043526B5461766F427566666572486F6C64657200000000000000000200000000000000020000000000000000000000000066666666"
    "6666E63F080000001100E001000080020000130000007100000000000000050000000C00000043526B5461766F436F6C6F72000000000000"
    "000000000000000000000000F03F000000000000F03F01000000000000000200000000000000000000000200000001000000000000000200"
    "0000000000000000000000001E40000000000000000000000000000000000000000000000000000000000000000000000000060000000D00"
    "000043526B5461766F50756C73657301000000070000001700000043526B5461766F50756C73654172726179456469746F72010000000800"
    "00000C00000043526B5461766F50756C736501000000050000004772F6DF65000000000000D03F000000000000F03F000000000500000000"
    "000000090000000E00000043526B5461766F5369676E616C73000000000A0000001800000043526B5461766F5369676E616C417272617945"
    "6469746F720100000008000000070000000000000003000000030000000000000001000000010000000B0000001300000043526B5461766F"
    "4C6F6F6B75705461626C657300000000000000000C0000000E00000043526B5461766F456E636F6465720000000000000000000000000100"
    "00000100000001000000010000000100000001000000";

TEST_F(TextOutsideCodePage, AStyleFileWithNamesInTheCodePageLoadsAsBefore) {
    const std::string hex = kStyleOfCodePageNames;
    std::string bytes;
    // Two hex digits make one byte, so i goes up by 2, and the condition leaves out a single digit
    // at the end. Zero bytes are kept, because the string grows by single characters and is
    // written by its size, not up to a terminator.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    const std::wstring path = folders.Root() + L"\\stored.rkx";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Opened without sharing, so ImportStyle could not open the file while this handle is held.
    CloseHandle(file);
    const CallResult imported = Try(control(), "ImportStyle", {Variant(path)});
    ASSERT_EQ(imported.hr, S_OK) << Outcome(imported);
    ComPtr<IDispatch> pulses = Collection("Pulses");
    ASSERT_EQ(Get(pulses.Get(), "Count").Long(), 1);
    ComPtr<IDispatch> pulse = AsObject(Call(pulses.Get(), "Item", {1L}));
    const char stored[] = "\x47\x72\xF6\xDF\x65";
    wchar_t inCodePage[16] = {};
    // The expected name comes from the system's own conversion, so the test holds under other code
    // pages as well. Five bytes are given without a terminator, so length counts characters only:
    // 5 in code page 1252, and fewer where two of the bytes form one character.
    const int length = MultiByteToWideChar(CP_ACP, 0, stored, 5, inCodePage, 16);
    ASSERT_GT(length, 0);
    EXPECT_EQ(Units(Wide(Get(pulse.Get(), "Name"))), Units(std::wstring(inCodePage, static_cast<size_t>(length))));
    // On this code page the name is also spelled out, so that the check does not rest on the
    // system's conversion alone.
    if (GetACP() == 1252) {
        EXPECT_EQ(Units(Wide(Get(pulse.Get(), "Name"))), Units(L"Gr\u00f6\u00dfe"));
    }
    EXPECT_DOUBLE_EQ(Get(pulse.Get(), "Delay").Double(), 0.25);
}

// The class names of samples are names a client gives too.
TEST_F(TextOutsideCodePage, ClassNamesOfSamplesReadBackAsGiven) {
    ComPtr<IDispatch> classifier = AsObject(Call(vision.Get(), "CreateRkTavoCustomClassifier"));
    ComPtr<IDispatch> samples = AsObject(Get(classifier.Get(), "CustomSamples"));
    long count = 0;
    for (const Text& t : kTexts) {
        // count goes up while the sample is built, so the samples are (1, 2), (2, 2), (3, 2) and
        // so on, and count is then the position from 1 of the sample just added, which Item uses
        // below.
        Call(samples.Get(), "Add", {vision_test::Array1D(VT_R8, {1.0 * ++count, 2.0}), Variant(t.text)});
        EXPECT_EQ(Units(Wide(Get(AsObject(Call(samples.Get(), "Item", {count})).Get(), "ClassName"))), Units(t.text))
            << t.script << ", given to Add";
        ComPtr<IDispatch> sample = AsObject(Call(samples.Get(), "Item", {count}));
        // A name may arrive through Add or through the property, so the sample is renamed to cover
        // the second way; a different text is put, since the old one would hide a put without
        // effect.
        Put(sample.Get(), "ClassName", Variant(Neighbour(t.text)));
        EXPECT_EQ(Units(Wide(Get(sample.Get(), "ClassName"))), Units(Neighbour(t.text))) << t.script << ", put";
    }
}

// Keys of custom data and labels of templates are names that the vision library keeps with an image or
// a template: each finds its own block or template, not the one of a name that differs only in them.
TEST_F(TextOutsideCodePage, KeysOfCustomDataAndLabelsOfTemplatesFindTheirOwn) {
    for (const Text& t : kTexts) {
        SCOPED_TRACE(t.script);
        // A new image for each text, so that the two keys written below are the only ones the
        // listing at the end may hold.
        ComPtr<IDispatch> image = MakeImage(16, 8, PictureValues());
        // A lossy conversion would make these two keys one: the second write would then replace
        // the first, and reading the first would give the second's data.
        const std::wstring keys[] = {t.text, Neighbour(t.text)};
        for (const std::wstring& key : keys) {
            const CallResult written = Try(vision.Get(), "WriteCustomStringData",
                                           {Variant(image.Get()), Variant(key), Variant(L"for " + key)});
            // A call that raised an error has no status to read, so -1 takes its place and the
            // message shows the reason.
            EXPECT_EQ(written.hr == S_OK ? written.value.Long() : -1, 0)
                << "WriteCustomStringData " << Units(key) << " " << Outcome(written);
        }
        // Reading starts only after both keys are written; read straight after its own write, each
        // key would give the right data even if the two shared one block.
        for (const std::wstring& key : keys) {
            Variant data{std::wstring()};
            const CallResult read =
                Try(vision.Get(), "ReadCustomStringData", {Variant(image.Get()), Variant(key), Variant::ByRef(&data)});
            EXPECT_EQ(read.hr == S_OK ? read.value.Long() : -1, 0)
                << "ReadCustomStringData " << Units(key) << " " << Outcome(read);
            EXPECT_EQ(Units(Wide(data)), Units(L"for " + key)) << "the data under " << Units(key);
        }
        Variant listed;
        const CallResult enumerated =
            Try(vision.Get(), "EnumerateCustomKeys", {Variant(image.Get()), Variant::ByRef(&listed)});
        EXPECT_EQ(enumerated.hr == S_OK ? enumerated.value.Long() : -1, 0) << Outcome(enumerated);
        std::vector<std::string> names;
        // Another type leaves names empty, so the comparison below fails and no wrong union member
        // is read.
        if (listed.Type() == (VT_ARRAY | VT_BSTR)) {
            SAFEARRAY* array = listed.Get()->parray;
            // With these starting values the loop does not run if the bounds cannot be read.
            LONG low = 0, high = -1;
            SafeArrayGetLBound(array, 1, &low);
            SafeArrayGetUBound(array, 1, &high);
            for (LONG i = low; i <= high; ++i) {
                BSTR key = nullptr;
                // SafeArrayGetElement hands out a copy of the string, which the caller must free.
                SafeArrayGetElement(array, &i, &key);
                names.push_back(Units(key ? std::wstring(key, SysStringLen(key)) : std::wstring()));
                SysFreeString(key);
            }
        }
        // The keys must be listed in the order in which they were written.
        EXPECT_EQ(names, (std::vector<std::string>{Units(keys[0]), Units(keys[1])})) << "EnumerateCustomKeys";
    }

    // Templates labelled with each text: options are set on the template of that label only.
    ComPtr<IDispatch> learned = LearnedPart();
    ComPtr<IDispatch> options = test::Create("RkTavoMatchGeometricOptions");
    for (const Text& t : kTexts) {
        SCOPED_TRACE(t.script);
        ComPtr<IDispatch> templates = AsObject(Call(vision.Get(), "CreateRkTavoMultipleGeometricTemplate"));
        const CallResult added = Try(templates.Get(), "AddTemplate", {Variant(learned.Get()), Variant(t.text)});
        ASSERT_EQ(added.hr, S_OK) << "AddTemplate " << Outcome(added);
        const CallResult own = Try(templates.Get(), "SetMatchOptions", {Variant(t.text), Variant(options.Get())});
        EXPECT_EQ(own.hr, S_OK) << "SetMatchOptions of its own label " << Outcome(own);
        // The set holds one template only, so if the neighbour's label is accepted, it can only
        // have been taken for this one's.
        const CallResult other =
            Try(templates.Get(), "SetMatchOptions", {Variant(Neighbour(t.text)), Variant(options.Get())});
        EXPECT_NE(other.hr, S_OK) << "SetMatchOptions of " << Units(Neighbour(t.text))
                                  << " found the template labelled " << Units(t.text);
        ASSERT_EQ(Call(vision.Get(), "LearnMultipleGeometricPatterns", {Variant(templates.Get())}).Long(), 0);
        ComPtr<IDispatch> report = test::Create("RkTavoGeometricPatternMatchReport");
        // The image is searched for the pattern learned from itself, so a match is to be expected;
        // the count is required below because Item(1) needs one.
        Call(vision.Get(), "MatchMultipleGeometricPatterns",
             {Variant(learned.Get()), Variant(templates.Get()), Variant(report.Get())});
        ASSERT_GE(Get(report.Get(), "Count").Long(), 1) << "the template does not find itself";
        // The label has passed through the learning of the set and the match report by now, so
        // this checks more than the lookup above.
        EXPECT_EQ(Units(Wide(Get(AsObject(Call(report.Get(), "Item", {1L})).Get(), "Label"))), Units(t.text))
            << "the label of the match";
    }
}

// Text properties that hold a path, a title or a font name.
TEST_F(TextOutsideCodePage, TextPropertiesOfTheImageDialogAndOfTextOptionsReadBackAsGiven) {
    ComPtr<IDispatch> dialog = AsObject(Call(vision.Get(), "CreateRkTavoImageDialog"));
    ComPtr<IDispatch> textOptions = test::Create("RkTavoTextOptions");
    // The pairs hold plain pointers; the two ComPtrs above keep the objects alive through the
    // loop.
    const std::pair<IDispatch*, const char*> properties[] = {
        {dialog.Get(), "FileName"}, {dialog.Get(), "InitDir"},    {dialog.Get(), "DialogTitle"},
        {dialog.Get(), "Filter"},   {dialog.Get(), "DefaultExt"}, {textOptions.Get(), "FontName"},
    };
    for (const Text& t : kTexts)
        for (const auto& [object, property] : properties) {
            // FileName gets a whole path, the others the bare text. One side is made a std::string
            // because comparing two char pointers would compare addresses, not characters.
            const std::wstring value = property == std::string("FileName") ? folders.File(t.text, L".png") : t.text;
            const CallResult put = test::TryPut(object, property, Variant(value));
            EXPECT_EQ(put.hr, S_OK) << property << " " << t.script << " " << Outcome(put);
            EXPECT_EQ(Units(Wide(Get(object, property))), Units(value)) << property << " " << t.script;
        }
}

// The same from a script host: names of pulses and their lookup, and an image file and a style file in
// a folder named in Japanese.
TEST(TextOutsideCodePageScripts, AJScriptClientGetsItsNamesAndFilesBack) {
    // Only files pass between this test and the script, which runs in a process of its own and
    // creates its own control and vision objects.
    Folders folders;
    ComPtr<IDispatch> vision = test::Create("RkTavoControlsLib.RkTavoVision.1");
    const std::wstring source = folders.Root() + L"\\source.png";
    ASSERT_EQ(Call(vision.Get(), "WriteImage", {Variant(MakeImage(16, 8, PictureValues()).Get()), Variant(source), 5L})
                  .Long(),
              0);
    vision.Reset();
    // The script finds these two folders from its own location and spells their names with
    // escapes, so its literals must agree with entries 1 and 2 of kTexts.
    const std::wstring japanese = folders.Of(kTexts[2].text) + L"\\", greek = folders.Of(kTexts[1].text) + L"\\";
    ASSERT_TRUE(CopyFileW(source.c_str(), (japanese + L"placed.png").c_str(), FALSE));
    // In a raw string the escapes reach the script engine as written, so the file holds ASCII only
    // and reads alike under different code pages. Each pulse gets its position from 1 as its
    // delay; a lookup by name is checked by that delay, so finding the wrong pulse shows even if
    // its name reads back the same.
    const char* script = R"(var failures = 0;
function check(ok, what) { if (!ok) { WScript.Echo("FAILED: " + what); failures++; } }
function units(s) { var u = []; for (var i = 0; i < s.length; i++) u.push(s.charCodeAt(i).toString(16)); return u.join(" "); }
var root = WScript.ScriptFullName.replace(/\\[^\\]*$/, "");
var names = ["Gr\u00f6\u00dfe", "\u0394\u03b5\u03bb\u03c4\u03b1", "\u65e5\u672c", "\u4e2d\u6587", "a\ud83d\ude00"];
var tavo = new ActiveXObject("RkTavoControlsLib.RkTavo.1"), pulses = tavo.Pulses;
for (var i = 0; i < names.length; i++) { var p = pulses.Add(); p.Name = names[i]; p.Delay = i + 1; }
for (var i = 0; i < names.length; i++) {
  var back = pulses.Item(i + 1).Name;
  check(back == names[i], "Name " + units(names[i]) + " read back as " + units(back));
  try { var found = pulses.Item(names[i]); check(found.Delay == i + 1, "Item(" + units(names[i]) + ") found the pulse named " + units(found.Name)); }
  catch (e) { check(false, "Item(" + units(names[i]) + ") raised " + e.description); }
}
var vision = new ActiveXObject("RkTavoControlsLib.RkTavoVision.1");
var fso = new ActiveXObject("Scripting.FileSystemObject");
var japanese = root + "\\in \u65e5\u672c 3\\", greek = root + "\\in \u0394\u03b5\u03bb\u03c4\u03b1-2\\";
var image = new ActiveXObject("RkTavoBuffer"), placed = new ActiveXObject("RkTavoBuffer");
check(vision.ReadImage(image, root + "\\source.png") == 0, "ReadImage of a path of ASCII only");
try { check(vision.WriteImage(image, japanese + "written.png", 5) == 0, "WriteImage"); }
catch (e) { check(false, "WriteImage: " + e.description); }
try { check(vision.ReadImage(placed, japanese + "placed.png") == 0, "ReadImage"); check(placed.Width == 16, "the image read has width " + placed.Width); }
catch (e) { check(false, "ReadImage: " + e.description); }
try { tavo.ExportStyle(greek + "written.rkx"); } catch (e) { check(false, "ExportStyle: " + e.description); }
tavo.ExportStyle(root + "\\source.rkx");
fso.CopyFile(root + "\\source.rkx", greek + "placed.rkx");
var other = new ActiveXObject("RkTavoControlsLib.RkTavo.1");
try { other.ImportStyle(greek + "placed.rkx"); check(other.Pulses.Count == names.length, "the style brought " + other.Pulses.Count + " pulses"); }
catch (e) { check(false, "ImportStyle: " + e.description); }
WScript.Echo("text.js: " + (failures ? failures + " failed" : "all passed"));
)";
    const std::wstring path = folders.Root() + L"\\text.js";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // strlen leaves the terminator out, so the script ends with its last line.
    WriteFile(file, script, static_cast<DWORD>(strlen(script)), &written, nullptr);
    // Opened without sharing, so the script host could read the file only after this.
    CloseHandle(file);
    const test::ProgramOutput run = test::RunProgram(L"cscript.exe //nologo \"" + path + L"\"");
    // A script with a syntax error prints nothing: the closing line is required.
    EXPECT_NE(run.output.find("text.js: all passed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("FAILED"), std::string::npos) << run.output;
    // Looks from outside with the wide functions, because the script's calls could succeed while
    // the file lands under a different name.
    EXPECT_TRUE(Exists(japanese + L"written.png")) << "WriteImage left no file at the path given";
    EXPECT_TRUE(Exists(greek + L"written.rkx")) << "ExportStyle left no file at the path given";
}

}  // namespace
}  // namespace text_outside_code_page_test
