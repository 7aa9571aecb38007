// The shapes as clients see them: RkTavoPoint, RkTavoLine, RkTavoRectangle, RkTavoOval,
// RkTavoRotatedRectangle, RkTavoAnnulus and RkTavoArc. A float property reads the record's field and
// writes it in one write access of the model.
#pragma once

#include "framework/automation/face.h"
#include "vision/core/shapes/shapes.h"

// Base of the shape faces. Code that holds some shape face can ask for its class name and copy the
// shape without knowing the record type; typed access to the model is added by COleRkTavoShape
// below.
class COleRkTavoContour : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoContour)
  public:
    // The ProgID that names the face's class in argument errors.
    virtual const char* ProgId() const = 0;
    void CopyTo(IDispatch* destination);
};

// A face over a shape model of class M.
template <class M>
class COleRkTavoShape : public COleRkTavoContour {
  public:
    // The cast is unchecked, so the face must stand on a model of class M. The constructor from
    // RK_SHAPE_FACE creates an M, and FindOrCreateFace passes the runtime class of M along with
    // the model.
    M& Shape() { return *static_cast<M*>(GetObject(TRUE)); }
    // The face of a model of this class, found or made (no control); one reference for the caller.
    static IDispatch* FindOrCreateFace(const CRuntimeClass* faceClass, CRkModelHost* control, CRkObject* model,
                                       CRkObject* extra) {
        return COleDisp::FindOrCreate(control, model, faceClass, RuntimeClassOf<M>(), extra);
    }
};

// Record is the alias that RK_SHAPE_FACE declares, so a class using this macro needs that one too.
// The getter opens no write access, so reading a property does not notify a region.
#define RK_SHAPE_FLOAT(Name, field)                    \
    float Get##Name() { return Shape().Data().field; } \
    void Set##Name(float value) {                      \
        StructDataAccess<Record> access(&Shape());     \
        access->field = value;                         \
    }
// The size check stands before the write access, so a refused value raises while the record is
// untouched and before the region is asked. Width = 0 is accepted, Width = -1 raises.
#define RK_SHAPE_SIZE(Name, field)                     \
    float Get##Name() { return Shape().Data().field; } \
    void Set##Name(float value) {                      \
        CheckNonNegativeSize(value);                   \
        StructDataAccess<Record> access(&Shape());     \
        access->field = value;                         \
    }
// It ends in a public section, so the properties that follow it in a class are public. The default
// constructor gives the face a new model of its own, while FindOrCreate gives a face for a model
// that already exists.
#define RK_SHAPE_FACE(Face, Model, Prog)                                                        \
    RK_DECLARE_CLASS(Face)                                                                      \
  public:                                                                                       \
    using Record = Model::Record;                                                               \
    Face() { SetObject(CreateObject<Model>()); }                                                \
    const char* ProgId() const override { return Prog; }                                        \
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) { \
        return FindOrCreateFace(RuntimeClassOf<Face>(), control, model, extra);                 \
    }

class COleRkTavoPoint : public COleRkTavoShape<CRkTavoPoint> {
    RK_SHAPE_FACE(COleRkTavoPoint, CRkTavoPoint, "RkTavoPoint")
    RK_SHAPE_FLOAT(X, x)
    RK_SHAPE_FLOAT(Y, y)
    void Initialize(float x, float y) { Shape().Initialize(x, y); }
};

class COleRkTavoLine : public COleRkTavoShape<CRkTavoLine> {
    RK_SHAPE_FACE(COleRkTavoLine, CRkTavoLine, "RkTavoLine")
    IDispatch* GetStart() { return COleRkTavoPoint::FindOrCreate(nullptr, Shape().Start(), nullptr); }
    // The face stands on the line's own end point, whose data is part of the line's record:
    // setting X on it moves the line itself, not a copy.
    IDispatch* GetEnd() { return COleRkTavoPoint::FindOrCreate(nullptr, Shape().End(), nullptr); }
    void Initialize(float x1, float y1, float x2, float y2) { Shape().Initialize(x1, y1, x2, y2); }
};

