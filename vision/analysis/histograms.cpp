// Histograms, equalisation and quantification, with the histogram options and the histogram and
// quantify reports.
#include <cstddef>
#include <cstring>

#include "vision/analysis/histograms.h"

using automation::Method;
using automation::Property;
using automation::ReadOnly;

CRkTavoHistogramOptions::CRkTavoHistogramOptions()
    : m_range(AddSubObject<CRkTavoRange>(offsetof(Priv_HistogramOptions, range))) {}
CRkTavoHistogramReportItem::CRkTavoHistogramReportItem()
    : m_range(AddSubObject<CRkTavoRange>(offsetof(Priv_HistogramReport, range))) {}
CRkTavoQuantifyReportItem::CRkTavoQuantifyReportItem()
    : m_range(AddSubObject<CRkTavoRange>(offsetof(Priv_QuantifyReport, pixelRange))) {}

VARIANT COleRkTavoHistogramReportItem::GetHistogram() {
    const TavoHandle* counts = Data().counts;
    return ArrayVariant(counts, VT_I4, CountOf(counts));
}

RK_IMPLEMENT_MODEL(CRkTavoHistogramOptions, CRkObject, "CRkTavoHistogramOptions")
RK_IMPLEMENT_MODEL(CRkTavoHistogramReportItem, CRkObject, "CRkTavoHistogramReportItem")
RK_IMPLEMENT_MODEL(CRkTavoHistogramReport, CRkTavoRecordArray, "CRkTavoHistogramReport")
RK_IMPLEMENT_MODEL(CRkTavoQuantifyReportItem, CRkObject, "CRkTavoQuantifyReportItem")
RK_IMPLEMENT_MODEL(CRkTavoQuantifyReport, CRkTavoRecordArray, "CRkTavoQuantifyReport")
RK_IMPLEMENT_MODEL(COleRkTavoHistogramOptions, COleDisp, "COleRkTavoHistogramOptions")
RK_IMPLEMENT_MODEL(COleRkTavoHistogramReportItem, COleDisp, "COleRkTavoHistogramReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoHistogramReport, COleRkTavoObjects, "COleRkTavoHistogramReport")
RK_IMPLEMENT_MODEL(COleRkTavoQuantifyReportItem, COleDisp, "COleRkTavoQuantifyReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoQuantifyReport, COleRkTavoObjects, "COleRkTavoQuantifyReport")

void EmptyCounts(Priv_HistogramReport& record) {
    if (!record.counts) return;
    tavoPrivHandleRelease(record.counts);
    tavoPrivHandleInit(record.counts);
}

namespace {

CRkTavoHistogramReport* OptionalReport(Optional argument) {
    auto* face = OptionalFaceArgument<COleRkTavoHistogramReport>(argument, "RkTavoHistogramReport");
    return face ? &face->Report() : nullptr;
}

long Histogram2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* histogramReport, Optional histogramOptions,
                Optional maskImage) {
    RkTavoBufferPtr source(sourceImage), mask;
    const TavoImage* image = source.OpenForReading();
    const TavoImage* maskPixels = OpenOptionalImage(mask, maskImage);
    Priv_HistogramOptions options{256, {0, 0}};
    if (auto* face = OptionalFaceArgument<COleRkTavoHistogramOptions>(histogramOptions, "RkTavoHistogramOptions"))
        options = face->Data();
    CRkTavoHistogramReport& report =
        FaceArgument<COleRkTavoHistogramReport>(histogramReport, "RkTavoHistogramReport").Report();
    long status;
    {
        ArrayDataAccess access(&report);
        auto* record = static_cast<Priv_HistogramReport*>(SingleRecord(access.Get(), LayoutOf<Priv_HistogramReport>()));
        status = CallStatus(tavoPrivHistogram(image, record, options.numberOfClasses, options.range.minimum,
                                              options.range.maximum, maskPixels));
    }
    return vision.HandleError(status);
}

long Histogram(CTavoVisionCtrl& vision, IDispatch* sourceImage, VARIANT* histogram, Optional numberOfClasses,
               Optional minValue, Optional maxValue, Optional histogramReport, Optional maskImage) {
    RkTavoBufferPtr source(sourceImage), mask;
    const TavoImage* image = source.OpenForReading();
    const TavoImage* maskPixels = OpenOptionalImage(mask, maskImage);
    if (!histogram) RaiseIllegal();
    ResetVariantType(histogram, VT_EMPTY);
    const long classes = numberOfClasses.GetLong(256);
    const long minimum = minValue.GetLong(0), maximum = maxValue.GetLong(0);
    CRkTavoHistogramReport* report = OptionalReport(histogramReport);
    long status;
    {
        ArrayDataAccess access(report, &LayoutOf<Priv_HistogramReport>());
        auto* record = static_cast<Priv_HistogramReport*>(SingleRecord(access.Get(), LayoutOf<Priv_HistogramReport>()));
        status = CallStatus(tavoPrivHistogram(image, record, classes, static_cast<float>(minimum),
                                              static_cast<float>(maximum), maskPixels));
        if (!status) {
            VariantClear(histogram);
            *histogram = ArrayVariant(record->counts, VT_I4, CountOf(record->counts));
        }
        // The report keeps the statistics; the counts went to the caller.
        EmptyCounts(*record);
    }
    return vision.HandleError(status);
}

// The first record of a report to equalise with, or null for a report without records.
Priv_HistogramReport* FirstRecord(CRkTavoHistogramReport& report) {
    TavoHandle* handle = report.GetData();
    if (!handle) RaiseCantAccessItem();
    if (CountOf(handle) == 0) return nullptr;  // an empty report is no histogram
    void* data = nullptr;
    tavoPrivHandleAccessData(handle, &data);
    return static_cast<Priv_HistogramReport*>(data);
}

long Equalize2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, Optional histogramReport,
               Optional minValue, Optional maxValue, Optional maskImage) {
    RkTavoBufferPtr source(sourceImage), mask;
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    const TavoImage* maskPixels = OpenOptionalImage(mask, maskImage);
    const float minimum = minValue.GetFloat(0.0f), maximum = maxValue.GetFloat(0.0f);
    CRkTavoHistogramReport* report = OptionalReport(histogramReport);
    const Priv_HistogramReport* record = report ? FirstRecord(*report) : nullptr;
    return vision.Finish(tavoPrivEqualize(to, from, record, minimum, maximum, maskPixels));
}

long Equalize(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, const VARIANT* histogram,
              IDispatch* histogramReport, Optional minValue, Optional maxValue, Optional maskImage) {
    RkTavoBufferPtr source(sourceImage), mask;
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    const TavoImage* maskPixels = OpenOptionalImage(mask, maskImage);
    const float minimum = minValue.GetFloat(0.0f), maximum = maxValue.GetFloat(0.0f);
    CRkTavoHistogramReport& report =
        FaceArgument<COleRkTavoHistogramReport>(histogramReport, "RkTavoHistogramReport").Report();
    Priv_HistogramReport* record = FirstRecord(report);
    if (!record) return vision.Finish(tavoPrivEqualize(to, from, nullptr, minimum, maximum, maskPixels));
    CDataBuffer counts;
    counts.SetFromVariant(VT_I4, histogram);
    // For the call only, the record's counts are the caller's; the record's own are put back however
    // the call ends, so that it never points at this frame.
    TavoHandle local;
    tavoPrivHandleInit(&local);
    struct Lend {
        Priv_HistogramReport* record;
        TavoHandle* own;
        TavoHandle* local;
        ~Lend() {
            tavoPrivHandleSetExternalData(local, nullptr, 0, 1);
            record->counts = own;
            tavoPrivHandleRelease(local);
        }
    } lend{record, record->counts, &local};
    if (counts.GetCount() > 0)
        CheckHandleStatus(tavoPrivHandleSetExternalData(&local, counts.AccessData(), counts.GetCount(), 1));
    record->counts = &local;
    const long status = CallStatus(tavoPrivEqualize(to, from, record, minimum, maximum, maskPixels));
    if (counts.GetCount() > 0) counts.UnaccessData();
    return vision.HandleError(status);
}

long Quantify(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* globalReport, IDispatch* regionReport,
              Optional maskImage) {
    RkTavoBufferPtr source(sourceImage), mask;
    const TavoImage* image = source.OpenForReading();
    const TavoImage* maskPixels = OpenOptionalImage(mask, maskImage);
    CRkTavoQuantifyReport& global =
        FaceArgument<COleRkTavoQuantifyReport>(globalReport, "RkTavoQuantifyReport").Report();
    CRkTavoQuantifyReport& regions =
        FaceArgument<COleRkTavoQuantifyReport>(regionReport, "RkTavoQuantifyReport").Report();
    // The global result is kept apart until the call returns: one report may be given as both, and
    // the library resizes the region array.
    Priv_QuantifyReport whole{};
    long status;
    {
        ArrayDataAccess access(&regions);
        status = CallStatus(tavoPrivQuantify(image, &whole, access.Get(), maskPixels));
    }
    {
        ArrayDataAccess access(&global);
        *static_cast<Priv_QuantifyReport*>(SingleRecord(access.Get(), LayoutOf<Priv_QuantifyReport>())) = whole;
    }
    return vision.HandleError(status);
}

using HO = COleRkTavoHistogramOptions;
using HI = COleRkTavoHistogramReportItem;
using HR = COleRkTavoHistogramReport;
using QI = COleRkTavoQuantifyReportItem;
using QR = COleRkTavoQuantifyReport;
using HP = Priv_HistogramReport;
using QP = Priv_QuantifyReport;

// Report properties through the item's range.
template <class Face, class Item, bool Maximum>
float RangeBound(Face& face, long index) {
    const TavoRange& range = static_cast<Item*>(ItemAtIndex(face, index))->Range()->Data();
    return Maximum ? range.maximum : range.minimum;
}

}  // namespace

