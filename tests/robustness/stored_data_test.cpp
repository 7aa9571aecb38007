// Stored data, cut short and damaged from a fixed seed, in every form that the module reads back:
// the controls' streams and property bags, style files, flattened images with their vision
// information, images with vision information, classifier files and multiple geometric template
// files. Each load gives an error or a sound object, that is one that saves again and whose save loads;
// none crashes, hangs or leaves an object or a library block behind.
#include <windows.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/robustness/robustness.h"
#include "tests/support/container.h"
#include "tests/support/property_bag.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using Bytes = std::vector<unsigned char>;

namespace {

// Fixed so that a copy number printed in a failure stands for the same damage on the next run of
// the same build, as long as the saved form itself is the same. LoadEach adds the length of its
// label to it, while the property bag test uses it as it is.
constexpr unsigned kSeed = 20261229;
// The 32-bit build runs about ten times slower under emulation: fewer damaged copies there.
constexpr int kDamagedCopies = sizeof(void*) == 8 ? 160 : 40;

// Copies of `original`, cut at lengths spread over it and damaged in place: single bytes changed,
// four bytes set to a count that is none, too large or negative, runs cleared or filled, a stretch
// repeated.
std::vector<Bytes> Damaged(const Bytes& original, unsigned seed) {
    // An original of more than 12 bytes gives 7 short cuts, 15 spread cuts, one copy without its
    // last byte and kDamagedCopies random ones: 183 copies in the 64-bit build, 63 in the 32-bit
    // build.
    std::vector<Bytes> copies;
    const size_t size = original.size();
    // Cuts within the first few bytes, where a reader is still in its header. The test against
    // size keeps begin() + length inside the original: one of 5 bytes gives the lengths 0, 1, 3
    // and 4 only.
    for (size_t length : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{7}, size_t{8}, size_t{12}})
        if (length < size) copies.emplace_back(original.begin(), original.begin() + length);
    // Cuts at sixteenths of the size: 100 bytes give 6, 12, 18 and so on up to 93. An empty
    // original gives fifteen empty copies here.
    for (size_t k = 1; k < 16; ++k) copies.emplace_back(original.begin(), original.begin() + size * k / 16);
    // Only the last byte is lost, which a reader notices at its very last read. The guard is
    // needed because end() - 1 does not exist for an empty vector.
    if (size > 0) copies.emplace_back(original.begin(), original.end() - 1);

    // The copies share this one sequence, so a draw added, removed or moved below changes the
    // copies made after it.
    std::mt19937 random(seed);
    // Gives 0 to n - 1. For n of 0 it gives 0 without drawing, since a remainder by zero is
    // undefined.
    auto below = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(random() % n); };
    // Read as signed numbers these include -1, the largest and the most negative 32-bit value.
    // 0x40000000 is there for sizes worked out in 32 bits: times four it wraps round to 0.
    const uint32_t kCounts[] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x00010000u, 0x40000000u};
    for (int i = 0; i < kDamagedCopies && size > 0; ++i) {
        Bytes copy = original;
        switch (random() % 5) {
            case 0:  // one byte changed
                // The mask is 1 to 255 and not 0, so the byte is sure to change.
                copy[below(size)] ^= static_cast<unsigned char>(1 + random() % 255);
                break;
            case 1: {  // a count or length that is none, too large or negative
                // The place is rounded down to a multiple of four, 10 to 8 for example, so that
                // the value covers a whole aligned field instead of parts of two.
                const size_t at = below(size) & ~size_t{3};
                const uint32_t count = kCounts[random() % (sizeof kCounts / sizeof kCounts[0])];
                // Written lowest byte first, as Windows stores numbers: 0x00010000 becomes 00 00
                // 01 00. Near the end only the bytes that still fit are written, so the size stays
                // the same.
                for (size_t b = 0; b < 4 && at + b < size; ++b)
                    copy[at + b] = static_cast<unsigned char>(count >> (8 * b));
                break;
            }
            case 2: {  // a run cleared or filled
                // A run of 1 to 16 bytes, which the loop below stops at the end of the copy.
                const size_t at = below(size), run = 1 + below(16);
                const unsigned char fill = random() % 2 ? 0x00 : 0xFF;
                for (size_t b = at; b < at + run && b < size; ++b) copy[b] = fill;
                break;
            }
            case 3: {  // a stretch repeated
                // `at` is below size, so at least one byte is left and the run lies within the
                // original: with 100 bytes and a start at 90 it is 1 to 10 bytes long.
                const size_t at = below(size), run = 1 + below(std::min<size_t>(size - at, 32));
                // The bytes come from the original because a vector may not insert a range of
                // itself. The stretch then stands twice in a row and what follows moves back, so
                // offsets and lengths stored earlier no longer fit.
                copy.insert(copy.begin() + at, original.begin() + at, original.begin() + at + run);
                break;
            }
            default:  // several bytes changed and the end cut
                for (int b = 0; b < 4; ++b) copy[below(size)] = static_cast<unsigned char>(random());
                // Takes off 0 to a quarter of the bytes: 100 bytes keep 75 to 100. At least one
                // byte stays.
                copy.resize(size - below(size / 4 + 1));
        }
        copies.push_back(std::move(copy));
    }
    return copies;
}

