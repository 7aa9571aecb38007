/*
 * Keeps the choice between a standard lookup table and tables that a client supplied, and writes
 * the chosen side to an open session. SetLookupTable and SetUserLookupTable switch m_userTables
 * without discarding what the other side stored. Client arrays are kept as variants and converted
 * at each ApplyToSession, because the element width depends on the bits per pixel, which arrive
 * only then.
 */
#include "acquisition/lookup_tables.h"

#include <algorithm>
#include <iterator>

#include "framework/errors/errors.h"
#include "framework/persistence/data_buffer.h"
#include "vision/core/images/image_face.h"

RK_IMPLEMENT_MODEL(CRkTavoLookupTables, CRkControlObject, "CRkTavoLookupTables")

namespace {
constexpr uint32_t kColourPlaneTables[] = {kTavoUserLutRed, kTavoUserLutGreen, kTavoUserLutBlue};
constexpr uint32_t kTapTables[] = {kTavoUserLutTap0, kTavoUserLutTap1, kTavoUserLutTap2, kTavoUserLutTap3};

// Programs one table: the client's array converted to the table's element type, and refused when it
// has fewer entries than the driver reads.
long ProgramTable(TavoSessionId session, uint32_t table, const VARIANT* array, short bitsPerPixel) {
    const bool wide = bitsPerPixel > 8;
    // Up to 8 bits a table has 256 byte entries; above that it has one 16-bit entry per value, so
    // 10 bits need 1024 entries and 16 or more need 65536.
    const long needed = wide ? 1L << std::min<short>(bitsPerPixel, 16) : 256;
    CRkRef<CDataBuffer> buffer = CRkRef<CDataBuffer>::Adopt(CreateObject<CDataBuffer>());
    buffer->SetFromVariant(wide ? VT_UI2 : VT_UI1, array);
    // The driver gets a pointer without a count, so a shorter array would be read past its end.
    if (buffer->GetCount() < needed) RaiseError(kScodeInvalidArgument, kStrValueIsIllegal, -1);
    void* entries = buffer->AccessData();
    const long status = wide ? imgSessionSetUserLUT16bit(session, table, static_cast<const uint16_t*>(entries))
                             : imgSessionSetUserLUT8bit(session, table, static_cast<const uint8_t*>(entries));
    buffer->UnaccessData();
    return status;
}
}  // namespace

void CRkTavoLookupTables::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkControlObject::CopyFrom(source, reference, context);
    auto* from = static_cast<CRkTavoLookupTables*>(source);
    m_userTables = from->m_userTables;
    m_standardTable = from->m_standardTable;
    m_defaultSet = from->m_defaultSet;
    m_defaultTable.Copy(from->m_defaultTable.Get());
    for (size_t i = 0; i < std::size(m_planes); ++i) {
        m_planes[i].set = from->m_planes[i].set;
        m_planes[i].colourPlane = from->m_planes[i].colourPlane;
        m_planes[i].table.Copy(from->m_planes[i].table.Get());
    }
}

BOOL CRkTavoLookupTables::SetLookupTable(short table) {
    m_userTables = FALSE;
    return SetShortInRange(&m_standardTable, table, kTavoLutNormal, kTavoLutInverseBinary);
}

void CRkTavoLookupTables::SetUserLookupTable(short kind, const VARIANT* table) {
    m_userTables = TRUE;
    if (kind < 0 || kind >= kKinds) return;
    // A copy of the value: a script's variable passed by reference must not be kept.
    const VARIANT* value = DerefVariant(table);
    if (kind == 0) {
        ThrowOleExceptionIfFailed(m_defaultTable.Copy(value));
        m_defaultSet = TRUE;
        return;
    }
    // Colour planes (kinds 1 to 3) and taps (4 to 7) share the four slots. Kinds 2 and 5 both give
    // slot 1, so the later call replaces the earlier one, and colourPlane records which it was.
    const long slot = kind <= 3 ? kind - 1 : kind - 4;
    ThrowOleExceptionIfFailed(m_planes[slot].table.Copy(value));
    m_planes[slot].set = TRUE;
    m_planes[slot].colourPlane = kind <= 3;
}

long CRkTavoLookupTables::ApplyToSession(TavoSessionId session, short bitsPerPixel) {
    if (!m_userTables) return SetLongAttribute(session, kTavoAttrLookupTable, m_standardTable);
    long status = 0;
    if (m_defaultSet) {
        status = ProgramTable(session, kTavoUserLutDefault, m_defaultTable.Get(), bitsPerPixel);
        if (status < 0) return status;
    }
    // Goes on only while the status is 0, so the first non-zero status is the one returned.
    for (size_t slot = 0; slot < std::size(m_planes) && status == 0; ++slot) {
        const PlaneSlot& plane = m_planes[slot];
        if (!plane.set) continue;
        const uint32_t table = plane.colourPlane ? kColourPlaneTables[slot] : kTapTables[slot];
        status = ProgramTable(session, table, plane.table.Get(), bitsPerPixel);
    }
    return status;
}