class COleRkTavoRectangle : public COleRkTavoShape<CRkTavoRectangle> {
    RK_SHAPE_FACE(COleRkTavoRectangle, CRkTavoRectangle, "RkTavoRectangle")
    RK_SHAPE_FLOAT(Left, left)
    RK_SHAPE_FLOAT(Top, top)
    RK_SHAPE_SIZE(Width, width)
    RK_SHAPE_SIZE(Height, height)
    void Initialize(float left, float top, float width, float height) { Shape().Initialize(left, top, width, height); }
    IDispatch* MakeRotatedRectangle();
};

class COleRkTavoOval : public COleRkTavoShape<CRkTavoOval> {
    RK_SHAPE_FACE(COleRkTavoOval, CRkTavoOval, "RkTavoOval")
    RK_SHAPE_FLOAT(Left, left)
    RK_SHAPE_FLOAT(Top, top)
    RK_SHAPE_SIZE(Width, width)
    RK_SHAPE_SIZE(Height, height)
    void Initialize(float left, float top, float width, float height) { Shape().Initialize(left, top, width, height); }
};

class COleRkTavoRotatedRectangle : public COleRkTavoShape<CRkTavoRotatedRectangle> {
    RK_SHAPE_FACE(COleRkTavoRotatedRectangle, CRkTavoRotatedRectangle, "RkTavoRotatedRectangle")
    IDispatch* GetCenter() { return COleRkTavoPoint::FindOrCreate(nullptr, Shape().Center(), nullptr); }
    RK_SHAPE_FLOAT(Angle, angle)
    RK_SHAPE_SIZE(Width, width)
    RK_SHAPE_SIZE(Height, height)
    void Initialize(float x, float y, float width, float height, float angle) {
        // x and y are the centre here, not the upper left corner as in the rectangle and the oval.
        Shape().Initialize(x, y, width, height, angle);
    }
    void GetBoundingRectangle(IDispatch* rectangle);
};

class COleRkTavoAnnulus : public COleRkTavoShape<CRkTavoAnnulus> {
    RK_SHAPE_FACE(COleRkTavoAnnulus, CRkTavoAnnulus, "RkTavoAnnulus")
    IDispatch* GetCenter() { return COleRkTavoPoint::FindOrCreate(nullptr, Shape().Center(), nullptr); }
    RK_SHAPE_SIZE(InnerRadius, innerRadius)
    RK_SHAPE_SIZE(OuterRadius, outerRadius)
    RK_SHAPE_FLOAT(StartAngle, startAngle)
    RK_SHAPE_FLOAT(EndAngle, endAngle)
    void Initialize(float x, float y, float inner, float outer, float start, float end) {
        Shape().Initialize(x, y, inner, outer, start, end);
    }
};

// The arc has no size properties of its own; its box is reached through GetOval, whose face writes
// straight into the arc's record.
class COleRkTavoArc : public COleRkTavoShape<CRkTavoArc> {
    RK_SHAPE_FACE(COleRkTavoArc, CRkTavoArc, "RkTavoArc")
    IDispatch* GetOval() { return COleRkTavoOval::FindOrCreate(nullptr, Shape().Oval(), nullptr); }
    RK_SHAPE_FLOAT(StartAngle, startAngle)
    RK_SHAPE_FLOAT(EndAngle, endAngle)
    void Initialize(float left, float top, float width, float height, float start, float end) {
        Shape().Initialize(left, top, width, height, start, end);
    }
};

// The face of a new shape model made by `make` (the creation reference released), for the Create and
// Make methods of the vision control.
template <class Face, class Model, class Init>
IDispatch* MakeShapeFace(Init&& init) {
    // Adopt takes over the creation reference, so the model is released on return and also when
    // init raises. The face must therefore hold its own reference by then. init runs before the
    // face exists, so the client does not get a half-set model.
    CRkRef<Model> model = CRkRef<Model>::Adopt(CreateObject<Model>());
    init(*model);
    return Face::FindOrCreate(nullptr, model.Get(), nullptr);
}
