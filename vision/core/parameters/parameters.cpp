/*
 * Holds the smaller parameter objects of the vision control: coordinate system, text options,
 * ranges, custom data and curve options. Coordinate systems, ranges and curve options keep their
 * values in a model's record, which the setters reach through a data-access object, while text
 * options keep the library's block in the face itself. Custom data holds three separate library
 * handles for text, floats and bytes, and can be flattened to one block and read back. Setters
 * check enumerated values before anything is written. The tables at the end publish the members,
 * and their enumerations have to agree with the ranges checked here.
 */
#include "vision/core/parameters/parameters.h"

#include <cstring>

#include "framework/errors/errors.h"
#include "platform/automation/strings.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/images/array_conversion.h"

using automation::Method;
using automation::Property;
using automation::ReadOnly;

RK_IMPLEMENT_MODEL(CRkTavoCoordinateSystem, CRkControlObject, "CRkTavoCoordinateSystem")
RK_IMPLEMENT_MODEL(COleRkTavoCoordinateSystem, COleDisp, "COleRkTavoCoordinateSystem")
RK_IMPLEMENT_MODEL(COleRkTavoTextOptions, COleDisp, "COleRkTavoTextOptions")
RK_IMPLEMENT_MODEL(CRkTavoRange, CRkObject, "CRkTavoRange")
RK_IMPLEMENT_MODEL(COleRkTavoRange, COleDisp, "COleRkTavoRange")
RK_IMPLEMENT_MODEL(CRkTavoRanges, CRkTavoRecordArray, "CRkTavoRanges")
RK_IMPLEMENT_MODEL(COleRkTavoRanges, COleRkTavoObjects, "COleRkTavoRanges")
RK_IMPLEMENT_MODEL(CRkTavoData, CRkObject, "CRkTavoData")
RK_IMPLEMENT_MODEL(COleRkTavoData, COleDisp, "COleRkTavoData")
RK_IMPLEMENT_MODEL(CRkTavoCurveOptions, CRkObject, "CRkTavoCurveOptions")
RK_IMPLEMENT_MODEL(COleRkTavoCurveOptions, COleDisp, "COleRkTavoCurveOptions")

namespace {
// Unflatten returns these two codes to its caller instead of raising. The cast keeps the bit
// pattern, so both are negative numbers.
constexpr int32_t kErrorBlockTooShort = static_cast<int32_t>(0xBFF605C7);
constexpr int32_t kErrorBlockTooNew = static_cast<int32_t>(0xBFF605B3);
constexpr size_t kMaxFontName = 31;
// All four style bits together: 1 + 2 + 4 + 8.
constexpr short kMaxStyle = 15;

// Both ends are allowed values; anything outside raises, so callers run it before they touch their
// data.
void CheckEnum(long value, long low, long high) {
    if (value < low || value > high) RaiseError(kScodeWrongObject, kStrValueNotInEnumeration, -1);
}

// Fills a new curve-options record. The values are positional, so reordering or inserting fields
// in Priv_CurveOptions would silently hand them to other fields.
void CurveDefaults(void* record) {
    auto* options = static_cast<Priv_CurveOptions*>(record);
    *options = {0, 75, 1, 25, 15, 15, 10, 0, 0};
}
}  // namespace

template <>
const RecordLayout& LayoutOf<Priv_CurveOptions>() {
    // Built once, at the first call, and returned by reference from then on. It ties the record's
    // size to the function that fills in its defaults.
    static const RecordLayout layout{sizeof(Priv_CurveOptions), {}, &CurveDefaults};
    return layout;
}

// ---- Coordinate system ----

CRkTavoCoordinateSystem::CRkTavoCoordinateSystem() : m_origin(CreateObject<CRkTavoPoint>()) {
    // The point works directly on the origin inside this object's record, so moving the point
    // moves the coordinate system and nothing has to be copied back.
    m_origin->AttachData(&Data().origin);
}

CRkTavoCoordinateSystem::~CRkTavoCoordinateSystem() {
    // A client may still hold the point after this object is gone. Detaching first keeps the point
    // from referring to a record that is about to disappear; after Release the pointer may no
    // longer be used.
    m_origin->Detach();
    m_origin->Release();
}

