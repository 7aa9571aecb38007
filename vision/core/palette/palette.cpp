/*
 * Holds the 256 colours in which the grey levels of an 8-bit image are shown, and converts them
 * between client arrays, OLE colours and the library's table. The model keeps a type and a table
 * of 768 bytes in red, green, blue order; the built-in types take their colours from the library,
 * and the table counts only for the user-defined type. Face methods write into the table directly
 * and must then call MakeUserDefined or NotifyChanged, so that the owner learns of the new
 * colours. PaletteHandle lends a palette to a library call as a handle and releases it afterwards.
 */
#include "vision/core/palette/palette.h"

#include <cstring>

#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "framework/persistence/persist_context.h"
#include "platform/automation/fpu_guard.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/images/array_conversion.h"

using automation::Method;
using automation::Property;

RK_IMPLEMENT_MODEL(CRkTavoPalette, CRkControlObject, "CRkTavoPalette")
RK_IMPLEMENT_MODEL(COleRkTavoPalette, COleDisp, "COleRkTavoPalette")

namespace {

// Accepts exactly one bit, and only one within kPaletteMask. For 6 the test 6 & 5 leaves 4, so it
// is refused; for 4, 4 & 3 is 0 and the mask decides. Zero needs its own test because it would
// pass both others.
bool IsPaletteType(long type) { return type != 0 && (type & (type - 1)) == 0 && (type & kPaletteMask) == type; }

// The handle functions report success as zero, the reverse of the library calls that return zero
// on failure. The offset moves their status into the range of the library's error codes.
void CheckHandle(int32_t status) {
    if (status != 0) RaiseVisionError(status + kHandleStatusToLibrary);
}

}  // namespace

// Starts as a grey ramp, then asks the library for its table 0, the one used for the grey-scale
// type. The result isn't checked, so construction doesn't raise on a library failure.
CRkTavoPalette::CRkTavoPalette() {
    for (int i = 0; i < 256; ++i) m_table[3 * i] = m_table[3 * i + 1] = m_table[3 * i + 2] = static_cast<uint8_t>(i);
    tavoPrivGetPaletteTable(0, m_table.data());
}

void CRkTavoPalette::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkControlObject::CopyFrom(source, reference, context);
    if (auto* palette = dynamic_cast<CRkTavoPalette*>(source)) m_type = palette->m_type;
}

void CRkTavoPalette::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkControlObject::Exchange(exchange, context);
    context->PX_Long("PaletteType", m_type, kPaletteGrayScale);
    if (context->IsLoading() && !IsPaletteType(m_type)) {
        // The type is put back to a valid one before the exception, so the object stays usable
        // even if a caller keeps it after a failed load.
        m_type = kPaletteGrayScale;
        ThrowArchiveException(0);
    }
}

// The owner receives the current colours before the base class passes the change on. A palette
// without an owner just does the latter.
void CRkTavoPalette::NotifyChanged(BOOL changed) {
    if (m_owner) m_owner->PaletteChanged(GetLibraryIndex(), m_table.data(), m_type, FALSE);
    CRkControlObject::NotifyChanged(changed);
}

// The old type is kept so that setting the same type again doesn't tell the owner. New colours
// under an unchanged type therefore need a separate NotifyChanged.
void CRkTavoPalette::SetPaletteType(long type) {
    if (!IsPaletteType(type)) RaiseError(kScodeWrongObject, kStrInvalidPalette);
    const long old = m_type;
    SetLongProp(&m_type, type);
    if (old != type && m_owner) m_owner->PaletteChanged(GetLibraryIndex(), m_table.data(), m_type, TRUE);
}

// Maps the one-bit type to the library's table number. 5 stands for the user-defined type, for
// which Colors uses the palette's own table.
long CRkTavoPalette::GetLibraryIndex() const {
    switch (m_type) {
        case kPaletteGrayScale:
            return 0;
        case kPaletteBinary:
            return 1;
        case kPaletteGradient:
            return 2;
        case kPaletteRainbow:
            return 3;
        case kPaletteTemperature:
            return 4;
        default:
            return 5;
    }
}