const automation::AutomationClass kHistogramOptionsClass = automation::Creatable<HO>(
    "RkTavoHistogramOptions",
    {.clsid = GuidOf("{3E99A1E7-BDF1-49F8-AFA5-BD2261583EE3}"),
     .iid = GuidOf("{800B7F4B-C027-45A8-9143-9AD9ECAE0B6F}"),
     .help = "Options of the histogram methods."},
    {
        Property(1, "NumberOfClasses", &Field<HO>::Long<&Priv_HistogramOptions::numberOfClasses>,
                 &Field<HO>::SetLong<&Priv_HistogramOptions::numberOfClasses>, "", "Number of classes."),
        ReadOnly(2, "PixelRange", &SubObject<HO, COleRkTavoRange, &CRkTavoHistogramOptions::Range>, "",
                 "The range of values counted; 0 to 0 is the whole range.")
            .Returns("RkTavoRange"),
    });

const automation::AutomationClass kHistogramReportItemClass = automation::Interface<HI>(
    "RkTavoHistogramReportItem", {.iid = GuidOf("{249442F6-F437-4F98-DBAB-012F3FC7012F}"), .help = "One histogram."},
    {
        Property(1, "Area", &Field<HI>::Long<&HP::area>, &Field<HI>::SetLong<&HP::area>, "",
                 "Number of pixels classified."),
        Property(2, "Interval", &Field<HI>::Float<&HP::interval>, &Field<HI>::SetFloat<&HP::interval>, "",
                 "Width of each class."),
        Property(3, "Mean", &Field<HI>::Float<&HP::mean>, &Field<HI>::SetFloat<&HP::mean>, "",
                 "Mean of the classified pixels."),
        Property(4, "StartValue", &Field<HI>::Float<&HP::startValue>, &Field<HI>::SetFloat<&HP::startValue>, "",
                 "Smallest value of the first class."),
        Property(5, "StandardDeviation", &Field<HI>::Float<&HP::standardDeviation>,
                 &Field<HI>::SetFloat<&HP::standardDeviation>, "", "Standard deviation of the classified pixels."),
        ReadOnly(6, "PixelRange", &SubObject<HI, COleRkTavoRange, &CRkTavoHistogramReportItem::Range>, "",
                 "The range of values classified.")
            .Returns("RkTavoRange"),
        ReadOnly(7, "Histogram", &HI::GetHistogram, "", "The number of pixels in each class."),
    });