void CRkTavoCoordinateSystem::SetAxisOrientation(short orientation) {
    // Checked before the record is opened, so a refused value leaves the record unopened and
    // unchanged.
    CheckEnum(orientation, 0, 1);
    StructDataAccess<TavoCoordinateSystem> access(this);
    access->axisOrientation = orientation;
}

IDispatch* COleRkTavoCoordinateSystem::FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
    // Names the face class and the model class that belong together; the two must match, since the
    // face reads its model's record as a coordinate system.
    return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoCoordinateSystem>(),
                                  RuntimeClassOf<CRkTavoCoordinateSystem>(), extra);
}

void COleRkTavoCoordinateSystem::SetAngle(float angle) {
    StructDataAccess<TavoCoordinateSystem> access(&System());
    // Stored as given, with no wrapping: 370 stays 370 and is not turned into 10.
    access->angle = angle;
}

// ---- Text options ----

COleRkTavoTextOptions::COleRkTavoTextOptions() : m_options{} {
    // The initialiser has zeroed the whole block, so the font name starts empty, all style flags
    // are off and the alignments are 0, meaning left and bottom. Only the fields whose default is
    // not zero are set here.
    m_options.size = 12;
    m_options.backColor = kTavoTransparentColor;
}

void COleRkTavoTextOptions::SetFontName(const std::string& name) {
    // size() counts bytes, so a name with multi-byte characters reaches the limit with fewer than
    // 31 characters.
    if (name.size() > kMaxFontName) RaiseVisionError(kErrorInvalidVariantType);
    // Cleared first so that a shorter name leaves no tail of the old one: \"Arial\" written over
    // \"Courier New\" would otherwise read \"Arialer New\".
    std::memset(m_options.fontName, 0, sizeof m_options.fontName);
    std::memcpy(m_options.fontName, name.data(), name.size());
}

void COleRkTavoTextOptions::SetStyle(short style) {
    CheckEnum(style, 0, kMaxStyle);
    // The combination is kept whole, and each bit is also spread to its own flag for the library.
    // Style 5 sets bold and underline (1 + 4) and clears italic and strikeout. The flags are meant
    // as zero or non-zero, as the masked bit is not always 1.
    m_style = style;
    m_options.bold = style & 1;
    m_options.italic = style & 2;
    m_options.underline = style & 4;
    m_options.strikeout = style & 8;
}

void COleRkTavoTextOptions::SetHorizontalAlignment(short alignment) {
    CheckEnum(alignment, 0, 2);
    m_options.horizontalAlignment = alignment;
}

void COleRkTavoTextOptions::SetVerticalAlignment(short alignment) {
    CheckEnum(alignment, 0, 2);
    m_options.verticalAlignment = alignment;
}

// The block holds library colours and clients see OLE colours, so both directions go through a
// conversion. Code that reads m_options directly gets the library's form.
long COleRkTavoTextOptions::GetForeColor() { return static_cast<long>(LibraryColorToOle(m_options.foreColor)); }
void COleRkTavoTextOptions::SetForeColor(long color) {
    m_options.foreColor = OleColorToLibrary(static_cast<unsigned long>(color));
}
long COleRkTavoTextOptions::GetBackColor() { return static_cast<long>(LibraryColorToOle(m_options.backColor)); }
void COleRkTavoTextOptions::SetBackColor(long color) {
    m_options.backColor = OleColorToLibrary(static_cast<unsigned long>(color));
}

// ---- Ranges ----

void CRkTavoRange::SetMin(float value) {
    // The two ends are stored independently and never compared, so they can be set in either order
    // without passing through a refused state.
    StructDataAccess<TavoRange> access(this);
    access->minimum = value;
}

void CRkTavoRange::SetMax(float value) {
    StructDataAccess<TavoRange> access(this);
    access->maximum = value;
}

IDispatch* COleRkTavoRange::FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
    return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoRange>(), RuntimeClassOf<CRkTavoRange>(),
                                  extra);
}

void COleRkTavoRange::Initialize(float minimum, float maximum) {
    CRkTavoRange& range = Range();
    range.SetMin(minimum);
    range.SetMax(maximum);
}

