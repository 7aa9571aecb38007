// The board lookup table an acquisition asks for: one of six standard tables, or the user tables that
// a client loads with SetUserLookupTable (kept in memory only: they are not saved with the control).
#pragma once

#include "acquisition/acquisition_types.h"
#include "framework/automation/variant.h"
#include "framework/objects/control_object.h"

class CRkTavoLookupTables : public CRkControlObject {
    RK_DECLARE_CLASS(CRkTavoLookupTables)
  public:
    static constexpr long kKinds = 8;  // RkTavoLookupTableTypes

    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;

    short GetLookupTable() const { return m_standardTable; }
    // Goes back to a standard table (0..5); the user tables stay stored.
    BOOL SetLookupTable(short table);
    // Stores a copy of the client's array for one kind (0..7; the control checks the kind).
    void SetUserLookupTable(short kind, const VARIANT* table);
    // Programs the board: the standard table, or the user tables at the width that the depth needs.
    // A user table shorter than that width's entry count is refused ("Value is illegal.").
    long ApplyToSession(TavoSessionId session, short bitsPerPixel);

  private:
    struct PlaneSlot {
        BOOL set = FALSE;
        BOOL colourPlane = FALSE;
        CVariantHolder table;
    };
    BOOL m_userTables = FALSE;
    short m_standardTable = kTavoLutNormal;
    BOOL m_defaultSet = FALSE;
    CVariantHolder m_defaultTable;
    PlaneSlot m_planes[4];
};
