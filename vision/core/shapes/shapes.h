// The seven shapes: point, line, rectangle, oval, rotated rectangle, annulus and arc. Each holds one
// library shape record; sub-objects (a line's ends, a centre, an arc's oval) view their parts of it.
#pragma once

#include "vision/core/records/record_object.h"
#include "vision/core/shapes/contour.h"

class CRkTavoBuffer;

template <class S>
class CRkTavoShape : public CRkTavoObject<S, CRkTavoContour> {
  public:
    using Base = CRkTavoObject<S, CRkTavoContour>;
    // The region is asked before a change (-30225 when it refuses) and told after it.
    void BeginWrite() override {
        if (CRkTavoContourOwner* region = this->GetRegion(); region && !region->CanModify()) RaiseRegionBeingEdited();
    }
    void EndWrite() override {
        if (CRkTavoContourOwner* region = this->GetRegion()) region->OnContourChanged(TRUE);
    }
    void CopyTo(CRkTavoContour* target) override {
        if (target == this) return;
        target->SetPenColor(this->GetPenColor());
        static_cast<CRkTavoShape*>(target)->CopyData(this->Data());
    }
    void LoadFromROI(TavoContour* contour) override {
        this->CreateData();
        ReadFromROI(contour);
        tavoPrivContourInfoFreeOf(contour);
    }
    // Sets the fields from a library contour, in one write access.
    virtual void ReadFromROI(const TavoContour* contour) = 0;

  protected:
    [[noreturn]] static void RaiseRegionBeingEdited();
    static void tavoPrivContourInfoFreeOf(TavoContour* contour);
};

class CRkTavoPoint : public CRkTavoShape<TavoPoint> {
    RK_DECLARE_CLASS(CRkTavoPoint)
  public:
    IDispatch* GetDispatch() override;
    long GetRegionShape() override { return kRegionPoint; }
    void Move(long dx, long dy) override;
    TavoContour* CreateROIContour() override;
    void ReadFromROI(const TavoContour* contour) override;
    void Initialize(float x, float y);
    // The point as whole pixels for the library.
    TavoIntegerPoint Rounded();
};

// The point behind an image's MaskOffset: writing it moves the image's mask offset.
class CRkTavoMaskOffsetPoint : public CRkTavoPoint {
    RK_DECLARE_CLASS(CRkTavoMaskOffsetPoint)
  public:
    void SetImage(CRkTavoBuffer* image) { m_image = image; }
    void EndWrite() override;

  private:
    CRkTavoBuffer* m_image = nullptr;  // not counted: the image owns the point
};

class CRkTavoLine : public CRkTavoShape<TavoLine> {
    RK_DECLARE_CLASS(CRkTavoLine)
  public:
    CRkTavoLine();
    ~CRkTavoLine() override;
    IDispatch* GetDispatch() override;
    long GetRegionShape() override { return kRegionLine; }
    void Move(long dx, long dy) override;
    TavoContour* CreateROIContour() override;
    void ReadFromROI(const TavoContour* contour) override;
    void AttachSubObjects() override;
    void DetachSubObjects() override;
    void SetRegion(CRkTavoContourOwner* region) override;
    void ClearRegion() override;
    BOOL MoveVertex(long x, long y, long index) override;
    void Initialize(float x1, float y1, float x2, float y2);
    CRkTavoPoint* Start() const { return m_start; }
    CRkTavoPoint* End() const { return m_end; }

  private:
    CRkTavoPoint* m_start;
    CRkTavoPoint* m_end;
};

// Rectangle and oval: a box of left, top, width and height.
template <class S>
class CRkTavoBox : public CRkTavoShape<S> {
  public:
    void Move(long dx, long dy) override {
        StructDataAccess<S> access(this);
        access->left += static_cast<float>(dx);
        access->top += static_cast<float>(dy);
    }
    void ReadFromROI(const TavoContour* contour) override;
    void Initialize(float left, float top, float width, float height);
};

class CRkTavoRotatedRectangle;

class CRkTavoRectangle : public CRkTavoBox<TavoRectangle> {
    RK_DECLARE_CLASS(CRkTavoRectangle)
  public:
    IDispatch* GetDispatch() override;
    long GetRegionShape() override { return kRegionRect; }
    TavoContour* CreateROIContour() override;
    void ToRotatedRectangle(CRkTavoRotatedRectangle* target);
};

class CRkTavoOval : public CRkTavoBox<TavoOval> {
    RK_DECLARE_CLASS(CRkTavoOval)
  public:
    IDispatch* GetDispatch() override;
    long GetRegionShape() override { return kRegionOval; }
    TavoContour* CreateROIContour() override;
};

// A shape with a centre point as its sub-object (rotated rectangle, annulus).
template <class S>
class CRkTavoCentredShape : public CRkTavoShape<S> {
  public:
    CRkTavoCentredShape();
    ~CRkTavoCentredShape() override;
    void Move(long dx, long dy) override {
        StructDataAccess<S> access(this);
        access->center.x += static_cast<float>(dx);
        access->center.y += static_cast<float>(dy);
    }
    void AttachSubObjects() override { m_center->AttachData(&this->Data().center); }
    void DetachSubObjects() override;
    void SetRegion(CRkTavoContourOwner* region) override;
    void ClearRegion() override;
    CRkTavoPoint* Center() const { return m_center; }

  private:
    CRkTavoPoint* m_center;
};

class CRkTavoRotatedRectangle : public CRkTavoCentredShape<TavoRotatedRectangle> {
    RK_DECLARE_CLASS(CRkTavoRotatedRectangle)
  public:
    IDispatch* GetDispatch() override;
    long GetRegionShape() override { return kRegionRotatedRect; }
    TavoContour* CreateROIContour() override;
    void ReadFromROI(const TavoContour* contour) override;
    void Initialize(float centerX, float centerY, float width, float height, float angle);
    void GetBoundingRectangle(CRkTavoRectangle* target);
};

class CRkTavoAnnulus : public CRkTavoCentredShape<TavoAnnulus> {
    RK_DECLARE_CLASS(CRkTavoAnnulus)
  public:
    IDispatch* GetDispatch() override;
    long GetRegionShape() override { return kRegionAnnulus; }
    TavoContour* CreateROIContour() override;
    void ReadFromROI(const TavoContour* contour) override;
    void Initialize(float centerX, float centerY, float innerRadius, float outerRadius, float startAngle,
                    float endAngle);
};

// An arc is never a region's geometry: it has no library contour and ignores SetRegion.
class CRkTavoArc : public CRkTavoShape<TavoArc> {
    RK_DECLARE_CLASS(CRkTavoArc)
  public:
    CRkTavoArc();
    ~CRkTavoArc() override;
    IDispatch* GetDispatch() override;
    long GetRegionShape() override { return kRegionNone; }
    void Move(long dx, long dy) override;
    TavoContour* CreateROIContour() override { return nullptr; }
    void ReadFromROI(const TavoContour*) override {}
    void AttachSubObjects() override { m_oval->AttachData(&Data().oval); }
    void DetachSubObjects() override;
    void SetRegion(CRkTavoContourOwner*) override {}
    void Initialize(float left, float top, float width, float height, float startAngle, float endAngle);
    CRkTavoOval* Oval() const { return m_oval; }

  private:
    CRkTavoOval* m_oval;
};

// Raises "Value must be non-negative." unless value >= 0 (not a number fails).
void CheckNonNegativeSize(float value);