void CRkTavoRanges::Initialize(const VARIANT* minimums, const VARIANT* maximums) {
    CDataBuffer low, high;
    // Both arguments are converted to single-precision floats first, before the collection is
    // opened, so an argument that cannot be converted leaves the ranges alone.
    low.SetFromVariant(VT_R4, minimums);
    high.SetFromVariant(VT_R4, maximums);
    // Only complete pairs count: three minimums and two maximums make two ranges, and the third
    // minimum is ignored.
    const long count = std::min(low.GetCount(), high.GetCount());
    const auto* lv = static_cast<const float*>(low.AccessData());
    const auto* hv = static_cast<const float*>(high.AccessData());
    {
        ArrayDataAccess access(this);
        // Resized only when the count differs. The records are looked up after this, because a
        // resize may move them; the loop then overwrites each one, so no old range remains.
        if (RecordCount() != count) CheckHandleStatus(tavoPrivHandleResize(access.Get(), sizeof(TavoRange), count));
        for (long i = 0; i < count; ++i) *static_cast<TavoRange*>(RecordAt(i)) = {lv[i], hv[i]};
    }
    low.UnaccessData();
    high.UnaccessData();
}

IDispatch* COleRkTavoRanges::FindOrCreate(CRkModelHost* control, CRkObjectArray* array, CRkObject* extra) {
    // Passes the factory for single ranges as well, so the items of the collection get
    // COleRkTavoRange faces.
    return COleCollection::FindOrCreate(control, array, RuntimeClassOf<COleRkTavoRanges>(),
                                        RuntimeClassOf<CRkTavoRanges>(), &COleRkTavoRange::FindOrCreate, extra);
}

// ---- Custom data ----

CRkTavoData::CRkTavoData() {
    // The handles must be initialised before any other call uses them; the destructor releases
    // each one, in the reverse order.
    tavoPrivHandleInit(&m_text);
    tavoPrivHandleInit(&m_numeric);
    tavoPrivHandleInit(&m_bytes);
}

CRkTavoData::~CRkTavoData() {
    tavoPrivHandleRelease(&m_bytes);
    tavoPrivHandleRelease(&m_numeric);
    tavoPrivHandleRelease(&m_text);
}

int32_t CRkTavoData::Count(const TavoHandle& handle) {
    // Starts at 0, so a call that writes nothing reads as an empty handle. The result is in
    // elements, not bytes: two floats count as 2.
    int32_t count = 0;
    tavoPrivHandleGetCount(&handle, &count);
    return count;
}

void* CRkTavoData::Elements(const TavoHandle& handle) {
    void* data = nullptr;
    tavoPrivHandleGetData(&handle, &data);
    return data;
}

void CRkTavoData::Resize(TavoHandle& handle, int32_t elementSize, int32_t count) {
    CheckHandleStatus(tavoPrivHandleResize(&handle, elementSize, count));
}

// Empties all three parts. The numeric and byte handles are resized only when they hold something.
void CRkTavoData::Clear() {
    Resize(m_text, 1, 0);
    if (Count(m_numeric)) Resize(m_numeric, sizeof(float), 0);
    if (Count(m_bytes)) Resize(m_bytes, 1, 0);
}

// Also true when the text is empty too, so it does not prove that there is any text.
bool CRkTavoData::HasTextOnly() const { return Count(m_numeric) == 0 && Count(m_bytes) == 0; }

// Replaces the whole custom data, not just the text: numbers and bytes are cleared too. The length
// is explicit, so NUL characters are kept. `bytes` must not point into this object's own text,
// which is cleared before the copy.
void CRkTavoData::SetTextBytes(const char* bytes, uint32_t length) {
    Clear();
    Resize(m_text, 1, static_cast<int32_t>(length));
    if (length) std::memcpy(Elements(m_text), bytes, length);
}

