// The palette: how the 256 grey levels of an 8-bit image are shown and written in colour. One of the
// library's five tables, or a table of the palette's own (the user-defined type).
#pragma once

#include <array>
#include <cstdint>

#include "framework/automation/face.h"
#include "framework/automation/variant.h"
#include "framework/objects/control_object.h"
#include "framework/persistence/data_buffer.h"
#include "hvvision/types.h"

enum RkTavoPaletteType : long {
    kPaletteGrayScale = 2048,
    kPaletteBinary = 4096,
    kPaletteGradient = 8192,
    kPaletteRainbow = 16384,
    kPaletteTemperature = 32768,
    kPaletteUserDefined = 65536,
};
constexpr long kPaletteMask = 0x1F800;
constexpr unsigned kStrInvalidPalette = 160;

// What a viewer that owns a palette does when the palette changes: shows it, and tells its client.
class CRkTavoPaletteOwner {
  public:
    virtual void PaletteChanged(long libraryIndex, const uint8_t* table, long type, BOOL typeChanged) = 0;

  protected:
    ~CRkTavoPaletteOwner() = default;
};

class CRkTavoPalette : public CRkControlObject {
    RK_DECLARE_CLASS(CRkTavoPalette)
  public:
    CRkTavoPalette();
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    void NotifyChanged(BOOL changed) override;

    long GetPaletteType() const { return m_type; }
    // One bit of the palette mask, else "Invalid palette".
    void SetPaletteType(long type);
    long GetLibraryIndex() const;
    // The own table (red, green, blue a entry); the palette's colours only for the user-defined type.
    uint8_t* Table() { return m_table.data(); }
    // The colours in effect: the own table for the user-defined type, else the library's.
    std::array<uint8_t, 768> Colors() const;
    void FillGrayFrom(long first);
    // Sets the library array to the 256 colours in effect (three bytes a colour).
    void FillColorTable(TavoHandle* handle) const;
    void SetUserEntries(long count, const uint8_t* rgb);
    void SetOwner(CRkTavoPaletteOwner* owner) { m_owner = owner; }
    // After a reader filled the first `count` entries of the own table: the rest become grey and the
    // palette user-defined (nothing changes when the reader found no colours).
    void TakeReadEntries(int32_t count);
    // Becomes user-defined (or tells of the change when it already is).
    void MakeUserDefined();

  private:
    long m_type = kPaletteGrayScale;
    std::array<uint8_t, 768> m_table{};
    CRkTavoPaletteOwner* m_owner = nullptr;
};

class COleRkTavoPalette : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoPalette)
  public:
    RK_FACE_CONSTRUCTOR(COleRkTavoPalette, CRkTavoPalette)
    long GetType();
    void SetType(long type);
    void GetPalette(VARIANT* red, VARIANT* green, VARIANT* blue);
    void SetPalette(Optional red, Optional green, Optional blue);
    VARIANT GetEntries();
    void SetEntries(const VARIANT* entries);
    void CopyTo(IDispatch* destination);
};

// A colour-table argument of OLE colours as 256 library colours (missing entries black).
void LibraryColorTable(const VARIANT* table, CDataBuffer* out);

// The palette of an optional palette argument: null when it is missing; another object raises.
CRkTavoPalette* PaletteFromVariantArg(const VARIANT* argument);

// A library array of a palette's 256 colours, or empty without a palette; ended with the scope.
class PaletteHandle {
  public:
    explicit PaletteHandle(const CRkTavoPalette* palette);
    ~PaletteHandle();
    PaletteHandle(const PaletteHandle&) = delete;
    PaletteHandle& operator=(const PaletteHandle&) = delete;
    TavoHandle* Get() { return &m_handle; }

  private:
    TavoHandle m_handle;
};
