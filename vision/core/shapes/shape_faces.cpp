/*
 * Exposes the single shapes to automation: point, line, rectangle, oval, rotated rectangle,
 * annulus and arc. Each table maps names and dispatch ids to methods of a face, and the face
 * passes the work to the shape model behind it. The vision control also gets two kinds of factory
 * for them: Create methods that take no values and Make methods that set all values in one call.
 * Arguments that are themselves shapes arrive as IDispatch pointers and are resolved to a face of
 * the expected class before their model is used.
 */
#include "vision/core/shapes/shape_faces.h"

#include "vision/core/control/method_frame.h"

using automation::Method;
using automation::Property;
using automation::ReadOnly;
using automation::ReadOnlyRefusingPut;

// The common face is abstract; only the seven concrete shapes can be created.
RK_IMPLEMENT_ABSTRACT(COleRkTavoContour, COleDisp, "COleRkTavoContour")
RK_IMPLEMENT_MODEL(COleRkTavoPoint, COleRkTavoContour, "COleRkTavoPoint")
RK_IMPLEMENT_MODEL(COleRkTavoLine, COleRkTavoContour, "COleRkTavoLine")
RK_IMPLEMENT_MODEL(COleRkTavoRectangle, COleRkTavoContour, "COleRkTavoRectangle")
RK_IMPLEMENT_MODEL(COleRkTavoOval, COleRkTavoContour, "COleRkTavoOval")
RK_IMPLEMENT_MODEL(COleRkTavoRotatedRectangle, COleRkTavoContour, "COleRkTavoRotatedRectangle")
RK_IMPLEMENT_MODEL(COleRkTavoAnnulus, COleRkTavoContour, "COleRkTavoAnnulus")
RK_IMPLEMENT_MODEL(COleRkTavoArc, COleRkTavoContour, "COleRkTavoArc")

void COleRkTavoContour::CopyTo(IDispatch* destination) {
    // Fetches the own model first, then resolves the argument, so nothing is written until both
    // ends are known.
    auto* source = static_cast<CRkTavoContour*>(GetObject(TRUE));
    // Passing this face's own runtime class limits the copy to shapes of the same kind, which the
    // model's CopyTo relies on when it casts its target. ProgId supplies the type name of the
    // expected argument.
    COleDisp* target = ShapeFromDispatchArg(destination, GetRuntimeClass(), ProgId());
    source->CopyTo(static_cast<CRkTavoContour*>(target->GetObject(TRUE)));
}

// Returns a new, separate shape; later changes to this rectangle do not reach it.
IDispatch* COleRkTavoRectangle::MakeRotatedRectangle() {
    CRkTavoRectangle& rectangle = Shape();
    // The lambda holds the source by reference and fills the new model before the face is handed
    // out.
    return MakeShapeFace<COleRkTavoRotatedRectangle, CRkTavoRotatedRectangle>(
        [&](CRkTavoRotatedRectangle& rotated) { rectangle.ToRotatedRectangle(&rotated); });
}

// Writes into a rectangle that the caller supplies, where MakeRotatedRectangle creates its result.
// The previous values of that rectangle are replaced.
void COleRkTavoRotatedRectangle::GetBoundingRectangle(IDispatch* rectangle) {
    CRkTavoRotatedRectangle& rotated = Shape();
    // The class is named explicitly here because the target is a plain rectangle, not the class of
    // this face as in CopyTo.
    COleDisp* target = ShapeFromDispatchArg(rectangle, RuntimeClassOf<COleRkTavoRectangle>(), "RkTavoRectangle");
    rotated.GetBoundingRectangle(static_cast<CRkTavoRectangle*>(target->GetObject(TRUE)));
}

namespace {
using automation::Guid;

// Gives every shape the same CopyTo id, 256, so only the parameter text and the help differ
// between the tables. The parameter text carries the type name because the C++ parameter is just
// an IDispatch pointer.
template <class Face>
automation::Member CopyToMember(const char* params, const char* help) {
    return Method(256, "CopyTo", &Face::CopyTo, params, help);
}
}  // namespace