namespace {
void PutWord(unsigned char*& at, uint32_t value) {
    // Copied byte by byte because words in the block need not be aligned: after a text of 3 bytes
    // the next word starts at offset 11. The word is written in the machine's own byte order and
    // the position moves past it; GetWord leaves its position alone.
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
}
uint32_t GetWord(const unsigned char* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
}  // namespace

// Writes tag, text length, text, float count, floats, byte count and bytes into a new block. The
// caller owns the block and frees it with delete[]. Without a place for the size it returns null
// and allocates nothing.
unsigned char* CRkTavoData::Flatten(uint32_t* size) {
    if (!size) return nullptr;
    const uint32_t t = static_cast<uint32_t>(Count(m_text));
    const uint32_t n = static_cast<uint32_t>(Count(m_numeric));
    const uint32_t b = static_cast<uint32_t>(Count(m_bytes));
    // The 16 bytes are the tag and the three counts. Text \"abc\", two floats and one byte take 16
    // + 3 + 8 + 1 = 28 bytes. Every part written below must be counted here.
    const uint32_t total = 16 + t + 4 * n + b;
    auto* block = new unsigned char[total];
    unsigned char* at = block;
    PutWord(at, kBlockTag);
    PutWord(at, t);
    if (t) std::memcpy(at, Elements(m_text), t);
    at += t;
    PutWord(at, n);
    if (n) std::memcpy(at, Elements(m_numeric), 4 * n);
    at += 4 * n;
    PutWord(at, b);
    if (b) std::memcpy(at, Elements(m_bytes), b);
    *size = total;
    return block;
}

// Reads a block made by Flatten and returns 0 or an error code. The parts are taken in order as
// they are checked, so an error found after the text leaves the text loaded, and one found after
// the numbers leaves both.
int32_t CRkTavoData::Unflatten(const unsigned char* block, uint32_t size) {
    // No block means no data, which counts as success and leaves the object empty.
    if (!block || size == 0) {
        Clear();
        return 0;
    }
    // Tag and text length must both be there before either is read.
    if (size < 8) {
        Clear();
        return kErrorBlockTooShort;
    }
    // The tag is compared as a number: the current one and lower ones are read, higher ones
    // refused.
    if (GetWord(block) > kBlockTag) {
        Clear();
        return kErrorBlockTooNew;
    }
    // Lengths are compared with what remains, so that no sum can wrap.
    uint64_t rest = size - 8;
    const uint64_t t = GetWord(block + 4);
    // The extra 4 make sure the float count after the text can be read. For the 28-byte block of
    // \"abc\", two floats and one byte, the rest is 20 here and 3 + 4 fits.
    if (t + 4 > rest) {
        Clear();
        return kErrorBlockTooShort;
    }
    // Has to come before the other two parts are stored, since it clears them.
    SetTextBytes(reinterpret_cast<const char*>(block + 8), static_cast<uint32_t>(t));
    rest -= t + 4;
    const unsigned char* at = block + 8 + t;
    const uint64_t n = GetWord(at);
    at += 4;
    // n is 64 bits wide, so 4 * n keeps its true value; in 32 bits a count of 0x40000000 would
    // give 0 and pass. The extra 4 cover the byte count. In the 28-byte example 13 bytes remain,
    // and 4 * 2 + 4 = 12 fits.
    if (4 * n + 4 > rest) return kErrorBlockTooShort;
    Resize(m_numeric, sizeof(float), static_cast<int32_t>(n));
    if (n) std::memcpy(Elements(m_numeric), at, 4 * n);
    at += 4 * n;
    rest -= 4 * n + 4;
    const uint64_t b = GetWord(at);
    at += 4;
    // Nothing follows this part, so no extra word is asked for. Bytes left over after it are
    // ignored.
    if (b > rest) return kErrorBlockTooShort;
    Resize(m_bytes, 1, static_cast<int32_t>(b));
    if (b) std::memcpy(Elements(m_bytes), at, b);
    return 0;
}

std::string CRkTavoData::GetText() const {
    const int32_t t = Count(m_text);
    // Built with an explicit length, because text loaded from a block may contain NULs and the
    // handle stores no terminator.
    return t ? std::string(static_cast<const char*>(Elements(m_text)), static_cast<size_t>(t)) : std::string();
}

void CRkTavoData::SetText(const std::string& text) {
    const size_t length = std::strlen(text.c_str());  // up to the first NUL
    // Text of the same length is written over the old in place. Unlike SetTextBytes, this leaves
    // the numeric and byte parts alone.
    if (static_cast<int32_t>(length) != Count(m_text)) Resize(m_text, 1, static_cast<int32_t>(length));
    if (length) std::memcpy(Elements(m_text), text.data(), length);
}

namespace {
VARIANT ArrayOf(const TavoHandle& handle, VARTYPE type, int32_t count, size_t elementSize) {
    VARIANT result;
    VariantInit(&result);
    // No elements give an empty VARIANT, not an array of length 0, so callers must test the type
    // before they use the array.
    if (count == 0) return result;
    // One dimension with lower bound 0. The array passes to the caller inside the VARIANT and is
    // freed when that is cleared.
    SAFEARRAY* array = SafeArrayCreateVector(type, 0, static_cast<ULONG>(count));
    if (!array) ThrowMemoryException();
    void* to = nullptr;
    void* from = nullptr;
    SafeArrayAccessData(array, &to);
    tavoPrivHandleGetData(&handle, &from);
    std::memcpy(to, from, elementSize * static_cast<size_t>(count));
    SafeArrayUnaccessData(array);
    result.vt = VT_ARRAY | type;
    result.parray = array;
    return result;
}

// Takes the elements of exactly a VT_ARRAY | type VARIANT; none leave the handle as it is.
void TakeArray(TavoHandle& handle, const VARIANT* value, VARTYPE type, int32_t elementSize) {
    // No conversion takes place: an array of doubles or of VARIANTs offered as numeric data raises
    // a type mismatch, as does an array passed by reference.
    if (value->vt != (VT_ARRAY | type) || !value->parray) ThrowDispatchException(DISP_E_TYPEMISMATCH, nullptr, -1);
    SAFEARRAY* array = value->parray;
    long count = 1;
    // All dimensions are multiplied together, so a 2 x 3 array is stored as 6 elements in the
    // order they have in memory; its shape is not kept.
    for (UINT d = 1; d <= SafeArrayGetDim(array); ++d) count *= DimensionCount(array, d);
    if (count == 0) return;
    // The handle is resized before its data pointer is fetched below, since a resize may move the
    // data.
    CheckHandleStatus(tavoPrivHandleResize(&handle, elementSize, count));
    void* from = nullptr;
    void* to = nullptr;
    SafeArrayAccessData(array, &from);
    tavoPrivHandleGetData(&handle, &to);
    std::memcpy(to, from, static_cast<size_t>(count) * elementSize);
    SafeArrayUnaccessData(array);
}
}  // namespace

// The VARTYPE and the element size must describe the same type in each of these four, because the
// elements are copied as raw bytes.
VARIANT CRkTavoData::GetNumeric() const { return ArrayOf(m_numeric, VT_R4, Count(m_numeric), sizeof(float)); }
void CRkTavoData::SetNumeric(const VARIANT* value) { TakeArray(m_numeric, value, VT_R4, sizeof(float)); }
VARIANT CRkTavoData::GetByte() const { return ArrayOf(m_bytes, VT_UI1, Count(m_bytes), 1); }
void CRkTavoData::SetByte(const VARIANT* value) { TakeArray(m_bytes, value, VT_UI1, 1); }

// ---- Curve options ----

IDispatch* COleRkTavoCurveOptions::FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
    return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoCurveOptions>(),
                                  RuntimeClassOf<CRkTavoCurveOptions>(), extra);
}

