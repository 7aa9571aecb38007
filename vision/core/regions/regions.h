// Regions of interest: a region is one contour (a shape or none) with a pen colour and the Active,
// Visible and External flags; a regions collection is what vision methods hand to the library as one
// region descriptor (BuildROI), and what it rebuilds from one.
#pragma once

#include "framework/automation/collection.h"
#include "framework/objects/gui_object.h"
#include "vision/core/shapes/polylines.h"

// A library region descriptor, freed when the scope ends.
class ScopedROI {
  public:
    explicit ScopedROI(TavoROI* roi = nullptr) : m_roi(roi) {}
    ~ScopedROI();
    ScopedROI(const ScopedROI&) = delete;
    ScopedROI& operator=(const ScopedROI&) = delete;
    TavoROI* Get() const { return m_roi; }
    TavoROI* Release() { return std::exchange(m_roi, nullptr); }

  private:
    TavoROI* m_roi;
};

// A new contour object of a library contour kind, or null for a kind without a class.
CRkTavoContour* CreateContourOfKind(long kind);
// An OLE colour as the library takes it (0x1000000 unchanged).
uint32_t ToLibraryColor(unsigned long color);

class CRkTavoRegion : public CRkGuiObject, public CRkTavoContourOwner {
    RK_DECLARE_CLASS(CRkTavoRegion)
  public:
    // One colour in the colour list: the pen colour.
    CRkTavoRegion();
    ~CRkTavoRegion() override;

    BOOL CanModify() override { return TRUE; }
    void OnContourChanged(BOOL) override { NotifyChanged(TRUE); }
    BOOL IsExternal() override { return m_external; }

    CRkTavoContour* Contour() const { return m_contour; }
    // Takes over the caller's reference to `contour`, which keeps the region's pen colour.
    void SetContour(CRkTavoContour* contour, BOOL notify);
    void SetContourFromShape(CRkTavoContour* shape);
    // Takes the kind and geometry of a library contour (and frees it).
    void LoadFromROIContour(TavoContour* contour, BOOL notify);
    void CopyTo(CRkTavoRegion* target);
    void GetBoundingRectangle(CRkTavoRectangle* rectangle);
    // The obsolete coordinate interface: a shape value and two arrays of integer coordinates.
    VARIANT GetCoordinates(int axis);
    void SetCoordinates(int axis, const VARIANT* values);
    void SetRegion(long shape, const VARIANT* x, const VARIANT* y, BOOL external);
    void SetShape(long shape);
    unsigned long GetPenColor() const;
    // The contour's pen colour only: colour 0 of the list stays as it is.
    void SetPenColor(unsigned long color) {
        m_contour->SetPenColor(ToLibraryColor(color));
        UpdateDisplayColor();
    }
    // A region that a display window shows passes its colour and visibility on.
    virtual void UpdateDisplayColor() {}
    virtual void SetVisible(BOOL visible) { m_visible = visible; }
    // The colour in the list, then the contour's pen colour.
    virtual void SetRegionColor(long index, unsigned long color);

    BOOL m_active = TRUE;
    BOOL m_visible = TRUE;
    BOOL m_external = TRUE;

  private:
    CRkTavoContour* m_contour;
};

class CRkTavoRegions : public CRkTypedArray<CRkTavoRegion> {
    RK_DECLARE_CLASS(CRkTavoRegions)
  public:
    // The default pen colour is the library's default region colour.
    CRkTavoRegions();
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    // Only the default colour is kept: the shapes of regions are not stored.
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;

    // A new empty region at the end, or null when the collection takes no more (a viewer's at its
    // MaxContours).
    CRkTavoRegion* AddNewRegion();
    // The same without the limit: for a region that the user has drawn already.
    CRkTavoRegion* AppendNewRegion();
    virtual BOOL CanAdd() { return TRUE; }
    // A new region of the collection's item class, for its control; not yet in the collection.
    CRkTavoRegion* CreateRegion();
    // A viewer's collection answers TRUE, and gives the image its viewer shows (null for none).
    virtual BOOL IsViewerRegions() { return FALSE; }
    virtual const TavoImage* ViewerImage() { return nullptr; }
    // Raises when programs may not change the collection now (a viewer's while the user edits it).
    virtual void CheckModifiable() {}
    // A new region descriptor of the active regions, in order. A region the library refuses makes the
    // descriptor one that the library call taking it refuses (`complete` tells, when given); building
    // it raises only when no descriptor can be made at all.
    TavoROI* BuildROI(bool* complete = nullptr);
    void SetFromROI(const TavoROI* roi);
    void UpdateFromROI(const TavoROI* roi);
    void CopyTo(CRkTavoRegions* target);
    // FALSE with the library's error left for the caller.
    BOOL ToMask(TavoImage* mask, const TavoImage* model, long fillValue);
    BOOL FromMask(const TavoImage* image, VARIANT_BOOL* maxPointsExceeded, BOOL externalOnly, long maxPoints);
    void TransformRegions(const TavoCoordinateSystem* reference, const TavoCoordinateSystem* measurement);
    void GetBoundingRectangle(CRkTavoRectangle* rectangle);

