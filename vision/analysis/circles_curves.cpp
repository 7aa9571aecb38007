// Circles and curves with their reports.
#include <cstddef>

#include "vision/analysis/curve_report.h"
#include "vision/analysis/record_faces.h"
#include "vision/core/control/create_method.h"
#include "vision/core/shapes/shape_collections.h"
#include "vision/core/shapes/shape_faces.h"
#include "vision/core/shapes/shapes.h"

using automation::Method;
using automation::Property;
using automation::ReadOnly;

// ---- Circles ----

class CRkTavoCirclesReportItem : public CRkTavoRecordItem<Priv_CircleReport> {
    RK_DECLARE_CLASS(CRkTavoCirclesReportItem)
  public:
    // The point object is bound to the center field by its offset within the record, so it works
    // on that part of the circle's data. The pointer is set once here and Center() hands out the
    // same object each time.
    CRkTavoCirclesReportItem() : m_center(AddSubObject<CRkTavoPoint>(offsetof(Priv_CircleReport, center))) {}
    CRkTavoPoint* Center() const { return m_center; }

  private:
    CRkTavoPoint* m_center;
};
// The item type given here is what lets the face cast the result of ItemAtIndex without a check.
class CRkTavoCirclesReport : public CRkTavoObjects<CRkTavoCirclesReportItem, CRkTavoVisionObjectArray> {
    RK_DECLARE_CLASS(CRkTavoCirclesReport)
};
class COleRkTavoCirclesReportItem : public COleRkTavoItemFace<COleRkTavoCirclesReportItem, CRkTavoCirclesReportItem> {
    RK_DECLARE_CLASS(COleRkTavoCirclesReportItem)
};
// The face ties three types together: itself, the report it shows, and the face class for the
// report's items. All three must belong to the same kind of report.
class COleRkTavoCirclesReport
    : public COleRkTavoReportFace<COleRkTavoCirclesReport, CRkTavoCirclesReport, COleRkTavoCirclesReportItem> {
    RK_DECLARE_CLASS(COleRkTavoCirclesReport)
  public:
    // Y picks the coordinate at compile time, which gives two plain functions with the signature
    // that an indexed property needs: Center<false> for XCenter and Center<true> for YCenter. The
    // Indexed template used for Area and Radius reads a field of the record itself, while the
    // coordinates lie one object deeper.
    template <bool Y>
    static long Center(COleRkTavoCirclesReport& face, long index) {
        const TavoPoint& p = static_cast<CRkTavoCirclesReportItem*>(ItemAtIndex(face, index))->Center()->Data();
        return static_cast<long>(Y ? p.y : p.x);
    }
};

