// The four polylines: broken line, polygon, free line and free region, each a list of points kept in
// a points collection.
#pragma once

#include "vision/core/shapes/shape_collections.h"

class CRkTavoPolyline : public CRkTavoContour {
    RK_DECLARE_CLASS(CRkTavoPolyline)
  public:
    CRkTavoPolyline();
    ~CRkTavoPolyline() override;
    void Move(long dx, long dy) override;
    void CopyTo(CRkTavoContour* target) override;
    void LoadFromROI(TavoContour* contour) override;
    TavoContour* CreateROIContour() override;
    BOOL MoveVertex(long x, long y, long index) override;
    // The points collection and each point take the region too, so that every write access to the
    // vertices asks the region and tells it.
    void SetRegion(CRkTavoContourOwner* region) override;
    void ClearRegion() override;
    CRkTavoPoints* Points() const { return m_points; }

  private:
    CRkTavoPoints* m_points;
};

#define RK_POLYLINE(Name, Shape)                         \
    class Name : public CRkTavoPolyline {                \
        RK_DECLARE_CLASS(Name)                           \
      public:                                            \
        IDispatch* GetDispatch() override;               \
        long GetRegionShape() override { return Shape; } \
    };
RK_POLYLINE(CRkTavoBrokenline, kRegionBrokenline)
RK_POLYLINE(CRkTavoPolygon, kRegionPolygon)
RK_POLYLINE(CRkTavoFreeline, kRegionFreeline)
RK_POLYLINE(CRkTavoFreeregion, kRegionFreeregion)
#undef RK_POLYLINE

class COleRkTavoPolyline : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoPolyline)
  public:
    IDispatch* GetPoints();
};
