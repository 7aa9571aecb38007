// Colour histograms, brightness-contrast-gamma of colour planes, and colour signatures learned and
// matched, with the colour-information object.
#include <cstring>

#include "vision/analysis/color_information.h"
#include "vision/analysis/histograms.h"
#include "vision/analysis/thresholds.h"
#include "vision/core/parameters/color_conversion.h"

using automation::Method;
using automation::Property;

// Supplies the runtime classes for the data object and its automation face, both declared in
// color_information.h.
RK_IMPLEMENT_MODEL(CRkTavoColorInformation, CRkObject, "CRkTavoColorInformation")
RK_IMPLEMENT_MODEL(COleRkTavoColorInformation, COleDisp, "COleRkTavoColorInformation")

namespace {
// The cast is needed because the value does not fit a signed 32-bit long as written. It turns
// negative, which is how a failure code looks.
constexpr long kErrorSaturationRange = static_cast<long>(0xBFF60427);

// Accepts 0 and 255 and raises for -1 or 256. Callers test no result: code after the call can take
// the value as in range. SetSaturation and LearnColor share it so that both ways of storing a
// saturation keep the same limits.
void CheckSaturation(long saturation) {
    if (saturation < 0 || saturation > 255) RaiseVisionError(kErrorSaturationRange);
}
}  // namespace

void COleRkTavoColorInformation::SetSaturation(long saturation) {
    Data();
    // Checked before the record is opened for writing, so a rejected value leaves the old
    // saturation in place.
    CheckSaturation(saturation);
    StructDataAccess<Priv_ColorInformation> access(&Item());
    access->saturation = saturation;
}

// Replaces the whole spectrum. The values are converted to doubles in a buffer before the record
// is opened, so an argument that cannot be converted does not disturb the stored spectrum.
void COleRkTavoColorInformation::SetColorSpectrum(const VARIANT* values) {
    Data();
    CDataBuffer buffer;
    buffer.SetFromVariant(VT_R8, values);
    StructDataAccess<Priv_ColorInformation> access(&Item());
    const long count = buffer.GetCount();
    // The element address is fetched after the resize, since resizing may move the block. For 11
    // values the handle gets room for 11 doubles, or 88 bytes. An empty array shrinks it to zero
    // elements and skips the copy.
    CheckHandleStatus(tavoPrivHandleResize(access->spectrum, sizeof(double), count));
    if (count > 0) {
        std::memcpy(ElementsOf<double>(access->spectrum), buffer.AccessData(), count * sizeof(double));
        // Pairs with AccessData in the line above and belongs in the same branch: with no values
        // the buffer is not accessed at all.
        buffer.UnaccessData();
    }
}