// The ids and GUIDs are what compiled clients bind to, so an existing number must keep its member.
// The id of Initialize differs from shape to shape: it is 3 here and for the line, 4 for the arc,
// 5 for the rectangle, oval and rotated rectangle, and 6 for the annulus.
const automation::AutomationClass kPointClass = automation::Creatable<COleRkTavoPoint>(
    "RkTavoPoint",
    {.clsid = Guid(0x88E8B3FE, 0xB7A4, 0x4F12, 0xA8A21E830584771Aull),
     .iid = Guid(0xCD371473, 0xDA66, 0x4668, 0x8D2AFFCE2B8F9E81ull),
     .help = "Contains properties that specify a point."},
    {
        Property(1, "X", &COleRkTavoPoint::GetX, &COleRkTavoPoint::SetX, "", "X-coordinate of the point."),
        Property(2, "Y", &COleRkTavoPoint::GetY, &COleRkTavoPoint::SetY, "", "Y-coordinate of the point."),
        Method(3, "Initialize", &COleRkTavoPoint::Initialize, "X, Y",
               "Sets all the properties of the point with one method call."),
        CopyToMember<COleRkTavoPoint>("DestPoint As RkTavoPoint",
                                      "Copies the source point into the destination point."),
    });

// Start and End are objects and have no setter, so an end point cannot be replaced by assigning
// another point. Returns names their type, which the IDispatch result alone does not tell.
const automation::AutomationClass kLineClass = automation::Creatable<COleRkTavoLine>(
    "RkTavoLine",
    {.clsid = Guid(0xE8C989B8, 0x10E3, 0x43FA, 0x9AD882811C6E8A23ull),
     .iid = Guid(0xC827B0B2, 0x3994, 0x4A24, 0x83DCCEB847A3FB8Cull),
     .help = "Contains properties that specify a line."},
    {
        ReadOnly(1, "Start", &COleRkTavoLine::GetStart, "", "Starting point of the line segment.")
            .Returns("RkTavoPoint"),
        ReadOnly(2, "End", &COleRkTavoLine::GetEnd, "", "Ending point of the line segment.").Returns("RkTavoPoint"),
        Method(3, "Initialize", &COleRkTavoLine::Initialize, "X1, Y1, X2, Y2",
               "Sets all the properties of the line with one method call."),
        CopyToMember<COleRkTavoLine>(
            "DestLine As RkTavoLine",
            "Copies all of the properties from the source line segment into the destination line segment."),
    });

// The position and size are four separate writable values, and Initialize takes them in the order
// of their ids: Left, Top, Width, Height. MakeRotatedRectangle is the only member here that yields
// another shape, so it needs a Returns entry.
const automation::AutomationClass kRectangleClass = automation::Creatable<COleRkTavoRectangle>(
    "RkTavoRectangle",
    {.clsid = Guid(0xC900211D, 0xB1FD, 0x4D0C, 0x8CA05B59CA8A038Cull),
     .iid = Guid(0xAAAB6E72, 0x3626, 0x4068, 0x9CCB016C5AF26CCBull),
     .help = "Contains properties that specify a rectangle."},
    {
        Property(1, "Left", &COleRkTavoRectangle::GetLeft, &COleRkTavoRectangle::SetLeft, "",
                 "Left coordinate of the rectangle."),
        Property(2, "Top", &COleRkTavoRectangle::GetTop, &COleRkTavoRectangle::SetTop, "",
                 "Top coordinate of the rectangle."),
        Property(3, "Width", &COleRkTavoRectangle::GetWidth, &COleRkTavoRectangle::SetWidth, "",
                 "Width of the rectangle."),
        Property(4, "Height", &COleRkTavoRectangle::GetHeight, &COleRkTavoRectangle::SetHeight, "",
                 "Height of the rectangle."),
        Method(5, "Initialize", &COleRkTavoRectangle::Initialize, "Left, Top, Width, Height",
               "Sets all the properties of the rectangle with one method call."),
        Method(6, "MakeRotatedRectangle", &COleRkTavoRectangle::MakeRotatedRectangle, "",
               "Copies a rectangle into a rotated rectangle with an angle of 0.")
            .Returns("RkTavoRotatedRectangle"),
        CopyToMember<COleRkTavoRectangle>(
            "DestRectangle As RkTavoRectangle",
            "Copies all of the properties from the source rectangle into the destination rectangle."),
    });