void COleRkTavoCurveOptions::Set(int32_t Priv_CurveOptions::*field, long value, long high) {
    // A negative `high` means the field has no upper limit, and then the lower one is not checked
    // either. With high 1, only 0 and 1 pass.
    if (high >= 0) CheckEnum(value, 0, high);
    StructDataAccess<Priv_CurveOptions> access(&Options());
    (*access).*field = value;
}

// ---- Descriptions ----

namespace {

using automation::Guid;

// The field is a template argument, so each property below gets a function of its own without a
// method pair per field in the face class.
template <int32_t Priv_CurveOptions::*Field>
long GetCurveLong(COleRkTavoCurveOptions& face) {
    return face.Get(Field);
}
// High is the largest enumeration value allowed; the default of -1 turns the check off in Set.
template <int32_t Priv_CurveOptions::*Field, long High = -1>
void SetCurveLong(COleRkTavoCurveOptions& face, long value) {
    face.Set(Field, value, High);
}
template <int32_t Priv_CurveOptions::*Field>
int GetCurveBool(COleRkTavoCurveOptions& face) {
    return face.Get(Field) != 0;
}
// Any non-zero value is stored as 1, so a true that arrives as -1 becomes 1 in the record.
template <int32_t Priv_CurveOptions::*Field>
void SetCurveBool(COleRkTavoCurveOptions& face, int value) {
    face.Set(Field, value ? 1 : 0);
}

using CO = Priv_CurveOptions;

}  // namespace