// Each class that uses RK_DECLARE_CLASS needs its one matching line here. The second argument
// names the parent for the runtime class information, a plain class even where the C++ base is a
// template. The curve classes are declared in curve_report.h.
RK_IMPLEMENT_MODEL(CRkTavoCirclesReportItem, CRkObject, "CRkTavoCirclesReportItem")
RK_IMPLEMENT_MODEL(CRkTavoCirclesReport, CRkTavoRecordArray, "CRkTavoCirclesReport")
RK_IMPLEMENT_MODEL(COleRkTavoCirclesReportItem, COleDisp, "COleRkTavoCirclesReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoCirclesReport, COleRkTavoObjects, "COleRkTavoCirclesReport")
RK_IMPLEMENT_MODEL(CRkTavoCurveReportItem, CRkObject, "CRkTavoCurveReportItem")
RK_IMPLEMENT_MODEL(CRkTavoCurveReport, CRkTavoRecordArray, "CRkTavoCurveReport")
RK_IMPLEMENT_MODEL(COleRkTavoCurveReportItem, COleDisp, "COleRkTavoCurveReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoCurveReport, COleRkTavoObjects, "COleRkTavoCurveReport")

namespace {

// Common body of Circles and FindCircles, which differ in mode alone. The arguments are resolved
// before the library is called, so a bad image or report argument ends the call before the search.
long CirclesOperation(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, IDispatch* circlesReport,
                      Optional minRadius, Optional maxRadius, long mode) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // Radii are read as whole numbers and widened to float for the library. With both left out the
    // search runs from 1.0 to 10.0 pixels; with MinRadius 5 alone it runs from 5.0 to 10.0.
    const long least = minRadius.GetLong(1), most = maxRadius.GetLong(10);
    auto& report = FaceArgument<COleRkTavoCirclesReport>(circlesReport, "RkTavoCirclesReport").Report();
    // WithArray supplies the array handle that the library fills for the report. The lambda
    // captures by reference, so the images and radii must stay in scope until WithArray returns;
    // its status then goes to HandleError.
    return vision.HandleError(WithArray(&report, [&](TavoHandle* array) {
        return tavoPrivFindCircles(to, from, static_cast<float>(least), static_cast<float>(most), array, mode);
    }));
}

// Mode 1; apart from that the same as FindCircles, with the same defaults and the same report.
long Circles(CTavoVisionCtrl& vision, IDispatch* s, IDispatch* d, IDispatch* r, Optional minRadius,
             Optional maxRadius) {
    return CirclesOperation(vision, s, d, r, minRadius, maxRadius, 1);
}
// Mode 0. It is a member with its own ID beside Circles, so a change in CirclesOperation reaches
// both.
long FindCircles(CTavoVisionCtrl& vision, IDispatch* s, IDispatch* d, IDispatch* r, Optional minRadius,
                 Optional maxRadius) {
    return CirclesOperation(vision, s, d, r, minRadius, maxRadius, 0);
}

// Fills the report with the curves of an image, searched within the optional regions. There is no
// destination image.
long ExtractCurves(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* options, IDispatch* curveReport,
                   Optional regions) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    // A named local, since the library reads roi.roi during the call and the object behind it has
    // to last that long.
    CallRegions roi(regions);
    auto& report = FaceArgument<COleRkTavoCurveReport>(curveReport, "RkTavoCurveReport").Report();
    return vision.HandleError(WithArray(&report, [&](TavoHandle* array) {
        // The options are resolved inside the lambda, after the report, so when both arguments are
        // wrong the report is the one complained about. The library gets the address of the record
        // and no defaults are added here: an options object is required.
        const Priv_CurveOptions& record =
            FaceArgument<COleRkTavoCurveOptions>(options, "RkTavoCurveOptions").Options().Data();
        return tavoPrivExtractCurves(image, &record, roi.roi, array);
    }));
}

using CI = COleRkTavoCirclesReportItem;
using CR = COleRkTavoCirclesReport;
using VI = COleRkTavoCurveReportItem;
using VP = Priv_CurveReportItem;

// Gives the Points property the automation face for the points object that the item already holds.
// It is a function of its own because the item reaches its points through Points() and the face
// comes from FindOrCreate.
IDispatch* CurvePoints(VI& face) { return COleRkTavoPoints::FindOrCreate(nullptr, face.Item().Points(), nullptr); }

}  // namespace

// Described without a clsid, so write_typelib makes no coclass for it; clients get items through
// the report. The getters and setters are templates on a record field, so a new scalar property
// needs an entry here and no code. Center has no setter, but the point it returns is an object in
// its own right.
const automation::AutomationClass kCirclesReportItemClass = automation::Interface<CI>(
    "RkTavoCirclesReportItem",
    {.iid = GuidOf("{95DD753E-54B4-43C2-27A9-3AA201B53AA2}"), .help = "Contains information about a detected circle."},
    {
        Property(1, "CoreArea", &Field<CI>::Long<&Priv_CircleReport::coreArea>,
                 &Field<CI>::SetLong<&Priv_CircleReport::coreArea>, "",
                 "Surface area, in pixels, of the nucleus of the circle as defined by the Danielsson distance map. "),
        Property(2, "Radius", &Field<CI>::Long<&Priv_CircleReport::radius>,
                 &Field<CI>::SetLong<&Priv_CircleReport::radius>, "", "Radius of the circle, in pixels."),
        ReadOnly(3, "Center", &SubObject<CI, COleRkTavoPoint, &CRkTavoCirclesReportItem::Center>, "",
                 "Center point of the circle.")
            .Returns("RkTavoPoint"),
    });

// DISPID_VALUE makes Item the default member, so a client can write report(1) for report.Item(1).
// The numbers are the dispids that built clients call by: keep them when members are added or
// reordered. The final argument names the collection class whose description this one extends.
const automation::AutomationClass kCirclesReportClass = automation::Creatable<CR>(
    "RkTavoCirclesReport",
    {.clsid = GuidOf("{8499DCE0-40C0-11D1-B5F6-00A024D63828}"),
     .iid = GuidOf("{8499DCE1-40C0-11D1-B5F6-00A024D63828}"),
     .help = "A circles report."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoCirclesReportItem"),
        ReadOnly(1, "_Count", &CR::GetCount, "", "Obsolete. The number of circles.").Hidden(),
        ReadOnly(2, "Area", &Indexed<CR, CRkTavoCirclesReportItem>::Long<&Priv_CircleReport::coreArea>, "Index",
                 "<strong>Obsolete</strong>&#8212;Use RkTavoCirclesReportItem.CoreArea.htm instead.Area of the circle, "
                 "in pixels."),
        ReadOnly(3, "Radius", &Indexed<CR, CRkTavoCirclesReportItem>::Long<&Priv_CircleReport::radius>, "Index",
                 "<strong>Obsolete</strong>&#8212;Use    instead.Radius of the circle, in pixels."),
        ReadOnly(4, "XCenter", &CR::Center<false>, "Index",
                 "<strong>Obsolete</strong>&#8212;Use    instead.X-coordinate of the center of the circle."),
        ReadOnly(5, "YCenter", &CR::Center<true>, "Index",
                 "<strong>Obsolete</strong>&#8212;Use    instead.Y-coordinate of the center of the circle."),
    },
    &kTavoObjectsClass);