const automation::AutomationClass kHistogramReportClass = automation::Creatable<HR>(
    "RkTavoHistogramReport",
    {.clsid = GuidOf("{944C86A0-40D6-11D1-B5F6-00A024D63828}"),
     .iid = GuidOf("{944C86A1-40D6-11D1-B5F6-00A024D63828}"),
     .help = "A histogram report."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoHistogramReportItem"),
        ReadOnly(1, "_Count", &HR::GetCount, "", "Obsolete. The number of objects in the collection.").Hidden(),
        ReadOnly(2, "Area", &Indexed<HR, CRkTavoHistogramReportItem>::Long<&HP::area>, "Index", "Obsolete. Area."),
        ReadOnly(3, "Interval", &Indexed<HR, CRkTavoHistogramReportItem>::Float<&HP::interval>, "Index",
                 "Obsolete. Class width."),
        ReadOnly(4, "MaxValue", &RangeBound<HR, CRkTavoHistogramReportItem, true>, "Index", "Obsolete. Largest value."),
        ReadOnly(5, "Mean", &Indexed<HR, CRkTavoHistogramReportItem>::Float<&HP::mean>, "Index", "Obsolete. Mean."),
        ReadOnly(6, "MinValue", &RangeBound<HR, CRkTavoHistogramReportItem, false>, "Index",
                 "Obsolete. Smallest value."),
        ReadOnly(7, "StartValue", &Indexed<HR, CRkTavoHistogramReportItem>::Float<&HP::startValue>, "Index",
                 "Obsolete. Start value."),
        ReadOnly(8, "StdDeviation", &Indexed<HR, CRkTavoHistogramReportItem>::Float<&HP::standardDeviation>, "Index",
                 "Obsolete. Standard deviation."),
    },
    &kTavoObjectsClass);