// Returns the colours that are really shown. For a built-in type the copy of m_table is
// overwritten with the library's table, since m_table may still hold other entries; m_table itself
// isn't touched.
std::array<uint8_t, 768> CRkTavoPalette::Colors() const {
    std::array<uint8_t, 768> colors = m_table;
    if (GetLibraryIndex() != 5 && !tavoPrivGetPaletteTable(GetLibraryIndex(), colors.data())) RaiseLastVisionError();
    return colors;
}

// Gives the entries from first onwards their own index as grey, so entry 200 becomes 200, 200,
// 200. A negative start is taken as 0, and a start of 256 or more changes nothing.
void CRkTavoPalette::FillGrayFrom(long first) {
    for (long i = std::max(0L, first); i < 256; ++i)
        m_table[3 * i] = m_table[3 * i + 1] = m_table[3 * i + 2] = static_cast<uint8_t>(i);
}

void CRkTavoPalette::FillColorTable(TavoHandle* handle) const {
    int32_t count = 0;
    tavoPrivHandleGetCount(handle, &count);
    // The handle is resized only if it doesn't hold 256 entries yet. The data pointer is fetched
    // after that, because a resize may move the block.
    if (count != 256) CheckHandle(tavoPrivHandleResize(handle, 3, 256));
    void* data = nullptr;
    tavoPrivHandleGetData(handle, &data);
    const std::array<uint8_t, 768> colors = Colors();
    std::memcpy(data, colors.data(), colors.size());
}

// Completes a table whose first count entries the caller has already written. With a count of 16,
// entries 16 to 255 become grey; with none read, the palette keeps its type and colours.
void CRkTavoPalette::TakeReadEntries(int32_t count) {
    if (count <= 0) return;
    FillGrayFrom(std::min(count, 256));
    SetPaletteType(kPaletteUserDefined);
    // Needed for a palette that was user-defined before: its type doesn't change, so
    // SetPaletteType doesn't tell the owner about the new colours.
    NotifyChanged(TRUE);
}

// Called after the table has been written. If the type is user-defined already, setting it would
// be no change, so the notification is sent explicitly.
void CRkTavoPalette::MakeUserDefined() {
    if (m_type == kPaletteUserDefined) {
        NotifyChanged(TRUE);
    } else {
        SetLongProp(&m_type, kPaletteUserDefined);
    }
}

void CRkTavoPalette::SetUserEntries(long count, const uint8_t* rgb) {
    if (m_type != kPaletteUserDefined) SetLongProp(&m_type, kPaletteUserDefined);
    // Limits the copy to the table: a count of 300 copies 256 entries, or 768 bytes, and a
    // negative one copies nothing and leaves a full grey ramp. The source must hold three bytes
    // for each entry copied.
    const long n = std::clamp(count, 0L, 256L);
    std::memcpy(m_table.data(), rgb, static_cast<size_t>(n) * 3);
    FillGrayFrom(n);
    NotifyChanged(TRUE);
}

// ---- Face ----

long COleRkTavoPalette::GetType() { return ModelOf<CRkTavoPalette>(*this).GetPaletteType(); }

void COleRkTavoPalette::SetType(long type) {
    CFpuGuard guard;
    ModelOf<CRkTavoPalette>(*this).SetPaletteType(type);
}

void COleRkTavoPalette::GetPalette(VARIANT* red, VARIANT* green, VARIANT* blue) {
    CFpuGuard guard;
    const std::array<uint8_t, 768> colors = ModelOf<CRkTavoPalette>(*this).Colors();
    VARIANT* planes[3] = {red, green, blue};
    // All three targets are checked before one is written, so a null pointer raises without
    // leaving some of the planes replaced.
    for (VARIANT* plane : planes)
        if (!plane) RaiseIllegal();
    for (int c = 0; c < 3; ++c) {
        CDataBuffer buffer(VT_UI1, 256);
        auto* bytes = static_cast<uint8_t*>(buffer.AccessData());
        // Picks one channel out of the interleaved table: for green, c is 1 and entry 10 is read
        // from byte 31.
        for (int i = 0; i < 256; ++i) bytes[i] = colors[3 * i + c];
        buffer.UnaccessData();
        // Frees what the caller's variant held before; the plain assignment that follows would
        // leak it. Detach then hands the new array over to the caller.
        VariantClear(planes[c]);
        *planes[c] = buffer.Detach();
    }
}