// Copies out all that a stream holds, wherever its seek position is. It works only for streams
// made by CreateStreamOnHGlobal, as StreamOf makes them, because others have no memory handle to
// give.
Bytes StreamBytes(IStream* stream) {
    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(stream, &memory);
    STATSTG status{};
    // The length comes from the stream, since the memory block behind it can be larger than what
    // was written. STATFLAG_NONAME spares a name that would have to be freed here.
    stream->Stat(&status, STATFLAG_NONAME);
    const auto* data = static_cast<const unsigned char*>(GlobalLock(memory));
    Bytes bytes(data, data + status.cbSize.QuadPart);
    // Only unlocked and not freed: the handle still belongs to the stream.
    GlobalUnlock(memory);
    return bytes;
}

// A memory stream that holds `bytes` and stands at its start. Given no bytes, it is the empty
// target that the tests save into. TRUE lets the last release of the stream free its memory.
ComPtr<IStream> StreamOf(const Bytes& bytes) {
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    if (!bytes.empty()) stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    const LARGE_INTEGER start{};
    // Writing leaves the position behind the last byte, where a load would find nothing to read.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

Variant ByteArray(const Bytes& bytes) { return vision_test::Array1D(VT_UI1, {bytes.begin(), bytes.end()}); }

// The bytes of a one-dimensional byte array. Any other variant gives an empty result, which
// LoadEach reports, both for an original and for the save of an accepted copy.
Bytes BytesOf(const Variant& array) {
    const VARIANT* value = array.Get();
    if (value->vt != (VT_ARRAY | VT_UI1) || !value->parray) return {};
    // Both bounds are inclusive and the lower one need not be 0: bounds 1 and 5 mean 5 bytes. The
    // starting values 0 and -1 describe an empty array.
    LONG low = 0, high = -1;
    SafeArrayGetLBound(value->parray, 1, &low);
    SafeArrayGetUBound(value->parray, 1, &high);
    void* data = nullptr;
    SafeArrayAccessData(value->parray, &data);
    Bytes bytes(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + (high - low + 1));
    SafeArrayUnaccessData(value->parray);
    return bytes;
}

// Cuts each wide character down to one char, which keeps plain ASCII names readable. Used for
// labels only, not for data that is loaded.
std::string Narrowed(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The order matters: the style file test picks the first and the last by index. MakeControl tells
// them apart by the words Viewer and Vision in the name, and treats a name with neither as the
// third kind.
const char* const kProgIds[] = {"RkTavoControlsLib.RkTavoViewer.1", "RkTavoControlsLib.RkTavoVision.1",
                                "RkTavoControlsLib.RkTavo.1"};

// The fixture of the tests below. A test's own objects are released when its body ends, before
// TearDown runs, which is why the library blocks can be compared there. Whatever a test is to have
// checked must therefore not be kept in a member.
class StoredData : public vision_test::VisionTest {
  protected:
    void SetUp() override {
        // The tests read a failed vision call from the number it returns, so a damaged form that
        // is refused has to come back as a status.
        Put(vision.Get(), "ExceptionOnError", false);
        // Taken once `vision` exists, so that what it already holds is not counted as left behind.
        blocksBefore = LiveLibraryBlocks();
    }
    void TearDown() override {
        EXPECT_EQ(LiveLibraryBlocks(), blocksBefore) << "library blocks left alive";
        std::printf("%d damaged copies loaded, %d of them accepted\n", loads, accepted);
    }

    // A control of `progId` with settings and children of its own, embedded in the container.
    void MakeControl(Container& container, const char* progId) {
        container.Embed(progId);
        IDispatch* control = container.Dispatch();
        const std::string name = progId;
        // The children give the saved form nested objects and collections, so that damage can fall
        // on their data as well as on the control's own settings.
        if (name.find("Viewer") != std::string::npos) {
            Put(AsObject(Get(control, "Palette")).Get(), "Type", 4096L);
            ComPtr<IDispatch> regions = AsObject(Get(control, "Regions"));
            ComPtr<IDispatch> rectangle = Create("RkTavoRectangle");
            Call(rectangle.Get(), "Initialize", {5.0, 6.0, 30.0, 20.0});
            Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
            ComPtr<IDispatch> oval = Create("RkTavoOval");
            Call(oval.Get(), "Initialize", {40.0, 10.0, 12.0, 18.0});
            Call(regions.Get(), "AddOval", {Variant(oval.Get())});
        } else if (name.find("Vision") != std::string::npos) {
            Put(control, "ExceptionOnError", false);
        } else {
            Put(control, "ROIWidth", 320L);
            Put(AsObject(Get(control, "Encoder")).Get(), "DivideFactor", 3L);
            ComPtr<IDispatch> pulse = AsObject(Call(AsObject(Get(control, "Pulses")).Get(), "Add"));
            Put(pulse.Get(), "Delay", 0.25);
            ComPtr<IDispatch> signal = AsObject(Call(AsObject(Get(control, "Signals")).Get(), "Add"));
            // The pulse has to exist before the signal can refer to it. The saved control then
            // holds one child that points at another, a link that a load has to restore.
            PutRef(signal.Get(), "Pulse", Variant(pulse.Get()));
            Call(AsObject(Get(control, "Images")).Get(), "Add", {2L});
        }
    }

    // Loads every damaged copy of `original` with `load`, which gives S_OK for a loaded object and
    // saves that object again into its argument, and then loads that save with `load` once more.
    void LoadEach(const std::string& what, const Bytes& original,
                  const std::function<HRESULT(const Bytes& in, Bytes* saved)>& load) {
        // A failed ASSERT leaves only this function, so the calling test goes on with its next
        // form.
        ASSERT_FALSE(original.empty()) << what;
        Bytes saved;
        // Without this check a `load` that refuses everything would pass, since a refused copy is
        // a good result below.
        ASSERT_EQ(load(original, &saved), S_OK) << what << ": the undamaged form does not load";
        // The label's length varies the damage between forms: "vision information" has 18
        // characters and so gets the seed 20261247. Labels of equal length share a sequence, and a
        // changed label length changes the copies.
        const std::vector<Bytes> copies = Damaged(original, kSeed + static_cast<unsigned>(what.size()));
        for (size_t i = 0; i < copies.size(); ++i) {
            const std::string call = what + ", damaged copy " + std::to_string(i);
            // The watch lasts until Leave, so the time and memory limits hold for the damaged
            // load, its save and the load of that save together.
            watchdog.Enter(call);
            // Otherwise the bytes saved by an earlier copy would hide an accepted object that
            // could not be saved.
            saved.clear();
            ++loads;
            // Any result but S_OK counts as a refusal and passes without further checks.
            if (load(copies[i], &saved) == S_OK) {
                ++accepted;
                Bytes again;
                EXPECT_FALSE(saved.empty()) << call << ": accepted but not saved again";
                // Only the result counts: `again` is filled but not compared, because an accepted
                // copy may differ from the original. EXPECT is used here and not ASSERT, which
                // would return before Leave and skip the remaining copies.
                EXPECT_EQ(load(saved, &again), S_OK) << call << ": its save does not load";
            }
            watchdog.Leave();
        }
    }

    // Loads into a new control in a new container for each call, so that nothing a damaged copy
    // leaves in a control can affect the next one.
    HRESULT LoadStream(const char* progId, const Bytes& in, Bytes* saved) {
        Container container;
        container.Embed(progId, false);
        ComPtr<IPersistStreamInit> persist = container.Query<IPersistStreamInit>(IID_IPersistStreamInit);
        ComPtr<IStream> stream = StreamOf(in);
        const HRESULT hr = persist->Load(stream.Get());
        // A save that fails leaves `saved` empty, which LoadEach reports for an accepted copy.
        if (hr == S_OK) {
            ComPtr<IStream> out = StreamOf({});
            if (persist->Save(out.Get(), TRUE) == S_OK) *saved = StreamBytes(out.Get());
        }
        // Reached after a refused load too, so the control is closed in both cases.
        container.Close();
        return hr;
    }

    ComPtr<IDispatch> RichImage();

    // Summed over all the forms that one test loads, and printed by TearDown. The undamaged loads
    // and the loads of saves are not counted.
    int loads = 0, accepted = 0;
    long blocksBefore = 0;
    // The watchdog registers itself in a static pointer, so only one may live at a time.
    // GoogleTest makes a new fixture for each test and destroys it before the next, which keeps to
    // that.
    Watchdog watchdog;
    // While the fixture lives this is the working folder, which is why the tests can use bare file
    // names such as "damaged.rkx".
    WorkFolder folder;
};

TEST_F(StoredData, DamagedControlStreamsFailOrLoadSoundly) {
    for (const char* progId : kProgIds) {
        Bytes original;
        {
            // The block ends the container's life before the damaged loads begin; only the saved
            // bytes outlive it.
            Container container;
            MakeControl(container, progId);
            ComPtr<IStream> stream = StreamOf({});
            ASSERT_EQ(container.Query<IPersistStreamInit>(IID_IPersistStreamInit)->Save(stream.Get(), TRUE), S_OK);
            original = StreamBytes(stream.Get());
            container.Close();
        }
        LoadEach(std::string(progId) + " stream", original,
                 [&](const Bytes& in, Bytes* saved) { return LoadStream(progId, in, saved); });
    }
}

// A bag keeps values, not bytes: its values are taken away, retyped, cut and damaged one at a time.
TEST_F(StoredData, DamagedPropertyBagsFailOrLoadSoundly) {
    // One sequence runs through all three controls, so the damage to a later one depends on the
    // draws made for those before it, and so also on kDamagedCopies.
    std::mt19937 random(kSeed);
    for (const char* progId : kProgIds) {
        // A counted COM object: it goes away through Release, not delete, and starts with the one
        // reference that is given back at the end of the loop.
        auto* original = new PropertyBag();
        {
            Container container;
            MakeControl(container, progId);
            ASSERT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(original, TRUE, TRUE), S_OK);
            container.Close();
        }
        // Does for bags what LoadEach does for bytes: loads, saves the accepted control into a new
        // bag and loads that bag into a second control. The first container is closed before the
        // second opens. It gives the result of the first load.
        const auto load = [&](PropertyBag* bag) {
            Container container;
            container.Embed(progId, false);
            ComPtr<IPersistPropertyBag> persist = container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag);
            // The error log is optional in this interface, so the control has to load without one.
            const HRESULT hr = persist->Load(bag, nullptr);
            if (hr == S_OK) {
                auto* again = new PropertyBag();
                EXPECT_EQ(persist->Save(again, TRUE, TRUE), S_OK) << progId;
                container.Close();
                Container other;
                other.Embed(progId, false);
                EXPECT_EQ(other.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(again, nullptr), S_OK)
                    << progId << ": a loaded bag's save does not load";
                other.Close();
                again->Release();
            } else {
                container.Close();
            }
            return hr;
        };
        ASSERT_EQ(load(original), S_OK) << progId;
        // The names are copied into a vector so that one can be picked by a random index.
        std::vector<std::wstring> names;
        for (const auto& [name, value] : original->Values()) names.push_back(name);
        ASSERT_FALSE(names.empty());
        // Values of the wrong type or at the edge of their range: 1e308 fits a double but not a
        // float, and the last one is an empty variant.
        const Variant kReplacements[] = {Variant(-1L), Variant(2147483647L), Variant(1e308), Variant("garbage"),
                                         Variant(""),  Variant(true),        Variant()};
        for (int i = 0; i < kDamagedCopies; ++i) {
            auto* bag = new PropertyBag();
            // Each bag starts from the undamaged values, so just one value differs and the label
            // names the one at fault.
            bag->Values() = original->Values();
            // Refers to the list of names and not to a key inside the bag, so it stays valid when
            // the bag's entry is erased.
            const std::wstring& name = names[random() % names.size()];
            // The name comes from the original, so this finds an entry and adds none. Once the
            // entry is erased below, `value` refers to nothing and must not be used.
            Variant& value = bag->Values()[name];
            std::string call = std::string(progId) + " bag, " + Narrowed(name) + " ";
            switch (random() % 3) {
                case 0:
                    bag->Values().erase(name);
                    call += "taken away";
                    break;
                case 1:
                    value = kReplacements[random() % (sizeof kReplacements / sizeof kReplacements[0])];
                    call += "replaced";
                    break;
                default:
                    if (value.Type() == VT_BSTR) {  // a text cut or with one character changed
                        std::wstring text = value.Get()->bstrVal;
                        // The change flips some of the low five bits and is not 0, so the
                        // character differs but stays in its block of 32: 'A' becomes another
                        // character from 0x40 to 0x5F. The other branch keeps the first half, 4
                        // characters of 9.
                        if (!text.empty() && random() % 2)
                            text[random() % text.size()] ^= 1 + random() % 31;
                        else
                            text.resize(text.size() / 2);
                        value = Variant(text);
                    } else {
                        // The draw has 32 bits, as a Windows long has, so about half of these
                        // numbers are negative. A value that was not a long changes its type as
                        // well.
                        value = Variant(static_cast<long>(random()));
                    }
                    call += "damaged";
            }
            watchdog.Enter(call);
            ++loads;
            if (load(bag) == S_OK) ++accepted;
            watchdog.Leave();
            bag->Release();
        }
        original->Release();
    }
}