// Uses the same ids 1 to 5 and the same argument order as the rectangle, as an oval is given by
// the box around it. Width and Height are therefore full axis lengths, not radii: a circle of
// radius 10 has both set to 20.
const automation::AutomationClass kOvalClass = automation::Creatable<COleRkTavoOval>(
    "RkTavoOval",
    {.clsid = Guid(0xF6AAB01E, 0x57A8, 0x4A82, 0x92BDE2E0D46E3435ull),
     .iid = Guid(0x998517A4, 0x46D7, 0x4495, 0x8F2A44D61133A88Bull),
     .help = "Oval specification properties."},
    {
        Property(1, "Left", &COleRkTavoOval::GetLeft, &COleRkTavoOval::SetLeft, "",
                 "Leftmost x-coordinate of the oval."),
        Property(2, "Top", &COleRkTavoOval::GetTop, &COleRkTavoOval::SetTop, "", "Topmost y-coordinate of the oval."),
        Property(3, "Width", &COleRkTavoOval::GetWidth, &COleRkTavoOval::SetWidth, "",
                 "Length of the horizontal axis of the oval."),
        Property(4, "Height", &COleRkTavoOval::GetHeight, &COleRkTavoOval::SetHeight, "",
                 "Length of the vertical axis of the oval."),
        Method(5, "Initialize", &COleRkTavoOval::Initialize, "Left, Top, Width, Height",
               "Sets all the properties of the oval with one method call."),
        CopyToMember<COleRkTavoOval>("DestOval As RkTavoOval",
                                     "Copies all of the properties from the source oval into the destination oval."),
    });

// The order of the ids and the order of the arguments differ here: Angle has id 2, ahead of Width
// and Height, but is the last argument of Initialize. Position is given by the centre, not by the
// left and top edges as for the plain rectangle.
const automation::AutomationClass kRotatedRectangleClass = automation::Creatable<COleRkTavoRotatedRectangle>(
    "RkTavoRotatedRectangle",
    {.clsid = Guid(0xE14AEF24, 0x7B32, 0x4A00, 0x928F7C5BCED63DE9ull),
     .iid = Guid(0xEA0CEC17, 0x6C85, 0x4213, 0x9944B996ECE6836Cull),
     .help = "Rectangle properties."},
    {
        ReadOnly(1, "Center", &COleRkTavoRotatedRectangle::GetCenter, "", "Center point of the rectangle.")
            .Returns("RkTavoPoint"),
        Property(2, "Angle", &COleRkTavoRotatedRectangle::GetAngle, &COleRkTavoRotatedRectangle::SetAngle, "",
                 "Rotation angle, in degrees, of the rectangle."),
        Property(3, "Width", &COleRkTavoRotatedRectangle::GetWidth, &COleRkTavoRotatedRectangle::SetWidth, "",
                 "Length of the rectangle axis that is horizontal when Angle = 0."),
        Property(4, "Height", &COleRkTavoRotatedRectangle::GetHeight, &COleRkTavoRotatedRectangle::SetHeight, "",
                 "Length of the rectangle axis that is vertical when Angle = 0."),
        Method(5, "Initialize", &COleRkTavoRotatedRectangle::Initialize, "CenterX, CenterY, Width, Height, Angle",
               "Sets all the properties of the rectangle with one method call."),
        Method(6, "GetBoundingRectangle", &COleRkTavoRotatedRectangle::GetBoundingRectangle,
               "BoundingRectangle As RkTavoRectangle", "Gets the bounding rectangle of the rotated rectangle."),
        CopyToMember<COleRkTavoRotatedRectangle>(
            "DestRotatedRectangle As RkTavoRotatedRectangle",
            "Copies all of the properties from the source rotated rectangle into the destination rotated rectangle."),
    });