namespace {

// Accepts 0 to 5. ColorHistogram passes a short, the other two a long; both arrive here as long.
void CheckFormat(long format) {
    if (format < 0 || format > 5) RaiseNotInEnumeration();
}

// The three plane reports of a colour histogram: a given report's access, or a temporary array, each
// set to exactly one record.
struct PlaneRecords {
    // Declared before record, because the record pointers lead into these arrays. The pointers are
    // good for as long as the PlaneRecords object lives.
    ArrayDataAccess access[3];
    Priv_HistogramReport* record[3];
    PlaneRecords(Optional p1, Optional p2, Optional p3)
        : access{ArrayDataAccess(Report(p1), &LayoutOf<Priv_HistogramReport>()),
                 ArrayDataAccess(Report(p2), &LayoutOf<Priv_HistogramReport>()),
                 ArrayDataAccess(Report(p3), &LayoutOf<Priv_HistogramReport>())} {
        // Runs after the three accesses are open. SingleRecord brings each array to one record
        // whatever it held before, so a report with earlier results is overwritten, not added to.
        for (int k = 0; k < 3; ++k)
            record[k] =
                static_cast<Priv_HistogramReport*>(SingleRecord(access[k].Get(), LayoutOf<Priv_HistogramReport>()));
    }
    // An omitted report gives null, on which the access falls back to its temporary array; the
    // histogram call then needs no special case for missing reports.
    static CRkTavoHistogramReport* Report(Optional argument) {
        auto* face = OptionalFaceArgument<COleRkTavoHistogramReport>(argument, "RkTavoHistogramReport");
        return face ? &face->Report() : nullptr;
    }
};

// Returns the counts of each plane through the three variants and the statistics through the
// optional reports. ColorHistogram2 and ColorHistogram3 have no variants and leave the counts in
// the reports.
long ColorHistogram(CTavoVisionCtrl& vision, IDispatch* sourceImage, VARIANT* plane1, VARIANT* plane2, VARIANT* plane3,
                    short colorFormat, Optional numberOfClasses, Optional report1, Optional report2, Optional report3,
                    Optional maskImage) {
    CheckFormat(colorFormat);
    RkTavoBufferPtr source(sourceImage), mask;
    const TavoImage* image = source.OpenForReading();
    const TavoImage* maskPixels = OpenOptionalImage(mask, maskImage);
    VARIANT* planes[] = {plane1, plane2, plane3};
    // The three pointers are tested before the first is reset, so a null third argument does not
    // cost the caller the contents of the first two.
    for (VARIANT* p : planes)
        if (!p) RaiseIllegal();
    // From here on the variants are Empty unless the histogram succeeds, so a failed call does not
    // show old counts.
    for (VARIANT* p : planes) ResetVariantType(p, VT_EMPTY);
    const long classes = numberOfClasses.GetLong(256);
    long status;
    {
        // The block ends the accesses to the reports before HandleError sees the status, which is
        // why status is declared outside.
        PlaneRecords records(report1, report2, report3);
        status = CallStatus(tavoPrivColorHistogram(image, records.record[0], records.record[1], records.record[2],
                                                   classes, colorFormat, maskPixels));
        for (int k = 0; k < 3; ++k) {
            // The variants are filled on success alone, while the counts are emptied either way.
            // ArrayVariant has to come first, as it reads the counts that EmptyCounts removes.
            if (!status) {
                // Plain assignment to a VARIANT frees nothing, so the old content is cleared
                // first.
                VariantClear(planes[k]);
                *planes[k] = ArrayVariant(records.record[k]->counts, VT_I4, CountOf(records.record[k]->counts));
            }
            EmptyCounts(*records.record[k]);  // the reports keep each plane's statistics
        }
    }
    return vision.HandleError(status);
}

// whiteReference tells three cases apart. A null pointer, from ColorHistogram2, selects the
// library call without a white reference. A pointer to an omitted argument selects the other call
// with a null reference. A pointer to a given colour selects that call with its x, y and z.
long ColorHistogram3Worker(CTavoVisionCtrl& vision, IDispatch* sourceImage, long colorFormat, Optional numberOfClasses,
                           Optional report1, Optional report2, Optional report3, const Optional* whiteReference,
                           Optional maskImage) {
    CheckFormat(colorFormat);
    RkTavoBufferPtr source(sourceImage), mask;
    const TavoImage* image = source.OpenForReading();
    const TavoImage* maskPixels = OpenOptionalImage(mask, maskImage);
    // Lives outside the if because whitePointer may refer to it until the library call.
    TavoWhiteReference white{};
    const TavoWhiteReference* whitePointer = nullptr;
    if (whiteReference) {
        // The lookup may yield no object, and then whitePointer stays null. The cast relies on the
        // runtime class passed to the lookup.
        if (auto* face = static_cast<COleRkTavoCIEXYZColor*>(ObjectFromVariantArg(
                whiteReference->Get(), RuntimeClassOf<COleRkTavoCIEXYZColor>(), "RkTavoCIEXYZColor", TRUE))) {
            white.x = face->GetX(), white.y = face->GetY(), white.z = face->GetZ();
            whitePointer = &white;
        }
    }
    const long classes = numberOfClasses.GetLong(256);
    long status;
    {
        PlaneRecords records(report1, report2, report3);
        status = CallStatus(
            whiteReference ? tavoPrivColorHistogram3(image, records.record[0], records.record[1], records.record[2],
                                                     classes, colorFormat, maskPixels, whitePointer)
                           : tavoPrivColorHistogram(image, records.record[0], records.record[1], records.record[2],
                                                    classes, colorFormat, maskPixels));
    }
    return vision.HandleError(status);
}

// The null before the mask means that this method has no white reference at all, which differs
// from one that the caller left out.
long ColorHistogram2(CTavoVisionCtrl& vision, IDispatch* sourceImage, long colorFormat, Optional numberOfClasses,
                     Optional report1, Optional report2, Optional report3, Optional maskImage) {
    return ColorHistogram3Worker(vision, sourceImage, colorFormat, numberOfClasses, report1, report2, report3, nullptr,
                                 maskImage);
}

// Passes the address of its own parameter, which is never null, so the worker takes the
// white-reference call even when the argument was omitted.
long ColorHistogram3(CTavoVisionCtrl& vision, IDispatch* sourceImage, long colorFormat, Optional numberOfClasses,
                     Optional report1, Optional report2, Optional report3, Optional whiteReference,
                     Optional maskImage) {
    return ColorHistogram3Worker(vision, sourceImage, colorFormat, numberOfClasses, report1, report2, report3,
                                 &whiteReference, maskImage);
}

long ColorBCGTransform(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional red,
                       Optional green, Optional blue, Optional maskImage) {
    RkTavoBufferPtr source(sourceImage), mask;
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    const TavoImage* maskPixels = OpenOptionalImage(mask, maskImage);
    // Each record is handed to BCGOptionsOf as working storage and must outlive the pointer it
    // returns. The library gets those pointers, not the addresses of r, g and b.
    Priv_BCGOptions r, g, b;
    const Priv_BCGOptions* pr = BCGOptionsOf(red, r);
    const Priv_BCGOptions* pg = BCGOptionsOf(green, g);
    const Priv_BCGOptions* pb = BCGOptionsOf(blue, b);
    return vision.Finish(tavoColorBCGTransform(to, from, pr, pg, pb, maskPixels));
}

// Learns a spectrum into the given object, to be used later by MatchColor. Sensitivity and
// saturation are both checked before the object is opened, so a value out of range leaves its
// earlier spectrum intact.
long LearnColor(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* colorInformation, Optional regions,
                Optional colorSensitivity, Optional saturation) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    CallRegions roi(regions);
    const long sensitivity = colorSensitivity.GetLong(0);
    // The limits match the values 0 to 2 of kColorSensitivities; a new value there needs a wider
    // test here.
    if (sensitivity < 0 || sensitivity > 2) RaiseNotInEnumeration();
    auto& face = FaceArgument<COleRkTavoColorInformation>(colorInformation, "RkTavoColorInformation");
    // Omitted, the saturation is 80, whatever the object held before: its Saturation property is
    // an output of this call, not an input.
    const long least = saturation.GetLong(80);
    CheckSaturation(least);
    long status;
    {
        StructDataAccess<Priv_ColorInformation> access(&face.Item());
        // Stored with the spectrum because MatchColor reads both from the object, and the match
        // should count colours by the same limit as the learning did. It is written before the
        // call and stays even if learning fails.
        access->saturation = least;
        status = CallStatus(tavoPrivLearnColor(image, roi.roi, sensitivity, least, access->spectrum));
    }
    return vision.HandleError(status);
}