TEST_F(StoredData, DamagedStyleFilesFailOrLoadSoundly) {
    for (const char* progId : {kProgIds[0], kProgIds[2]}) {
        const std::string path = "style.rkx";
        {
            Container container;
            MakeControl(container, progId);
            Call(container.Dispatch(), "ExportStyle", {path.c_str()});
            container.Close();
        }
        const Bytes original = vision_test::TestFolder::Bytes(path);
        LoadEach(std::string(progId) + " style file", original, [&](const Bytes& in, Bytes* saved) {
            vision_test::TestFolder::Write("damaged.rkx", in);
            Container container;
            container.Embed(progId);
            // Try hands back the HRESULT, so a refused file is an ordinary result here. The
            // export's result is looked at before "again.rkx" is read, so the file of an earlier
            // copy is not taken for this one's.
            HRESULT hr = Try(container.Dispatch(), "ImportStyle", {"damaged.rkx"}).hr;
            if (hr == S_OK && Try(container.Dispatch(), "ExportStyle", {"again.rkx"}).hr == S_OK)
                *saved = vision_test::TestFolder::Bytes("again.rkx");
            container.Close();
            return hr;
        });
    }
}

// An image with something in each kind of vision information: calibration, overlay, custom data and
// the grayscale, golden and geometric templates learned from it.
ComPtr<IDispatch> StoredData::RichImage() {
    // Pixels are listed row by row. The disc has its centre at (20, 22) and a radius just under
    // 10; the bar covers x 31 to 39 and y 9 to 39. At (29, 22) 81 is below 100 and gives 200,
    // while (30, 22) is in neither shape and gives 40 + 52 % 7 = 43.
    constexpr long kSide = 48;
    std::vector<double> pixels;
    for (long y = 0; y < kSide; ++y)
        for (long x = 0; x < kSide; ++x) {
            const double dx = x - 20, dy = y - 22;
            const bool disc = dx * dx + dy * dy<100, bar = x> 30 && x < 40 && y > 8 && y < 40;
            pixels.push_back(disc || bar ? 200 : 40 + (x + y) % 7);
        }
    ComPtr<IDispatch> image = MakeImage(0, kSide, kSide, pixels);
    ComPtr<IDispatch> simple = Create("RkTavoSimpleCalibrationOptions");
    ComPtr<IDispatch> grid = AsObject(Get(simple.Get(), "GridDescriptor"));
    Put(grid.Get(), "XStep", 0.25);
    Put(grid.Get(), "YStep", 0.5);
    // EXPECT and not ASSERT in this function, because a failed ASSERT returns without a value and
    // this one has to return an image.
    EXPECT_EQ(Call(vision.Get(), "SetSimpleCalibration", {Variant(image.Get()), Variant(simple.Get())}).Long(), 0);
    ComPtr<IDispatch> overlay = AsObject(Call(AsObject(Get(image.Get(), "Overlays")).Get(), "Item", {1L}));
    ComPtr<IDispatch> frame = Create("RkTavoRectangle");
    Call(frame.Get(), "Initialize", {2.0, 3.0, 20.0, 10.0});
    Call(overlay.Get(), "DrawRectangle", {Variant(frame.Get()), 0L, 255L});
    ComPtr<IDispatch> origin = Create("RkTavoPoint");
    Call(origin.Get(), "Initialize", {4.0, 30.0});
    Call(overlay.Get(), "DrawText", {Variant(origin.Get()), Variant(Create("RkTavoTextOptions").Get()), "label"});
    ComPtr<IDispatch> data = Create("RkTavoData");
    Put(data.Get(), "Text", "kept with the image");
    EXPECT_EQ(Call(vision.Get(), "WriteCustomData", {Variant(image.Get()), "note", Variant(data.Get())}).Long(), 0);
    EXPECT_EQ(Call(vision.Get(), "LearnPattern2", {Variant(image.Get())}).Long(), 0);
    EXPECT_EQ(Call(vision.Get(), "LearnGoldenTemplate", {Variant(image.Get())}).Long(), 0);
    EXPECT_EQ(Call(vision.Get(), "LearnGeometricPattern",
                   {Variant(image.Get()), Variant(Create("RkTavoLearnGeometricOptions").Get())})
                  .Long(),
              0);
    return image;
}