// Points is read-only and comes from an object; the other properties each read and write one field
// of the curve's record. The field named in the getter and in the setter must be the same, as
// nothing else links the two.
const automation::AutomationClass kCurveReportItemClass = automation::Interface<VI>(
    "RkTavoCurveReportItem",
    {.iid = GuidOf("{C7A9C84F-0605-4631-B8B4-6005E76447D3}"), .help = "Contains information about a Curve."},
    {
        ReadOnly(1, "Points", &CurvePoints, "", "The location of every point detected on the curve.")
            .Returns("RkTavoPoints"),
        Property(2, "Closed", &Field<VI>::Bool<&VP::closed>, &Field<VI>::SetBool<&VP::closed>, "",
                 "If the distance between the endpoints of the curve is less than or equal to MaxEndpointGap, this "
                 "property is True. Otherwise, this property is False."),
        Property(3, "CurveLength", &Field<VI>::Double<&VP::length>, &Field<VI>::SetDouble<&VP::length>, "",
                 "The length of the curve."),
        Property(4, "MinEdgeStrength", &Field<VI>::Double<&VP::minEdgeStrength>,
                 &Field<VI>::SetDouble<&VP::minEdgeStrength>, "", "The lowest edge strength detected on the curve."),
        Property(5, "MaxEdgeStrength", &Field<VI>::Double<&VP::maxEdgeStrength>,
                 &Field<VI>::SetDouble<&VP::maxEdgeStrength>, "", "The highest edge strength detected on the curve."),
        Property(6, "AverageEdgeStrength", &Field<VI>::Double<&VP::averageEdgeStrength>,
                 &Field<VI>::SetDouble<&VP::averageEdgeStrength>, "",
                 "The average of all edge strengths detected on the curve."),
    });

// Item is the one member described here, the rest being left to kTavoObjectsClass. Unlike the
// circles report, this class turns threadingModel off.
const automation::AutomationClass kCurveReportClass = automation::Creatable<COleRkTavoCurveReport>(
    "RkTavoCurveReport",
    {.clsid = GuidOf("{BCB610A6-76FF-43FE-A60E-0CF3460C8B88}"),
     .iid = GuidOf("{146E1FDE-8252-49E6-B444-8BAE33BC0A00}"),
     .help = "A curves report.",
     .threadingModel = false},
    {Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
         .Returns("RkTavoCurveReportItem")},
    &kTavoObjectsClass);

namespace {
// Adds these methods to the control's description by its name, so the control's own source need
// not list them. Each parameter text must follow the C++ arguments after vision, in the same
// order, with brackets around those of type Optional: ExtractCurves has three required names and
// [Regions].
const automation::MemberContribution kCirclesCurvesMethods(
    kVisionControlName,
    {
        Method(46, "Circles", &Circles,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, CirclesReport As RkTavoCirclesReport, "
               "[MinRadius], [MaxRadius]",
               "Separates overlapping circular objects and classifies them depending on their radii, surface area, "
               "and perimeter."),
        Method(262, "FindCircles", &FindCircles,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, CirclesReport As RkTavoCirclesReport, "
               "[MinRadius], [MaxRadius]",
               "Separates overlapping circular objects and classifies them."),
        Method(371, "ExtractCurves", &ExtractCurves,
               "SourceImage As RkTavoImage, Options As RkTavoCurveOptions, CurveReport As RkTavoCurveReport, "
               "[Regions]",
               "Finds curves in an image."),
        Method(112, "CreateRkTavoCirclesReport", &CreateObjectMethod<CR>, "", "Creates an RkTavoCirclesReport object.")
            .Returns("RkTavoCirclesReport"),
        Method(370, "CreateRkTavoCurveReport", &CreateObjectMethod<COleRkTavoCurveReport>, "",
               "Creates an RkTavoCurveReport object.")
            .Returns("RkTavoCurveReport"),
    });
}  // namespace
