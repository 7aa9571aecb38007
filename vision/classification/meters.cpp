// Meters: an arc object calibrated from the needle's positions, and ReadMeter, which finds the needle
// on it.
#include "framework/automation/face.h"
#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "platform/automation/strings.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/shapes/shape_faces.h"
#include "vision/core/shapes/shapes.h"

class COleRkTavoMeterArc : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoMeterArc)
  public:
    ~COleRkTavoMeterArc() override { tavoPrivFreeObject(m_arc); }
    const void* Arc() const { return m_arc; }

    void CreateFromPoints(int lightNeedle, IDispatch* base, IDispatch* minimum, IDispatch* maximum) {
        CRkTavoPoint& basePoint = PointArgument(base);
        CRkTavoPoint& minimumPoint = PointArgument(minimum);
        CRkTavoPoint& maximumPoint = PointArgument(maximum);
        const TavoPoint to = maximumPoint.Data();
        const TavoPoint from = minimumPoint.Data();
        const TavoPoint at = basePoint.Data();
        Build(lightNeedle, 1, nullptr, at, from, to);
    }

    void CreateFromLines(int lightNeedle, IDispatch* initial, IDispatch* fullScale) {
        CRkTavoLine& initialLine = LineArgument(initial);
        CRkTavoLine& fullScaleLine = LineArgument(fullScale);
        TavoROI* roi = tavoCreateROI();
        for (CRkTavoLine* line : {&initialLine, &fullScaleLine})
            if (TavoContour* contour = line->CreateROIContour()) tavoPrivAddContourToROI(roi, contour);
        tavoPrivFinishROI(roi);
        const TavoPoint none = tavoMakePointFloat(-1.0f, -1.0f);
        try {
            Build(lightNeedle, 0, roi, none, none, none);
        } catch (...) {
            tavoPrivFreeObject(roi);
            throw;
        }
        tavoPrivFreeObject(roi);
    }

  private:
    static CRkTavoPoint& PointArgument(IDispatch* point) {
        return static_cast<COleRkTavoPoint*>(
                   ShapeFromDispatchArg(point, RuntimeClassOf<COleRkTavoPoint>(), "RkTavoPoint"))
            ->Shape();
    }
    static CRkTavoLine& LineArgument(IDispatch* line) {
        return static_cast<COleRkTavoLine*>(ShapeFromDispatchArg(line, RuntimeClassOf<COleRkTavoLine>(), "RkTavoLine"))
            ->Shape();
    }
    // Drops the arc held, then keeps the library's new one; a failure leaves none and raises the
    // library's error, which it takes so that no later call sees it.
    void Build(int lightNeedle, int32_t mode, const TavoROI* roi, TavoPoint base, TavoPoint start, TavoPoint end) {
        tavoPrivFreeObject(m_arc);
        m_arc = tavoGetMeterArc(lightNeedle ? 1 : 0, mode, roi, base, start, end);
        if (!m_arc) RaiseVisionError(GetLastVisionError());
    }

    void* m_arc = nullptr;
};

RK_IMPLEMENT_MODEL(COleRkTavoMeterArc, COleDisp, "COleRkTavoMeterArc")

namespace {

using automation::Guid;
using automation::Method;

long ReadMeter(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* meterArc, double* percentage,
               Optional needleEndpoint) {
    if (!percentage) RaiseIllegal();
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    CRkTavoPoint* endpoint = nullptr;
    if (!needleEndpoint.IsMissing())
        endpoint = &static_cast<COleRkTavoPoint*>(
                        ShapeFromVariantArg(needleEndpoint.Get(), RuntimeClassOf<COleRkTavoPoint>(), "RkTavoPoint"))
                        ->Shape();
    COleRkTavoMeterArc& arc = FaceArgument<COleRkTavoMeterArc>(meterArc, "RkTavoMeterArc");
    if (!arc.Arc())
        ThrowDispatchException(kScodeInvalidArgument,
                               FormatText(LoadResString(kStrNoData).c_str(), "RkTavoMeterArc").c_str(),
                               kHelpContextDefault);
    int32_t done = 0;
    {
        StructDataAccess<TavoPoint> point(endpoint);
        done = tavoReadMeter(image, arc.Arc(), percentage, point.Get());
    }
    return vision.Finish(done);
}

const automation::AutomationClass kMeterArcClass = automation::Creatable<COleRkTavoMeterArc>(
    "RkTavoMeterArc",
    {.clsid = Guid(0x45515C91, 0x66CD, 0x11D3, 0xB03400A024D8324Dull), .help = "The arc a meter's needle sweeps."},
    {
        Method(1, "CreateFromPoints", &COleRkTavoMeterArc::CreateFromPoints,
               "LightNeedle, NeedleBase As RkTavoPoint, MinimumNeedlePosition As RkTavoPoint, "
               "MaximumNeedlePosition As RkTavoPoint",
               "Calibrates from the needle's base and its tip at the start and at full scale."),
        Method(2, "CreateFromLines", &COleRkTavoMeterArc::CreateFromLines,
               "LightNeedle, InitialNeedlePosition As RkTavoLine, FullScaleNeedlePosition As RkTavoLine",
               "Calibrates from the needle at the start and at full scale."),
    });

const automation::MemberContribution kMeterMethods(
    kVisionControlName,
    {
        Method(157, "ReadMeter", &ReadMeter,
               "SourceImage As RkTavoImage, MeterArc As RkTavoMeterArc, Percentage, [NeedleEndpoint]",
               "Finds a meter's needle and gives its position in per cent of the scale."),
        Method(163, "CreateRkTavoMeterArc", &CreateObjectMethod<COleRkTavoMeterArc>, "",
               "Creates an RkTavoMeterArc object.")
            .Returns("RkTavoMeterArc"),
    });

}  // namespace