// Cleared is the type that Scores holds until there are results: VT_EMPTY for MatchColor, VT_NULL
// for _MatchColor_NET. The two members are otherwise the same code.
template <VARTYPE Cleared>
long MatchColor(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* colorInformation, VARIANT* scores,
                Optional regions) {
    if (!scores) RaiseIllegal();
    // Done before the other arguments are resolved, so Scores no longer holds old results even if
    // the image or the colour information is refused.
    ResetVariantType(scores, Cleared);
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    CallRegions roi(regions);
    const Priv_ColorInformation& information =
        FaceArgument<COleRkTavoColorInformation>(colorInformation, "RkTavoColorInformation").Data();
    LocalLibraryArray found;
    const long status = CallStatus(
        tavoPrivMatchColorInformation(image, information.saturation, information.spectrum, roi.roi, found.Get()));
    // The test is on the number of scores, not on the status. With none found, Scores keeps its
    // Empty or Null instead of receiving an array without elements; with three, it becomes an
    // array of three VT_I4 values.
    if (CountOf(found.Get()) > 0) {
        VariantClear(scores);
        *scores = ArrayVariant(found.Get(), VT_I4, CountOf(found.Get()));
    }
    return vision.HandleError(status);
}

using CI = COleRkTavoColorInformation;

}  // namespace

