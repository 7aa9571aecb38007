// The shape collections RkTavoPoints, RkTavoLines and RkTavoArcs: library arrays of shape records,
// each item a shape that views its record.
#pragma once

#include "vision/core/records/record_array.h"
#include "vision/core/records/record_collection_face.h"
#include "vision/core/shapes/shape_faces.h"

class CRkTavoPoints : public CRkTavoObjects<CRkTavoPoint> {
    RK_DECLARE_CLASS(CRkTavoPoints)
  public:
    // As many points as the shorter array has elements, point i = (x[i], y[i]).
    void SetFromCoordinateArrays(const VARIANT* x, const VARIANT* y);
    // `array` holds the points as whole pixels (two int32 each, rounded half away from zero and
    // saturated); a collection without points leaves it as it is.
    void CopyToIntegerPoints(TavoHandle* array) const;
    // The region of the polyline whose vertices these are: asked before every change of the
    // collection (-30225 when it refuses) and told after it; every point, also one added later, is
    // bound to it as well. Null for a free-standing collection.
    void SetRegion(CRkTavoContourOwner* region);
    void BeginWrite() override;
    void EndWrite() override;

  private:
    void BindItems();
    CRkTavoContourOwner* m_region = nullptr;  // not counted
};
class CRkTavoLines : public CRkTavoObjects<CRkTavoLine> {
    RK_DECLARE_CLASS(CRkTavoLines)
};
class CRkTavoArcs : public CRkTavoObjects<CRkTavoArc> {
    RK_DECLARE_CLASS(CRkTavoArcs)
};

class COleRkTavoShapes : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoShapes)
  public:
    virtual const char* ProgId() const = 0;
    void CopyTo(IDispatch* destination);
};

#define RK_SHAPES_FACE(Face, Model, ItemFace, Prog)                                                          \
    RK_DECLARE_CLASS(Face)                                                                                   \
  public:                                                                                                    \
    Face();                                                                                                  \
    const char* ProgId() const override { return Prog; }                                                     \
    Model& Shapes() { return *static_cast<Model*>(GetObject(TRUE)); }                                        \
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObjectArray* array, CRkObject* extra) {         \
        return COleCollection::FindOrCreate(control, array, RuntimeClassOf<Face>(), RuntimeClassOf<Model>(), \
                                            &ItemFace::FindOrCreate, extra);                                 \
    }

class COleRkTavoPoints : public COleRkTavoShapes {
    RK_SHAPES_FACE(COleRkTavoPoints, CRkTavoPoints, COleRkTavoPoint, "RkTavoPoints")
    void Initialize(const VARIANT* x, const VARIANT* y) { Shapes().SetFromCoordinateArrays(x, y); }
    void GetCoords(VARIANT* x, VARIANT* y);
};
class COleRkTavoLines : public COleRkTavoShapes {
    RK_SHAPES_FACE(COleRkTavoLines, CRkTavoLines, COleRkTavoLine, "RkTavoLines")
};
class COleRkTavoArcs : public COleRkTavoShapes {
    RK_SHAPES_FACE(COleRkTavoArcs, CRkTavoArcs, COleRkTavoArc, "RkTavoArcs")
};