// Center is a read-only object, while the radii and angles are plain writable values. Initialize
// takes the centre as two numbers, so it has six arguments for five properties.
const automation::AutomationClass kAnnulusClass = automation::Creatable<COleRkTavoAnnulus>(
    "RkTavoAnnulus",
    {.clsid = Guid(0x1C03D1AB, 0xA83C, 0x4FB8, 0xB5ADFA2E605EF37Eull),
     .iid = Guid(0x182AA3F7, 0x009F, 0x4F36, 0x8E8147A9403ABD9Eull),
     .help = "Contains properties which specify an annulus."},
    {
        ReadOnly(1, "Center", &COleRkTavoAnnulus::GetCenter, "", "Center point of the annulus.").Returns("RkTavoPoint"),
        Property(2, "InnerRadius", &COleRkTavoAnnulus::GetInnerRadius, &COleRkTavoAnnulus::SetInnerRadius, "",
                 "Internal radius of the annulus."),
        Property(3, "OuterRadius", &COleRkTavoAnnulus::GetOuterRadius, &COleRkTavoAnnulus::SetOuterRadius, "",
                 "External radius of the annulus."),
        Property(4, "StartAngle", &COleRkTavoAnnulus::GetStartAngle, &COleRkTavoAnnulus::SetStartAngle, "",
                 "Start angle, in degrees, of the annulus."),
        Property(5, "EndAngle", &COleRkTavoAnnulus::GetEndAngle, &COleRkTavoAnnulus::SetEndAngle, "",
                 "End angle, in degrees, of the annulus,"),
        Method(6, "Initialize", &COleRkTavoAnnulus::Initialize,
               "CenterX, CenterY, InnerRadius, OuterRadius, StartAngle, EndAngle",
               "Sets all the properties of the annulus with one method call."),
        CopyToMember<COleRkTavoAnnulus>(
            "DestAnnulus As RkTavoAnnulus",
            "Copies all of the properties from the source annulus into the destination annulus."),
    });

// An arc is given by its oval and two angles. Initialize takes the oval as left, top, width and
// height, so four of its six arguments describe property 1. Oval is registered with
// ReadOnlyRefusingPut, unlike the ReadOnly object properties of the other shapes, so the two
// helpers should not be swapped when the tables are edited.
const automation::AutomationClass kArcClass = automation::Creatable<COleRkTavoArc>(
    "RkTavoArc",
    {.clsid = Guid(0x76BE52CF, 0x1314, 0x4524, 0x84805E6F6F904E52ull),
     .iid = Guid(0x10BF4478, 0xFF65, 0x428B, 0x864A828059E208DCull),
     .help = "Contains properties that specify an arc."},
    {
        ReadOnlyRefusingPut(1, "Oval", &COleRkTavoArc::GetOval, "", "Oval on which this arc lies.")
            .Returns("RkTavoOval"),
        Property(2, "StartAngle", &COleRkTavoArc::GetStartAngle, &COleRkTavoArc::SetStartAngle, "",
                 "Start angle, in degrees, of the arc."),
        Property(3, "EndAngle", &COleRkTavoArc::GetEndAngle, &COleRkTavoArc::SetEndAngle, "",
                 "End angle, in degrees, of the arc."),
        Method(4, "Initialize", &COleRkTavoArc::Initialize,
               "OvalLeft, OvalTop, OvalWidth, OvalHeight, StartAngle, EndAngle",
               "Sets all of the properties of the arc with one method call."),
        CopyToMember<COleRkTavoArc>("DestArc As RkTavoArc",
                                    "Copies all of the properties from the source arc into the destination arc."),
    });

// ---- The vision control's shape methods ----

#include "vision/core/control/create_method.h"