void COleRkTavoPalette::SetPalette(Optional red, Optional green, Optional blue) {
    CFpuGuard guard;
    CRkTavoPalette& palette = ModelOf<CRkTavoPalette>(*this);
    const Optional planes[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        // An omitted plane leaves that channel of the stored table as it was.
        if (planes[c].IsMissing()) continue;
        CDataBuffer buffer;
        buffer.SetFromVariant(VT_UI1, planes[c].Get());
        const long n = std::min(buffer.GetCount(), 256L);
        const auto* bytes = static_cast<const uint8_t*>(buffer.AccessData());
        // A plane shorter than 256 is completed with the index itself: after 100 values, entry 100
        // gets 100. Values beyond the 256th are ignored.
        for (long i = 0; i < 256; ++i) palette.Table()[3 * i + c] = i < n ? bytes[i] : static_cast<uint8_t>(i);
        buffer.UnaccessData();
    }
    palette.MakeUserDefined();
}

VARIANT COleRkTavoPalette::GetEntries() {
    CFpuGuard guard;
    const std::array<uint8_t, 768> colors = ModelOf<CRkTavoPalette>(*this).Colors();
    CDataBuffer buffer(VT_I4, 256);
    auto* entries = static_cast<int32_t*>(buffer.AccessData());
    // Packs an entry as an OLE colour with red in the low byte: 255, 128, 0 becomes 255 + 128 *
    // 256 = 33023.
    for (int i = 0; i < 256; ++i) entries[i] = colors[3 * i] | colors[3 * i + 1] << 8 | colors[3 * i + 2] << 16;
    buffer.UnaccessData();
    return buffer.Detach();
}

void COleRkTavoPalette::SetEntries(const VARIANT* entries) {
    CFpuGuard guard;
    CRkTavoPalette& palette = ModelOf<CRkTavoPalette>(*this);
    CDataBuffer buffer;
    buffer.SetFromVariant(VT_I4, entries);
    const long n = std::min(buffer.GetCount(), 256L);
    const auto* values = static_cast<const uint32_t*>(buffer.AccessData());
    for (long i = 0; i < n; ++i) {
        uint8_t* entry = palette.Table() + 3 * i;
        // The transparent marker is not a colour and is kept away from the conversion below; such
        // an entry is stored as black.
        if (values[i] == kTavoTransparentColor) {
            entry[0] = entry[1] = entry[2] = 0;
            continue;
        }
        const uint32_t library = OleColorToLibrary(values[i]);  // blue in the low byte
        entry[0] = static_cast<uint8_t>(library >> 16);
        entry[1] = static_cast<uint8_t>(library >> 8);
        entry[2] = static_cast<uint8_t>(library);
    }
    buffer.UnaccessData();
    // Entries the caller didn't supply become grey, so nothing from the earlier table remains
    // behind a short array.
    palette.FillGrayFrom(n);
    palette.MakeUserDefined();
}

void COleRkTavoPalette::CopyTo(IDispatch* destination) {
    CFpuGuard guard;
    CRkTavoPalette& palette = ModelOf<CRkTavoPalette>(*this);
    COleDisp* face = ObjectFromDispatchArg(destination, RuntimeClassOf<COleRkTavoPalette>(), "RkTavoPalette", TRUE);
    CRkTavoPalette& target = ModelOf<CRkTavoPalette>(*face);
    // The whole table is copied whatever the type, so the target also receives user colours stored
    // under a built-in type.
    std::memcpy(target.Table(), palette.Table(), 768);
    // New colours under the same type are a change too: a viewer that shows the target redraws.
    if (target.GetPaletteType() == palette.GetPaletteType())
        target.NotifyChanged(TRUE);
    else
        target.SetPaletteType(palette.GetPaletteType());
}