    // A viewer's collection also has its window draw new shapes in the colour.
    virtual void SetDefaultRegionColor(unsigned long color) { m_defaultRegionColor = color; }

    unsigned long m_defaultRegionColor;  // OLE colour
};

class CRkTavoRegionsEditor : public CRkArrayEditor {
    RK_DECLARE_CLASS(CRkTavoRegionsEditor)
  public:
    CRkObject* Add(CRkObjectArray* array, long index) override;
    const CRuntimeClass* GetArrayClass() const override { return RuntimeClassOf<CRkTavoRegions>(); }
};

class COleRkTavoRegion : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoRegion)
  public:
    ~COleRkTavoRegion() override;
    CRkTavoRegion& Region() { return *static_cast<CRkTavoRegion*>(GetObject(TRUE)); }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* region, CRkObject* extra);
    // The face of the region's shape, kept by this face; null for a region without a shape.
    IDispatch* ShapeFace();

    long GetShape() { return Region().Contour()->GetRegionShape(); }
    void SetShape(long shape) { Region().SetShape(shape); }
    VARIANT GetXData() { return Region().GetCoordinates(0); }
    void SetXData(const VARIANT* values) { Region().SetCoordinates(0, values); }
    VARIANT GetYData() { return Region().GetCoordinates(1); }
    void SetYData(const VARIANT* values) { Region().SetCoordinates(1, values); }
    void SetRegion(long shape, const VARIANT* x, const VARIANT* y, Optional external);
    int GetExternal() { return Region().m_external; }
    void SetExternal(int external) { Region().m_external = external; }
    long GetPenColor() { return static_cast<long>(Region().GetPenColor()); }
    void SetPenColor(long color) { Region().SetPenColor(static_cast<unsigned long>(color)); }
    int GetVisible() { return Region().m_visible; }
    void SetVisible(int visible) { Region().SetVisible(visible); }
    int GetActive() { return Region().m_active; }
    void SetActive(int active) { Region().m_active = active ? TRUE : FALSE; }
    void Move(long dx, long dy) { Region().Contour()->Move(dx, dy); }
    void GetBoundingRect(long* left, long* top, long* width, long* height);
    void GetBoundingRectangle(IDispatch* rectangle);

  private:
    IDispatch* m_shapeFace = nullptr;
};

// Hands out a region descriptor of a regions collection to other components; the caller frees it
// with the library. Answers a failure as its HRESULT.
struct IRkTavoGetROI : IUnknown {
    STDMETHOD(GetROI)(TavoROI** roi) = 0;
};
const IID& IidOfIRkTavoGetROI();

class COleRkTavoRegions : public COleCollection {
    RK_DECLARE_CLASS(COleRkTavoRegions)
  public:
    COleRkTavoRegions();
    // The face of a collection that another object owns, found or made.
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObjectArray* regions, CRkObject* extra);
    // A new collection with the regions editor, owned by nobody.
    static CRkTavoRegions* NewRegions();
    CRkTavoRegions& Regions() { return *static_cast<CRkTavoRegions*>(GetObject(TRUE)); }
    long GetDefaultRegionColor() { return static_cast<long>(Regions().m_defaultRegionColor); }
    void SetDefaultRegionColor(long color) { Regions().SetDefaultRegionColor(static_cast<unsigned long>(color)); }
    IDispatch* Add();
    IDispatch* AddShape(IDispatch* shape, const CRuntimeClass* faceClass, const char* progId);
    IDispatch* AddRegion(IDispatch* region);
    void CopyTo(IDispatch* destination);
    void TransformRegions(long x1, long y1, float angle1, long x2, long y2, float angle2);
    void GetBoundingRectangle(IDispatch* rectangle);
    void ViewerOnly();  // the obsolete viewer operations on a collection without a viewer

  protected:
    void* GetInterface(REFIID iid) override;

  private:
    struct XGetROI : CNestedInterface<IRkTavoGetROI> {
        using CNestedInterface::CNestedInterface;
        STDMETHODIMP GetROI(TavoROI** roi) override;
    };
    XGetROI m_xGetROI{this};
};

// The model behind a regions argument (raises the wrong-object errors).
CRkTavoRegions& RegionsArgument(IDispatch* regions);
