// Contours: the geometry of a region, either no shape (the empty contour) or one shape. A contour turns
// itself into a library contour when a region descriptor is built and loads itself from one. A contour
// that belongs to a region asks it before every change and tells it after.
#pragma once

#include "framework/persistence/data_buffer.h"
#include "hvvision/types.h"
#include "platform/windows_headers.h"
#include "framework/objects/rk_object.h"

// What a contour asks of the region that owns it; the region implements it.
class CRkTavoContourOwner {
  public:
    virtual BOOL CanModify() = 0;
    virtual void OnContourChanged(BOOL changed) = 0;
    virtual BOOL IsExternal() = 0;

  protected:
    ~CRkTavoContourOwner() = default;
};

// The region-shape values of the type library.
enum RkTavoRegionShape : long {
    kRegionNone = 1,
    kRegionPoint = 8,
    kRegionLine = 16,
    kRegionRect = 32,
    kRegionOval = 64,
    kRegionBrokenline = 128,
    kRegionPolygon = 256,
    kRegionFreeline = 512,
    kRegionFreeregion = 1024,
    kRegionAnnulus = 0x40000,
    kRegionRotatedRect = 0x80000,
};
long ContourKindToRegionShape(long kind);
long RegionShapeToContourKind(long shape);

constexpr long kErrorRegionBeingEdited = -30225;

class CRkTavoContour : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoContour)
  public:
    CRkTavoContour();

    // The contour's face (one reference for the caller), or null where it has none.
    virtual IDispatch* GetDispatch() = 0;
    virtual long GetRegionShape() = 0;
    virtual void Move(long dx, long dy) = 0;
    // The target (of this class) takes this contour's pen colour and geometry, not its region.
    virtual void CopyTo(CRkTavoContour* target) = 0;
    // Takes the geometry of a library contour of the same kind and frees that contour.
    virtual void LoadFromROI(TavoContour* contour) = 0;
    // A new library contour of this geometry, pen colour and the region's External flag.
    virtual TavoContour* CreateROIContour() = 0;
    virtual void SetRegion(CRkTavoContourOwner* region) { m_region = region; }
    virtual void ClearRegion() { m_region = nullptr; }
    virtual BOOL MoveVertex(long x, long y, long index) { return FALSE; }

    CRkTavoContourOwner* GetRegion() const { return m_region; }
    uint32_t GetPenColor() const { return m_penColor; }
    void SetPenColor(uint32_t color) { m_penColor = color; }
    BOOL IsExternal() const { return m_region ? m_region->IsExternal() : TRUE; }

  private:
    CRkTavoContourOwner* m_region = nullptr;  // not counted
    uint32_t m_penColor = 0;                  // library byte order
};

class CRkTavoEmptyContour : public CRkTavoContour {
    RK_DECLARE_CLASS(CRkTavoEmptyContour)
  public:
    IDispatch* GetDispatch() override { return nullptr; }
    long GetRegionShape() override { return kRegionNone; }
    void Move(long, long) override {}
    void CopyTo(CRkTavoContour* target) override;
    void LoadFromROI(TavoContour* contour) override;
    TavoContour* CreateROIContour() override;

    CDataBuffer& XData() { return m_x; }
    CDataBuffer& YData() { return m_y; }

  private:
    CDataBuffer m_x, m_y;  // the legacy coordinates of a region without a shape
};