// Both setters go through the checks of the face, so a client can restore a saved spectrum without
// learning again. Setting Saturation alone does not recompute the spectrum, which then still
// reflects the limit it was learned with.
const automation::AutomationClass kColorInformationClass = automation::Creatable<CI>(
    "RkTavoColorInformation",
    {.clsid = GuidOf("{12487CD8-F34B-491F-9064-D869236B1F01}"),
     .iid = GuidOf("{CFD55D42-47E7-4C46-A4C2-049B3AF090D0}"),
     .help = "Information for the MatchColor operation."},
    {
        Property(1, "Saturation", &CI::GetSaturation, &CI::SetSaturation, "",
                 "The least saturation of a colour counted by its hue, 0 to 255."),
        Property(2, "ColorSpectrum", &CI::GetColorSpectrum, &CI::SetColorSpectrum, "", "The learned colour spectrum."),
    });

namespace {
// The numbers are passed on by LearnColor to the library, so they are part of the interface and
// not mere labels. 0 is also what an omitted sensitivity means.
const automation::Enumeration kColorSensitivities("RkTavoColorSensitivities",
                                                  {{"rktavoLowColorSensitivity", 0, "Few colours told apart."},
                                                   {"rktavoMediumColorSensitivity", 1, "More colours told apart."},
                                                   {"rktavoHighColorSensitivity", 2, "The most colours told apart."}},
                                                  "How finely colours are told apart.");

// The order inside each parameter text decides which C++ argument a client's value reaches. In
// ColorHistogram3 WhiteReference stands before MaskImage, so a caller moving from ColorHistogram2
// with positional arguments has to shift the mask by one place.
const automation::MemberContribution kColorAnalysisMethods(
    kVisionControlName,
    {
        Method(84, "ColorHistogram", &ColorHistogram,
               "SourceImage As RkTavoImage, Plane1Histogram, Plane2Histogram, Plane3Histogram, ColorFormat As "
               "RkTavoColorFormats, [NumberOfClasses], [Plane1Report], [Plane2Report], [Plane3Report], [MaskImage]",
               "Computes the histograms of the three planes of a colour image."),
        Method(269, "ColorHistogram2", &ColorHistogram2,
               "SourceImage As RkTavoImage, ColorFormat As RkTavoColorFormats, [NumberOfClasses], "
               "[Plane1HistogramReport], [Plane2HistogramReport], [Plane3HistogramReport], [MaskImage]",
               "Computes the histograms of the three planes of a colour image into reports."),
        Method(304, "ColorHistogram3", &ColorHistogram3,
               "SourceImage As RkTavoImage, ColorFormat As RkTavoColorFormats, [NumberOfClasses], "
               "[Plane1HistogramReport], [Plane2HistogramReport], [Plane3HistogramReport], [WhiteReference], "
               "[MaskImage]",
               "Computes the histograms of the three planes of a colour image with a white reference."),
        Method(147, "ColorBCGTransform", &ColorBCGTransform,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, [RedPlaneBCGOptions], [GreenPlaneBCGOptions], "
               "[BluePlaneBCGOptions], [MaskImage]",
               "Applies brightness, contrast and gamma to each colour plane."),
        Method(148, "LearnColor", &LearnColor,
               "SourceImage As RkTavoImage, ColorInformation As RkTavoColorInformation, [Regions], "
               "[ColorSensitivity], [Saturation]",
               "Learns the colour spectrum of an image or of regions of it."),
        Method(149, "MatchColor", &MatchColor<VT_EMPTY>,
               "SourceImage As RkTavoImage, ColorInformation As RkTavoColorInformation, Scores, [Regions]",
               "Scores regions of an image against a learned colour spectrum."),
        Method(340, "_MatchColor_NET", &MatchColor<VT_NULL>,
               "SourceImage As RkTavoImage, ColorInformation As RkTavoColorInformation, Scores, [Regions]",
               "Scores regions of an image against a learned colour spectrum; Scores is Null until it is filled."),
        Method(289, "CreateRkTavoColorInformation", &CreateObjectMethod<CI>, "",
               "Creates an RkTavoColorInformation object.")
            .Returns("RkTavoColorInformation"),
    });
}  // namespace