namespace {
using P = COleRkTavoPalette;

const automation::Enumeration kPaletteTypes(
    "RkTavoPaletteTypes",
    {
        {"rktavoPaletteGrayScale", kPaletteGrayScale, "Grey levels shown as grey."},
        {"rktavoPaletteBinary", kPaletteBinary, "0 black, the other levels in distinct colours."},
        {"rktavoPaletteGradient", kPaletteGradient, "Black through red and yellow to white."},
        {"rktavoPaletteRainbow", kPaletteRainbow, "Blue through green and yellow to red."},
        {"rktavoPaletteTemperature", kPaletteTemperature, "Black through blue and orange to white."},
        {"rktavoPaletteUserDefined", kPaletteUserDefined, "The palette's own colours."},
    },
    "Kinds of palette.");
}  // namespace

// Id 0 is the default member in automation, which lets a client assign a type to the palette
// object itself. The hidden _Type and the visible Type share the same accessors.
const automation::AutomationClass kPaletteClass = automation::Creatable<P>(
    "RkTavoPalette",
    {.clsid = GUID{0xEFA5F4D9, 0xF883, 0x4E0F, {0xB5, 0xC4, 0x62, 0xB4, 0x1A, 0x31, 0x57, 0x9B}},
     .iid = GUID{0xA499D4E0, 0x538F, 0x11D1, {0xB6, 0x10, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}},
     .help = "The colours in which the grey levels of an 8-bit image are shown."},
    {
        Property(0, "_Type", &P::GetType, &P::SetType, "", "Kind of palette.").Hidden(),
        Property(1, "Type", &P::GetType, &P::SetType, "", "Kind of palette.").Returns("RkTavoPaletteTypes"),
        Method(2, "GetPalette", &P::GetPalette, "RedPlane, GreenPlane, BluePlane",
               "Returns the red, green and blue values of the 256 entries."),
        Method(3, "SetPalette", &P::SetPalette, "[RedPlane], [GreenPlane], [BluePlane]",
               "Sets the red, green and blue values of the entries; the palette becomes user-defined."),
        Property(4, "Entries", &P::GetEntries, &P::SetEntries, "", "The 256 entries as colours."),
        Method(5, "CopyTo", &P::CopyTo, "DestPalette As RkTavoPalette", "Copies this palette to another."),
    });

namespace {
const automation::MemberContribution kPaletteCreateMethods(kVisionControlName,
                                                           {Method(265, "CreateRkTavoPalette", &CreateObjectMethod<P>,
                                                                   "", "Creates an RkTavoPalette object.")
                                                                .Returns("RkTavoPalette")});
}  // namespace

// Returns null when the argument yields no palette object; PaletteHandle accepts that and leaves
// its handle empty. The result points to the face's model and gives the caller no ownership.
CRkTavoPalette* PaletteFromVariantArg(const VARIANT* argument) {
    COleDisp* face = ObjectFromVariantArg(argument, RuntimeClassOf<COleRkTavoPalette>(), "RkTavoPalette", TRUE);
    return face ? &ModelOf<CRkTavoPalette>(*face) : nullptr;
}

PaletteHandle::PaletteHandle(const CRkTavoPalette* palette) {
    tavoPrivHandleInit(&m_handle);
    if (!palette) return;
    try {
        palette->FillColorTable(&m_handle);
    } catch (...) {
        // The destructor doesn't run for an object whose constructor throws, so the handle has to
        // be released here before the error goes on.
        tavoPrivHandleRelease(&m_handle);
        throw;
    }
}

PaletteHandle::~PaletteHandle() { tavoPrivHandleRelease(&m_handle); }

// Whatever the length of the input, the buffer is set to 256 entries, which the loop and the
// library table rely on. The colours are converted in place from OLE order to the library's.
void LibraryColorTable(const VARIANT* table, CDataBuffer* out) {
    out->SetFromVariant(VT_I4, table);
    out->SetCount(256);
    auto* entries = static_cast<uint32_t*>(out->AccessData());
    for (int i = 0; i < 256; ++i) entries[i] = OleColorToLibrary(entries[i]);
    out->UnaccessData();
}