namespace {

// This and the following Make functions share one pattern: MakeShapeFace gets the face and model
// types, and the lambda sets the values on the new model. The lambda captures the parameters by
// reference, so it may only run during the call and must not be stored. The control parameter is
// unnamed because the new shape does not use it.
IDispatch* MakePoint(CTavoVisionCtrl&, float x, float y) {
    return MakeShapeFace<COleRkTavoPoint, CRkTavoPoint>([&](CRkTavoPoint& p) { p.Initialize(x, y); });
}
// Takes the two end points as four numbers, start before end, so swapping the pairs reverses the
// line.
IDispatch* MakeLine(CTavoVisionCtrl&, float x1, float y1, float x2, float y2) {
    return MakeShapeFace<COleRkTavoLine, CRkTavoLine>([&](CRkTavoLine& l) { l.Initialize(x1, y1, x2, y2); });
}
// The third and fourth values are a size, not the opposite corner: (10, 20, 100, 40) is 100 wide
// and 40 high.
IDispatch* MakeRectangle(CTavoVisionCtrl&, float left, float top, float width, float height) {
    return MakeShapeFace<COleRkTavoRectangle, CRkTavoRectangle>(
        [&](CRkTavoRectangle& r) { r.Initialize(left, top, width, height); });
}
// Has the same signature as MakeRectangle; only the template types decide which shape comes out.
IDispatch* MakeOval(CTavoVisionCtrl&, float left, float top, float width, float height) {
    return MakeShapeFace<COleRkTavoOval, CRkTavoOval>([&](CRkTavoOval& o) { o.Initialize(left, top, width, height); });
}
// x and y are the centre, and the angle comes last, in the same order as the model's Initialize.
IDispatch* MakeRotatedRectangle(CTavoVisionCtrl&, float x, float y, float width, float height, float angle) {
    return MakeShapeFace<COleRkTavoRotatedRectangle, CRkTavoRotatedRectangle>(
        [&](CRkTavoRotatedRectangle& r) { r.Initialize(x, y, width, height, angle); });
}
// The inner radius comes before the outer one. All parameters are floats, so the compiler would
// not notice two of them in the wrong order.
IDispatch* MakeAnnulus(CTavoVisionCtrl&, float x, float y, float inner, float outer, float start, float end) {
    return MakeShapeFace<COleRkTavoAnnulus, CRkTavoAnnulus>(
        [&](CRkTavoAnnulus& a) { a.Initialize(x, y, inner, outer, start, end); });
}
// Takes six floats like MakeAnnulus, but the first four are the box of the oval and not a centre
// with two radii.
IDispatch* MakeArc(CTavoVisionCtrl&, float left, float top, float width, float height, float start, float end) {
    return MakeShapeFace<COleRkTavoArc, CRkTavoArc>(
        [&](CRkTavoArc& a) { a.Initialize(left, top, width, height, start, end); });
}

// Adds the factories to the vision control's own class. Ids must be unique over everything
// contributed to that name: 186 to 189 belong to the polylines, and 199, 200, 278 and 286 to the
// shape collections, which explains the gaps in this list. The Make functions return a bare
// IDispatch, so each entry states its class through Returns.
const automation::MemberContribution kShapeMethods(
    kVisionControlName,
    {
        Method(180, "CreateRkTavoAnnulus", &CreateObjectMethod<COleRkTavoAnnulus>, "",
               "Creates an RkTavoAnnulus object.")
            .Returns("RkTavoAnnulus"),
        Method(181, "CreateRkTavoPoint", &CreateObjectMethod<COleRkTavoPoint>, "", "Creates an RkTavoPoint object.")
            .Returns("RkTavoPoint"),
        Method(182, "CreateRkTavoLine", &CreateObjectMethod<COleRkTavoLine>, "", "Creates an RkTavoLine object.")
            .Returns("RkTavoLine"),
        Method(183, "CreateRkTavoRectangle", &CreateObjectMethod<COleRkTavoRectangle>, "",
               "Creates an RkTavoRectangle object.")
            .Returns("RkTavoRectangle"),
        Method(184, "CreateRkTavoOval", &CreateObjectMethod<COleRkTavoOval>, "", "Creates an RkTavoOval object.")
            .Returns("RkTavoOval"),
        Method(185, "CreateRkTavoRotatedRectangle", &CreateObjectMethod<COleRkTavoRotatedRectangle>, "",
               "Creates an RkTavoRotatedRectangle object.")
            .Returns("RkTavoRotatedRectangle"),
        Method(198, "CreateRkTavoArc", &CreateObjectMethod<COleRkTavoArc>, "", "Creates an RkTavoArc object.")
            .Returns("RkTavoArc"),
        Method(272, "MakeAnnulus", &MakeAnnulus, "CenterX, CenterY, InnerRadius, OuterRadius, StartAngle, EndAngle",
               "Creates an annulus from its values.")
            .Returns("RkTavoAnnulus"),
        Method(273, "MakePoint", &MakePoint, "X, Y", "Creates a point from its coordinates.").Returns("RkTavoPoint"),
        Method(274, "MakeLine", &MakeLine, "X1, Y1, X2, Y2", "Creates a line from its end points.")
            .Returns("RkTavoLine"),
        Method(275, "MakeRectangle", &MakeRectangle, "Left, Top, Width, Height", "Creates a rectangle from its values.")
            .Returns("RkTavoRectangle"),
        Method(276, "MakeOval", &MakeOval, "Left, Top, Width, Height", "Creates an oval from its values.")
            .Returns("RkTavoOval"),
        Method(277, "MakeRotatedRectangle", &MakeRotatedRectangle, "CenterX, CenterY, Width, Height, Angle",
               "Creates a rotated rectangle from its values.")
            .Returns("RkTavoRotatedRectangle"),
        Method(279, "MakeArc", &MakeArc, "OvalLeft, OvalTop, OvalWidth, OvalHeight, StartAngle, EndAngle",
               "Creates an arc from its values.")
            .Returns("RkTavoArc"),
    });

}  // namespace