TEST_F(StoredData, DamagedFlattenedImagesFailOrLoadSoundly) {
    ComPtr<IDispatch> image = RichImage();
    for (long compression : {0L, 2L}) {
        ComPtr<IDispatch> options = Create("RkTavoFlattenOptions");
        Put(options.Get(), "Compression", compression);
        Variant flat;
        ASSERT_EQ(
            Call(vision.Get(), "FlattenImage", {Variant(image.Get()), Variant(options.Get()), Variant::ByRef(&flat)})
                .Long(),
            0);
        LoadEach("flattened image, compression " + std::to_string(compression), BytesOf(flat),
                 [&](const Bytes& in, Bytes* saved) {
                     // A new image for each copy, so that a refused copy cannot leave half-read
                     // parts for the next.
                     ComPtr<IDispatch> restored = NewImage();
                     const long status =
                         Call(vision.Get(), "UnflattenImage", {Variant(restored.Get()), ByteArray(in)}).Long();
                     // LoadEach expects an HRESULT, so any status but 0 becomes a failure.
                     if (status != 0) return E_FAIL;
                     Variant again;
                     if (Call(vision.Get(), "FlattenImage",
                              {Variant(restored.Get()), Variant(options.Get()), Variant::ByRef(&again)})
                             .Long() == 0)
                         *saved = BytesOf(again);
                     return S_OK;
                 });
    }
}