const automation::AutomationClass kQuantifyReportItemClass = automation::Interface<QI>(
    "RkTavoQuantifyReportItem",
    {.iid = GuidOf("{AD5E488E-B434-46C8-56B6-61C545AE61C5}"), .help = "The statistics of an image or a region."},
    {
        Property(1, "Area", &Field<QI>::Long<&QP::area>, &Field<QI>::SetLong<&QP::area>, "",
                 "Analysed surface area in pixels."),
        Property(2, "Mean", &Field<QI>::Float<&QP::mean>, &Field<QI>::SetFloat<&QP::mean>, "",
                 "Mean of the pixel values."),
        Property(3, "Percent", &Field<QI>::Float<&QP::percent>, &Field<QI>::SetFloat<&QP::percent>, "",
                 "Percentage of the analysed surface in relation to the complete image."),
        Property(4, "StandardDeviation", &Field<QI>::Float<&QP::standardDeviation>,
                 &Field<QI>::SetFloat<&QP::standardDeviation>, "", "Standard deviation of the pixel values."),
        Property(5, "Surface", &Field<QI>::Float<&QP::surface>, &Field<QI>::SetFloat<&QP::surface>, "",
                 "Analysed surface area in user-defined units."),
        ReadOnly(6, "PixelRange", &SubObject<QI, COleRkTavoRange, &CRkTavoQuantifyReportItem::Range>, "",
                 "Smallest and largest pixel value.")
            .Returns("RkTavoRange"),
    });

