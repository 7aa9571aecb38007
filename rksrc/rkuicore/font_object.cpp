/*
 * Holds the font for drawn text: m_font when the object has its own, otherwise the font of the
 * owning control. Drawing code asks GetFontHandle, which lets GetFontHolder pick between the two.
 * SetOwnFont, CopyFrom and a loading Exchange replace m_font and drop the old reference through
 * FreeFontHolder. For persistence the font passes through a memory stream as a block of bytes.
 */
#include "rksrc/rkuicore/font_object.h"

#include <vector>

#include "framework/persistence/persist_context.h"
#include "platform/automation/exceptions.h"
#include "platform/automation/prop_exchange.h"
#include "platform/control/ole_control.h"

RK_IMPLEMENT_MODEL(CRkFont, CRkControlObject, "CRkFont")

namespace {

// The caller owns the returned reference. Exchange uses this font as an object to load into, so a
// successful load replaces the face and size given here.
IFont* NewDefaultFont() {
    static wchar_t kFace[] = L"MS Sans Serif";
    constexpr LONGLONG kEightPoints = 80000;  // in 1/10000 points
    FONTDESC description{sizeof(FONTDESC), kFace, {kEightPoints, 0}, FW_NORMAL, DEFAULT_CHARSET, FALSE, FALSE, FALSE};
    IFont* font = nullptr;
    if (FAILED(OleCreateFontIndirect(&description, IID_IFont, reinterpret_cast<void**>(&font)))) return nullptr;
    return font;
}

bool SaveFont(IFont* font, std::vector<BYTE>* bytes) {
    IPersistStream* persist = nullptr;
    if (FAILED(font->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)))) return false;
    IStream* stream = nullptr;
    bool saved = false;
    if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) {
        HGLOBAL memory = nullptr;
        STATSTG stat{};
        if (SUCCEEDED(persist->Save(stream, FALSE)) && SUCCEEDED(GetHGlobalFromStream(stream, &memory)) &&
            SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
            // The global block can be larger than the stream, so the length comes from Stat. The
            // copy has to be made before stream->Release(), which frees the block because the
            // stream was created with TRUE.
            if (const auto* data = static_cast<const BYTE*>(GlobalLock(memory))) {
                bytes->assign(data, data + stat.cbSize.QuadPart);
                GlobalUnlock(memory);
                saved = true;
            }
        }
        stream->Release();
    }
    persist->Release();
    return saved;
}

bool LoadFont(IFont* font, const std::vector<BYTE>& bytes) {
    IPersistStream* persist = nullptr;
    if (FAILED(font->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)))) return false;
    IStream* stream = nullptr;
    bool loaded = false;
    if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) {
        ULONG written = 0;
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        const LARGE_INTEGER start{};
        // Writing left the position at the end, and Load reads from the current position.
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        loaded = written == bytes.size() && SUCCEEDED(persist->Load(stream));
        stream->Release();
    }
    persist->Release();
    return loaded;
}

}  // namespace

CRkFont::~CRkFont() { FreeFontHolder(); }

void CRkFont::FreeFontHolder() {
    if (m_font) m_font->Release();
    m_font = nullptr;
}

void CRkFont::SetOwnFont(IFont* font) {
    // Taken before the old font is released: if the same font is given again, releasing first
    // could destroy it.
    if (font) font->AddRef();
    FreeFontHolder();
    m_font = font;
}

IFont* CRkFont::GetFontHolder() {
    if (m_font) return m_font;
    auto* control = dynamic_cast<COleControl*>(GetControl());
    return control ? control->InternalGetFont() : nullptr;
}

HFONT CRkFont::GetFontHandle(long cyLogical, long cyHimetric) {
    IFont* font = GetFontHolder();
    if (!font) return nullptr;
    // Changes the scaling of the font object itself, which may be the control's font and not a
    // private one.
    if (cyLogical > 0 && cyHimetric > 0) font->SetRatio(cyLogical, cyHimetric);
    HFONT handle = nullptr;
    return SUCCEEDED(font->get_hFont(&handle)) ? handle : nullptr;
}

void CRkFont::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkObject::CopyFrom(source, reference, context);
    FreeFontHolder();
    auto* other = static_cast<CRkFont*>(source);
    if (!other->m_font) return;
    // A clone, not a second reference, so later changes to one object's font leave the other's
    // alone.
    IFont* clone = nullptr;
    if (SUCCEEDED(other->m_font->Clone(&clone)) && clone) m_font = clone;  // a font that cannot be cloned: none
}

void CRkFont::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkObject::Exchange(exchange, context);
    const bool loading = context->IsLoading();
    // Dropped before the flag is read, so stored data with bFont false puts the object back on the
    // control's font.
    if (loading) FreeFontHolder();
    BOOL hasFont = m_font != nullptr;
    context->PX_Bool("bFont", hasFont, FALSE);
    if (!hasFont) return;
    std::vector<BYTE> bytes;
    if (!loading && !SaveFont(m_font, &bytes)) throw CArchiveException(CArchiveException::generic);
    if (!PX_Blob(exchange, context->FormatName("Font"), bytes)) throw CArchiveException(CArchiveException::generic);
    if (!loading) return;
    IFont* font = NewDefaultFont();
    if (!font) throw CMemoryException();
    // m_font is set after a successful load, so on failure the object has no font of its own.
    if (!LoadFont(font, bytes)) {
        font->Release();
        throw CArchiveException(CArchiveException::generic);
    }
    m_font = font;
}