// The vision-information chunk of a PNG file: where it starts (its length field) and how long its
// block is; the file's size where it has none.
size_t VisionChunk(const Bytes& file, size_t* length) {
    // PNG numbers have their highest byte first. The bytes are widened before the shift, so a high
    // first byte does not reach the sign bit of an int. Four bytes must be left at `at`, which the
    // loop's condition sees to.
    auto u32 = [&](size_t at) {
        return size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 | size_t(file[at + 2]) << 8 | file[at + 3];
    };
    // Chunks start after the 8-byte signature, and each has 12 bytes besides its data: length,
    // type and check. A first chunk with 13 bytes of data leads from 8 to 33.
    for (size_t at = 8; at + 12 <= file.size(); at += 12 + u32(at))
        if (std::memcmp(&file[at + 4], "rkVI", 4) == 0 && at + 12 + u32(at) <= file.size()) {
            *length = u32(at);
            return at;
        }
    // `length` is left as it was in this case, so callers compare the result with the file's size
    // before they use it.
    return file.size();
}

// In a PNG file the vision information is a chunk of its own, whose check the damaged copies are
// given again, so that the damage reaches the vision information's reader.
TEST_F(StoredData, DamagedVisionInformationFailsOrLoadsSoundly) {
    ComPtr<IDispatch> image = RichImage();
    ASSERT_EQ(Call(vision.Get(), "WriteImageAndVisionInfo", {Variant(image.Get()), "rich.png"}).Long(), 0);
    const Bytes file = vision_test::TestFolder::Bytes("rich.png");
    size_t length = 0;
    const size_t at = VisionChunk(file, &length);
    ASSERT_LT(at, file.size()) << "no vision information in the file";
    // The file without its chunk. With the chunk at 33 and 100 bytes of data, the data is 41 to
    // 140, the check 141 to 144, and `after` starts at 145.
    const Bytes before(file.begin(), file.begin() + at), after(file.begin() + at + 12 + length, file.end());
    LoadEach("vision information", Bytes(file.begin() + at + 8, file.begin() + at + 8 + length),
             [&](const Bytes& in, Bytes* saved) {
                 Bytes damaged = before;
                 // The length field is made from the damaged size, highest byte first, 300 as 00
                 // 00 01 2C. With the old length a shortened copy would put the PNG reader out of
                 // step with the chunks that follow.
                 for (int b = 3; b >= 0; --b) damaged.push_back(static_cast<unsigned char>(in.size() >> (8 * b)));
                 // Marks the start of the type, because a PNG check covers the type and the data
                 // but not the length field.
                 const size_t chunk = damaged.size();
                 damaged.insert(damaged.end(), {'r', 'k', 'V', 'I'});
                 damaged.insert(damaged.end(), in.begin(), in.end());
                 const auto check = static_cast<uint32_t>(
                     crc32(0, damaged.data() + chunk, static_cast<uInt>(damaged.size() - chunk)));  // the chunk's check
                 for (int b = 3; b >= 0; --b) damaged.push_back(static_cast<unsigned char>(check >> (8 * b)));
                 damaged.insert(damaged.end(), after.begin(), after.end());
                 vision_test::TestFolder::Write("damaged.png", damaged);
                 ComPtr<IDispatch> read = NewImage();
                 if (Call(vision.Get(), "ReadImageAndVisionInfo", {Variant(read.Get()), "damaged.png"}).Long() != 0)
                     return E_FAIL;
                 // What was read can be used and written again.
                 ComPtr<IDispatch> report = Create("RkTavoPatternMatchReport");
                 // The image serves as both the searched image and the template. The result is not
                 // looked at: the call only has to come back, within the watchdog's limits.
                 Call(vision.Get(), "MatchPattern",
                      {Variant(read.Get()), Variant(read.Get()), Variant(Create("RkTavoMatchPatternOptions").Get()),
                       Variant(report.Get())});
                 if (Call(vision.Get(), "WriteImageAndVisionInfo", {Variant(read.Get()), "again.png"}).Long() == 0) {
                     // The chunk's data is taken out again, since `load` takes and gives the bare
                     // block and not a whole PNG file.
                     const Bytes again = vision_test::TestFolder::Bytes("again.png");
                     size_t size = 0;
                     const size_t where = VisionChunk(again, &size);
                     // An image left with no vision information writes no chunk: an empty block stands for it.
                     *saved = where < again.size() ? Bytes(again.begin() + where + 8, again.begin() + where + 8 + size)
                                                   : Bytes{'R', 'K', 'V', 'I', 1, 0, 0, 0};
                 }
                 return S_OK;
             });
}