// SetAxisOrientation accepts exactly these values, 0 and 1; a new one needs its range changed too.
const automation::Enumeration kAxisOrientations(
    "RkTavoAxisOrientations",
    {{"rktavoAxisOrientationDirect", 0, "The y-axis lies 90 degrees counter-clockwise from the x-axis."},
     {"rktavoAxisOrientationIndirect", 1, "The y-axis lies 90 degrees clockwise from the x-axis."}},
    "Directions of a coordinate system's y-axis.");
const automation::Enumeration kHorizontalTextAlignments(
    "RkTavoHorizontalTextAlignments",
    {{"rktavoHorizontalTextAlignmentLeft", 0, "The origin is the left end of the text."},
     {"rktavoHorizontalTextAlignmentCenter", 1, "The origin is the horizontal centre of the text."},
     {"rktavoHorizontalTextAlignmentRight", 2, "The origin is the right end of the text."}},
    "How text lies horizontally about its origin.");
const automation::Enumeration kVerticalTextAlignments(
    "RkTavoVerticalTextAlignments",
    {{"rktavoVerticalTextAlignmentBottom", 0, "The origin is the bottom of the text."},
     {"rktavoVerticalTextAlignmentTop", 1, "The origin is the top of the text."},
     {"rktavoVerticalTextAlignmentBaseline", 2, "The origin is on the baseline of the text."}},
    "How text lies vertically about its origin.");
// Each style is a single bit, so styles can be added together. A further one would be 16, and
// kMaxStyle and SetStyle would have to take it in.
const automation::Enumeration kTextStyles("RkTavoTextStyles",
                                          {{"rktavoTextStyleNormal", 0, "Normal text."},
                                           {"rktavoTextStyleBold", 1, "Bold text."},
                                           {"rktavoTextStyleItalic", 2, "Italic text."},
                                           {"rktavoTextStyleUnderline", 4, "Underlined text."},
                                           {"rktavoTextStyleStrikeout", 8, "Struck-out text."}},
                                          "Styles of text, to be combined.");
// The upper value is repeated as the template argument 1 of the ExtractionMode setter below; the
// two have to change together.
const automation::Enumeration kExtractionModes(
    "RkTavoExtractionModes",
    {{"rktavoExtractionModeNormal", 0, "Curves are searched over the whole image."},
     {"rktavoExtractionModeUniformRegions", 1, "Curves are searched between regions of uniform intensity."}},
    "Where curves are searched.");
const automation::Enumeration kEdgeFilterSizes("RkTavoEdgeFilterSizes",
                                               {{"rktavoEdgeFilterFine", 0, "A fine edge filter, for sharp edges."},
                                                {"rktavoEdgeFilterNormal", 1, "A normal edge filter."}},
                                               "Sizes of the edge filter that finds curves.");

// Origin cannot be replaced, but the point it returns is the live origin, so setting that point's
// coordinates changes this system.
const automation::AutomationClass kCoordinateSystemClass = automation::Creatable<COleRkTavoCoordinateSystem>(
    "RkTavoCoordinateSystem",
    {.clsid = Guid(0x4633EE8A, 0xBD0B, 0x4063, 0x97B201047DFD0104ull), .help = "A reference frame in an image."},
    {
        ReadOnly(1, "Origin", &COleRkTavoCoordinateSystem::GetOrigin, "", "Origin of the coordinate system.")
            .Returns("RkTavoPoint"),
        Property(2, "Angle", &COleRkTavoCoordinateSystem::GetAngle, &COleRkTavoCoordinateSystem::SetAngle, "",
                 "Angle, in degrees, of the x-axis."),
        Property(3, "AxisOrientation", &COleRkTavoCoordinateSystem::GetAxisOrientation,
                 &COleRkTavoCoordinateSystem::SetAxisOrientation, "", "Direction of the y-axis.")
            .Returns("RkTavoAxisOrientations"),
    });