const automation::AutomationClass kQuantifyReportClass = automation::Creatable<QR>(
    "RkTavoQuantifyReport",
    {.clsid = GuidOf("{8300B180-4BA9-11D1-B608-00A024D63828}"),
     .iid = GuidOf("{8300B181-4BA9-11D1-B608-00A024D63828}"),
     .help = "A quantify report."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoQuantifyReportItem"),
        ReadOnly(1, "_Count", &QR::GetCount, "", "Obsolete. The number of objects in the collection.").Hidden(),
        ReadOnly(2, "Area", &Indexed<QR, CRkTavoQuantifyReportItem>::Long<&QP::area>, "Index", "Obsolete. Area."),
        ReadOnly(3, "MaxValue", &RangeBound<QR, CRkTavoQuantifyReportItem, true>, "Index", "Obsolete. Largest value."),
        ReadOnly(4, "Mean", &Indexed<QR, CRkTavoQuantifyReportItem>::Float<&QP::mean>, "Index", "Obsolete. Mean."),
        ReadOnly(5, "MinValue", &RangeBound<QR, CRkTavoQuantifyReportItem, false>, "Index",
                 "Obsolete. Smallest value."),
        ReadOnly(6, "Percent", &Indexed<QR, CRkTavoQuantifyReportItem>::Float<&QP::percent>, "Index",
                 "Obsolete. Percent of the image."),
        ReadOnly(7, "StdDeviation", &Indexed<QR, CRkTavoQuantifyReportItem>::Float<&QP::standardDeviation>, "Index",
                 "Obsolete. Standard deviation."),
        ReadOnly(8, "Surface", &Indexed<QR, CRkTavoQuantifyReportItem>::Float<&QP::surface>, "Index",
                 "Obsolete. Calibrated area."),
    },
    &kTavoObjectsClass);

namespace {
const automation::MemberContribution kHistogramMethods(
    kVisionControlName,
    {
        Method(47, "Histogram", &Histogram,
               "SourceImage As RkTavoImage, Histogram, [NumberOfClasses], [MinValue], [MaxValue], [HistogramReport], "
               "[MaskImage]",
               "Computes the histogram of an image."),
        Method(49, "Equalize", &Equalize,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, Histogram, HistogramReport As "
               "RkTavoHistogramReport, MinValue, MaxValue, [MaskImage]",
               "Equalises an image with a histogram."),
        Method(131, "Equalize2", &Equalize2,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, [HistogramReport], [MinValue], [MaxValue], "
               "[MaskImage]",
               "Equalises an image."),
        Method(268, "Histogram2", &Histogram2,
               "SourceImage As RkTavoImage, HistogramReport As RkTavoHistogramReport, [HistogramOptions], [MaskImage]",
               "Computes the histogram of an image into a report."),
        Method(70, "Quantify", &Quantify,
               "SourceImage As RkTavoImage, GlobalReport As RkTavoQuantifyReport, RegionReport As "
               "RkTavoQuantifyReport, [MaskImage]",
               "Measures the statistics of an image and of each labelled region of a mask."),
        Method(113, "CreateRkTavoHistogramReport", &CreateObjectMethod<HR>, "",
               "Creates an RkTavoHistogramReport object.")
            .Returns("RkTavoHistogramReport"),
        Method(115, "CreateRkTavoQuantifyReport", &CreateObjectMethod<QR>, "",
               "Creates an RkTavoQuantifyReport object.")
            .Returns("RkTavoQuantifyReport"),
        Method(287, "CreateRkTavoHistogramOptions", &CreateObjectMethod<HO>, "",
               "Creates an RkTavoHistogramOptions object.")
            .Returns("RkTavoHistogramOptions"),
    });
}  // namespace