TEST_F(StoredData, DamagedClassifierAndTemplateFilesFailOrLoadSoundly) {
    // A nearest-neighbour classifier of two classes, and a particle classifier with one sample.
    ComPtr<IDispatch> classifier = AsObject(Call(vision.Get(), "CreateRkTavoCustomClassifier"));
    ComPtr<IDispatch> samples = AsObject(Get(classifier.Get(), "CustomSamples"));
    // Each sample is the pair (v, 2v): 2 gives (2, 4) and is "low", 9 gives (9, 18) and is "high".
    // The samples have to be there before the training below.
    for (double v : {1.0, 2.0, 9.0, 10.0})
        Call(samples.Get(), "Add", {vision_test::Array1D(VT_R8, {v, v * 2}), Variant(v < 5 ? "low" : "high")});
    Call(classifier.Get(), "TrainNearestNeighbor", {Variant(Create("RkTavoNearestNeighborEngineOptions").Get())});
    ComPtr<IDispatch> particle = Create("RkTavoParticleClassifier");
    std::vector<double> disc;
    // A disc of ones on zeros with its centre at (15, 16) and a radius just under 9.
    for (long y = 0; y < 32; ++y)
        for (long x = 0; x < 32; ++x) disc.push_back((x - 15) * (x - 15) + (y - 16) * (y - 16) < 81 ? 1 : 0);
    Call(AsObject(Get(particle.Get(), "Samples")).Get(), "Add", {Variant(MakeImage(0, 32, 32, disc).Get()), "part"});
    // Plain pointers are enough, as `classifier` and `particle` hold the references until the test
    // ends.
    for (IDispatch* each : {classifier.Get(), particle.Get()}) {
        ASSERT_EQ(Call(vision.Get(), "WriteClassifierFile", {Variant(each), "classifier.clf", short{0}}).Long(), 0);
        LoadEach(
            "classifier file", vision_test::TestFolder::Bytes("classifier.clf"), [&](const Bytes& in, Bytes* saved) {
                vision_test::TestFolder::Write("damaged.clf", in);
                Variant read;
                if (Call(vision.Get(), "ReadClassifierFile", {Variant::ByRef(&read), "damaged.clf", short{0}}).Long() !=
                    0)
                    return E_FAIL;
                // A read that reports success but gives no object counts as refused, since there
                // is nothing to save.
                ComPtr<IDispatch> loaded = AsObject(read);
                if (!loaded) return E_FAIL;
                // The kind of classifier is not known beforehand: where Samples cannot be read,
                // CustomSamples is asked for instead. Reading the count then makes the loaded
                // collection answer a call.
                const CallResult samples = Try(loaded.Get(), "Samples");
                ComPtr<IDispatch> kept =
                    AsObject(samples.hr == S_OK ? samples.value : Get(loaded.Get(), "CustomSamples"));
                if (kept) Get(kept.Get(), "Count");
                if (Call(vision.Get(), "WriteClassifierFile", {Variant(loaded.Get()), "again.clf", short{0}}).Long() ==
                    0)
                    *saved = vision_test::TestFolder::Bytes("again.clf");
                return S_OK;
            });
    }

    ComPtr<IDispatch> templates = AsObject(Call(vision.Get(), "CreateRkTavoMultipleGeometricTemplate"));
    // RichImage has already learned a geometric pattern, so the image brings a template along. The
    // set is learned as a whole before it is written.
    Call(templates.Get(), "AddTemplate", {Variant(RichImage().Get()), "part"});
    ASSERT_EQ(Call(vision.Get(), "LearnMultipleGeometricPatterns", {Variant(templates.Get())}).Long(), 0);
    ASSERT_EQ(
        Call(vision.Get(), "WriteMultipleGeometricTemplateFile", {Variant(templates.Get()), "templates.gtf"}).Long(),
        0);
    // Made once, outside `load`: building it learns several templates, which would otherwise be
    // repeated for every copy and count towards the watchdog's time.
    ComPtr<IDispatch> scene = RichImage();
    LoadEach(
        "multiple geometric template file", vision_test::TestFolder::Bytes("templates.gtf"),
        [&](const Bytes& in, Bytes* saved) {
            vision_test::TestFolder::Write("damaged.gtf", in);
            // A new set for each copy, so that the templates matched and saved below come from
            // this file alone.
            ComPtr<IDispatch> read = AsObject(Call(vision.Get(), "CreateRkTavoMultipleGeometricTemplate"));
            if (Call(vision.Get(), "ReadMultipleGeometricTemplateFile", {Variant(read.Get()), "damaged.gtf"}).Long() !=
                0)
                return E_FAIL;
            // What was read can be matched with.
            Call(vision.Get(), "MatchMultipleGeometricPatterns",
                 {Variant(scene.Get()), Variant(read.Get()),
                  Variant(Create("RkTavoGeometricPatternMatchReport").Get())});
            if (Call(vision.Get(), "WriteMultipleGeometricTemplateFile", {Variant(read.Get()), "again.gtf"}).Long() ==
                0)
                *saved = vision_test::TestFolder::Bytes("again.gtf");
            return S_OK;
        });
}

}  // namespace