const automation::AutomationClass kTextOptionsClass = automation::Creatable<COleRkTavoTextOptions>(
    "RkTavoTextOptions",
    {.clsid = Guid(0x8A593D8D, 0x758F, 0x42C4, 0xA5855534DF8FBDCEull), .help = "How text is drawn."},
    {
        Property(1, "FontName", &COleRkTavoTextOptions::GetFontName, &COleRkTavoTextOptions::SetFontName, "",
                 "Name of the font, at most 31 characters; empty for the default font."),
        Property(2, "Size", &COleRkTavoTextOptions::GetSize, &COleRkTavoTextOptions::SetSize, "", "Size of the font."),
        Property(3, "Style", &COleRkTavoTextOptions::GetStyle, &COleRkTavoTextOptions::SetStyle, "",
                 "Style of the text: a combination of bold, italic, underline and strikeout.")
            .Returns("RkTavoTextStyles"),
        Property(4, "HorizontalAlignment", &COleRkTavoTextOptions::GetHorizontalAlignment,
                 &COleRkTavoTextOptions::SetHorizontalAlignment, "", "How the text lies horizontally about its origin.")
            .Returns("RkTavoHorizontalTextAlignments"),
        Property(5, "VerticalAlignment", &COleRkTavoTextOptions::GetVerticalAlignment,
                 &COleRkTavoTextOptions::SetVerticalAlignment, "", "How the text lies vertically about its origin.")
            .Returns("RkTavoVerticalTextAlignments"),
        Property(6, "Angle", &COleRkTavoTextOptions::GetAngle, &COleRkTavoTextOptions::SetAngle, "",
                 "Angle of the text, in degrees counter-clockwise."),
        Property(7, "ForeColor", &COleRkTavoTextOptions::GetForeColor, &COleRkTavoTextOptions::SetForeColor, "",
                 "Color of the text."),
        Property(8, "BackColor", &COleRkTavoTextOptions::GetBackColor, &COleRkTavoTextOptions::SetBackColor, "",
                 "Color of the background behind the text; rktavoTransparentColor leaves it as it is."),
    });

// Published as an interface without a class id, and absent from the create methods below: a client
// gets ranges from a collection instead of creating them.
const automation::AutomationClass kRangeClass = automation::Interface<COleRkTavoRange>(
    "RkTavoRange", {.interfaceName = "_RkTavoRange", .help = "A minimum and a maximum."},
    {
        Property(1, "Min", &COleRkTavoRange::GetMin, &COleRkTavoRange::SetMin, "", "The lower end of the range."),
        Property(2, "Max", &COleRkTavoRange::GetMax, &COleRkTavoRange::SetMax, "", "The upper end of the range."),
        Method(3, "Initialize", &COleRkTavoRange::Initialize, "Min, Max", "Sets both ends of the range."),
    });

// Item has the default dispatch id, so a client can index the collection directly. The remaining
// members come from kTavoObjectsClass.
const automation::AutomationClass kRangesClass = automation::Interface<COleRkTavoRanges>(
    "RkTavoRanges", {.interfaceName = "_RkTavoRanges", .help = "A collection of RkTavoRange objects."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoRange"),
        Method(1, "Initialize", &COleRkTavoRanges::Initialize, "MinValueArray, MaxValueArray",
               "Makes one range of each pair of a minimum and a maximum from the two arrays."),
    },
    &kTavoObjectsClass);

const automation::AutomationClass kDataClass = automation::Creatable<COleRkTavoData>(
    "RkTavoData", {.clsid = Guid(0xF75736FD, 0xF925, 0x4C6C, 0x97F6FFF31200D209ull), .help = "Custom data."},
    {
        Property(1, "Text", &COleRkTavoData::GetText, &COleRkTavoData::SetText, "",
                 "The text part of the custom data."),
        Property(2, "Numeric", &COleRkTavoData::GetNumeric, &COleRkTavoData::SetNumeric, "",
                 "The numeric part of the custom data: an array of single-precision values."),
        Property(3, "Byte", &COleRkTavoData::GetByte, &COleRkTavoData::SetByte, "",
                 "The byte part of the custom data: an array of bytes."),
    });

// FilterSize and ExtractionMode are the only properties here with an upper limit; the other
// numbers are stored unchecked, and the two Boolean ones are reduced to 0 or 1.
const automation::AutomationClass kCurveOptionsClass = automation::Creatable<COleRkTavoCurveOptions>(
    "RkTavoCurveOptions",
    {.clsid = Guid(0x2C52B999, 0x2F4C, 0x4F42, 0x9F7B911D9EA6C7ABull), .help = "Parameters of curve extraction."},
    {
        Property(1, "Threshold", &GetCurveLong<&CO::threshold>, &SetCurveLong<&CO::threshold>, "",
                 "Least contrast, in pixel values, of a point that starts or continues a curve."),
        Property(2, "FilterSize", &GetCurveLong<&CO::filterSize>, &SetCurveLong<&CO::filterSize, 1>, "",
                 "Width of the edge filter that finds the curves.")
            .Returns("RkTavoEdgeFilterSizes"),
        Property(3, "MinLength", &GetCurveLong<&CO::minLength>, &SetCurveLong<&CO::minLength>, "",
                 "Least length, in pixels, of a curve that is kept."),
        Property(4, "RowStepSize", &GetCurveLong<&CO::rowStepSize>, &SetCurveLong<&CO::rowStepSize>, "",
                 "Distance, in pixels, between the rows searched for curve seeds."),
        Property(5, "ColumnStepSize", &GetCurveLong<&CO::columnStepSize>, &SetCurveLong<&CO::columnStepSize>, "",
                 "Distance, in pixels, between the columns searched for curve seeds."),
        Property(6, "MaxEndPointGap", &GetCurveLong<&CO::maxEndPointGap>, &SetCurveLong<&CO::maxEndPointGap>, "",
                 "Largest gap, in pixels, between the ends of a curve that still closes it."),
        Property(7, "OnlyClosed", &GetCurveBool<&CO::onlyClosed>, &SetCurveBool<&CO::onlyClosed>, "",
                 "Boolean that keeps only the closed curves."),
        Property(8, "SubPixelAccuracy", &GetCurveBool<&CO::subPixelAccuracy>, &SetCurveBool<&CO::subPixelAccuracy>, "",
                 "Boolean that places the curve points with subpixel accuracy."),
        Property(9, "ExtractionMode", &GetCurveLong<&CO::extractionMode>, &SetCurveLong<&CO::extractionMode, 1>, "",
                 "How the curves are extracted.")
            .Returns("RkTavoExtractionModes"),
    });

namespace {
// These objects are made through the vision control. The method numbers belong to the control's
// interface, so they must be unique there and stay fixed for existing clients.
const automation::MemberContribution kParameterCreateMethods(
    kVisionControlName,
    {
        Method(190, "CreateRkTavoCoordinateSystem", &CreateObjectMethod<COleRkTavoCoordinateSystem>, "",
               "Creates an RkTavoCoordinateSystem object.")
            .Returns("RkTavoCoordinateSystem"),
        Method(288, "CreateRkTavoTextOptions", &CreateObjectMethod<COleRkTavoTextOptions>, "",
               "Creates an RkTavoTextOptions object.")
            .Returns("RkTavoTextOptions"),
        Method(307, "CreateRkTavoData", &CreateObjectMethod<COleRkTavoData>, "", "Creates an RkTavoData object.")
            .Returns("RkTavoData"),
        Method(350, "CreateRkTavoCurveOptions", &CreateObjectMethod<COleRkTavoCurveOptions>, "",
               "Creates an RkTavoCurveOptions object.")
            .Returns("RkTavoCurveOptions"),
    });
}  // namespace
