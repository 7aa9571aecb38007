// Line and region profiles with their report, the centroid, and linear averages with theirs.
#include <cmath>
#include <cstddef>

#include "vision/analysis/record_faces.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/regions/regions.h"
#include "vision/core/shapes/shape_collections.h"
#include "vision/core/shapes/shape_faces.h"
#include "vision/core/shapes/shapes.h"

using automation::Method;
using automation::Property;
using automation::ReadOnly;

// ---- Profile report ----

class CRkTavoProfileReportItem : public CRkTavoRecordItem<Priv_LineProfileReport> {
    // Library record plus the parts a client reads as objects: range and rectangle are windows
    // into the record itself, while the coordinates and the converted samples live beside it and
    // are filled by the compute functions below.
    RK_DECLARE_CLASS(CRkTavoProfileReportItem)
  public:
    // AddSubObject ties range and rectangle to the record by byte offset, so a library write to
    // pixelRange or boundingRect shows through them with no copying. The coordinates are a
    // collection of their own, because the library returns them in a separate array.
    CRkTavoProfileReportItem()
        : m_range(AddSubObject<CRkTavoRange>(offsetof(Priv_LineProfileReport, pixelRange))),
          m_rectangle(AddSubObject<CRkTavoRectangle>(offsetof(Priv_LineProfileReport, boundingRect))),
          m_coordinates(NewRecordCollection<CRkTavoPoints>()) {}
    // Releases only the coordinates. The range and rectangle were registered through AddSubObject,
    // and the base destructor detaches and releases them, so releasing them here as well would
    // drop one reference too many.
    ~CRkTavoProfileReportItem() override { m_coordinates->Release(); }
    CRkTavoRange* Range() const { return m_range; }
    CRkTavoRectangle* Rectangle() const { return m_rectangle; }
    CRkTavoPoints* Coordinates() const { return m_coordinates; }
    CDataBuffer& Profile() { return m_profile; }

  private:
    // Borrowed from the base's sub-object list, as is m_rectangle; neither is released by this
    // class.
    CRkTavoRange* m_range;
    CRkTavoRectangle* m_rectangle;
    CRkTavoPoints* m_coordinates;
    // Samples already converted for the client, not a view of the record: setting PixelCount
    // through the item's face leaves this buffer as it is.
    CDataBuffer m_profile;
};

// Item i and record i describe the same profile, which is why the compute functions take ItemAt(0)
// and RecordAt(0) together.
class CRkTavoProfileReport : public CRkTavoObjects<CRkTavoProfileReportItem, CRkTavoVisionObjectArray> {
    RK_DECLARE_CLASS(CRkTavoProfileReport)
};

class COleRkTavoProfileReportItem : public COleRkTavoRecordFace<CRkTavoProfileReportItem> {
    RK_DECLARE_CLASS(COleRkTavoProfileReportItem)
  public:
    // Static, so that the collection's face can hold it as a plain function pointer (see
    // SetWrapper) and call it when a client asks for an item.
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
        return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoProfileReportItem>(),
                                      RuntimeClassOf<CRkTavoProfileReportItem>(), extra);
    }
    // The client gets an array of its own; changing its elements does not change the item's
    // samples.
    VARIANT GetProfileArray() { return Item().Profile().GetVariantCopy(); }
    IDispatch* GetBoundingRectangle() {
        return COleRkTavoRectangle::FindOrCreate(nullptr, Item().Rectangle(), nullptr);
    }
    IDispatch* GetCoordinates() { return COleRkTavoPoints::FindOrCreate(nullptr, Item().Coordinates(), nullptr); }
    IDispatch* GetPixelRange() { return COleRkTavoRange::FindOrCreate(nullptr, Item().Range(), nullptr); }
};

// Besides handing out items, this face answers the older indexed properties directly, reading them
// from the record, the box or the range of the item at a 1-based index.
class COleRkTavoProfileReport : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoProfileReport)
  public:
    // A new face gets an empty model at once, so a report a client has just created can be passed
    // to a profile method, which then makes its one record.
    COleRkTavoProfileReport() {
        SetObject(NewRecordCollection<CRkTavoProfileReport>());
        SetWrapper(&COleRkTavoProfileReportItem::FindOrCreate);
    }
    CRkTavoProfileReport& Report() { return ModelOf<CRkTavoProfileReport>(*this); }
    long GetCount() { return Report().GetCount(); }
    // The index is 1-based and checked by ItemAtIndex. The result is a reference to the item's
    // record, not a copy.
    Priv_LineProfileReport& At(long index) {
        return static_cast<CRkTavoProfileReportItem*>(ItemAtIndex(*this, index))->Data();
    }
    // The rectangle's parts, through the item's rectangle, truncated toward zero.
    TavoRectangle& Box(long index) {
        return static_cast<CRkTavoProfileReportItem*>(ItemAtIndex(*this, index))->Rectangle()->Data();
    }
    // The sum is taken before truncation, so both fractions count: left 10.6 and width 5.6 give
    // 16.2 and return 16, where truncating each part first would give 15.
    long GetEndPointX(long index) {
        const TavoRectangle& r = Box(index);
        return static_cast<long>(r.left + r.width);
    }
    long GetEndPointY(long index) {
        const TavoRectangle& r = Box(index);
        return static_cast<long>(r.top + r.height);
    }
    // Truncation goes toward zero on both sides of the origin: 12.9 becomes 12 and -0.5 becomes 0.
    long GetStartPointX(long index) { return static_cast<long>(Box(index).left); }
    long GetStartPointY(long index) { return static_cast<long>(Box(index).top); }
    // The range object views pixelRange inside the record, so this is the record's current maximum
    // even though it is reached through the sub-object.
    float GetMaxValue(long index) {
        return static_cast<CRkTavoProfileReportItem*>(ItemAtIndex(*this, index))->Range()->Data().maximum;
    }
    float GetMinValue(long index) {
        return static_cast<CRkTavoProfileReportItem*>(ItemAtIndex(*this, index))->Range()->Data().minimum;
    }
};

// The parent named here is not always the direct C++ base. CRkTavoRecordItem and
// COleRkTavoRecordFace are templates that declare no runtime class, so the item names CRkObject
// and its face names COleDisp.
RK_IMPLEMENT_MODEL(CRkTavoProfileReportItem, CRkObject, "CRkTavoProfileReportItem")
RK_IMPLEMENT_MODEL(CRkTavoProfileReport, CRkTavoRecordArray, "CRkTavoProfileReport")
RK_IMPLEMENT_MODEL(COleRkTavoProfileReportItem, COleDisp, "COleRkTavoProfileReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoProfileReport, COleRkTavoObjects, "COleRkTavoProfileReport")

// ---- Linear averages report ----

class CRkTavoLinearAveragesReport : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoLinearAveragesReport)
  public:
    // Index k goes with method bit 1 << k and with Averages<k>: the rising diagonals are index 2
    // and bit 4. A change of order here has to be made in the library call, the property table and
    // the enumeration too.
    CDataBuffer averages[4];  // columns, rows, rising diagonals, falling diagonals
};

class COleRkTavoLinearAveragesReport : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoLinearAveragesReport)
  public:
    // As with the profile report, the face starts with a model of its own, here holding four
    // buffers that ComputeLinearAverages fills.
    COleRkTavoLinearAveragesReport() { SetObject(CreateObject<CRkTavoLinearAveragesReport>()); }
    CRkTavoLinearAveragesReport& Report() { return ModelOf<CRkTavoLinearAveragesReport>(*this); }
    // The kind is a template argument, so each property of the table gets its own function pointer
    // without four hand-written getters.
    template <int Kind>
    static VARIANT Averages(COleRkTavoLinearAveragesReport& face) {
        return face.Report().averages[Kind].GetVariantCopy();
    }
};

RK_IMPLEMENT_MODEL(CRkTavoLinearAveragesReport, CRkObject, "CRkTavoLinearAveragesReport")
RK_IMPLEMENT_MODEL(COleRkTavoLinearAveragesReport, COleDisp, "COleRkTavoLinearAveragesReport")

namespace {

// The samples of a profile as the client reads them: the element type follows the image type, and
// 16-bit unsigned samples keep all their bits in 32-bit elements.
void FillProfileArray(CDataBuffer& buffer, const Priv_LineProfileReport& record, int32_t imageType) {
    // Takes the smaller of the record's count and the real length of the sample array, so the loop
    // can't read past the samples: a count of 16 over 10 stored samples converts 10.
    const long count = std::min<long>(record.pixelCount, CountOf(record.samples));
    const float* samples = ElementsOf<float>(record.samples);
    // Bytes are the starting choice and the tests below replace it for three image types; every
    // other image type keeps VT_UI1.
    VARTYPE type = VT_UI1;
    if (imageType == kTavoImageI16) type = VT_I2;
    if (imageType == kTavoImageSGL) type = VT_R4;
    if (imageType == kTavoImageU16) type = VT_I4;
    // Zero and negative counts both end here. The reset matters when a report is used again, since
    // otherwise the samples of its previous profile would stay in the buffer.
    if (count <= 0) {
        buffer.Reset();
        return;
    }
    buffer.Create(type, count);
    for (long i = 0; i < count; ++i) {
        void* element = buffer.GetElementPtr(type, i);
        // Going through 64 bits keeps the conversion from float defined for values the target type
        // can't hold. The later narrowing keeps the low bits: 200.9 becomes 200, and 300 stored in
        // a byte becomes 44.
        const auto whole = static_cast<int64_t>(samples[i]);  // toward zero
        switch (type) {
            case VT_I2:
                *static_cast<int16_t*>(element) = static_cast<int16_t>(whole);
                break;
            // Float images take the sample itself, not the truncated whole, so fractions survive.
            case VT_R4:
                *static_cast<float*>(element) = samples[i];
                break;
            // A 16-bit unsigned sample of 40000 stays 40000 here; a 16-bit signed element would
            // show it as -25536.
            case VT_I4:
                *static_cast<int32_t*>(element) = static_cast<int32_t>(whole);
                break;
            default:
                *static_cast<uint8_t*>(element) = static_cast<uint8_t>(whole);
                break;
        }
        // Closes the access that GetElementPtr opened in this pass of the loop; the two calls have
        // to stay paired.
        buffer.UnaccessData();
    }
}

// A failed query gives -1, which ComputeLineProfile tests as a negative type before it reads the
// library's error.
int32_t ImageTypeOf(const TavoImage* image) {
    TavoImageInfo info{};
    return tavoGetImageInfo(image, &info) ? info.imageType : -1;
}

// The shared worker of both line-profile methods: 0 when the profile was taken, else the error.
long ComputeLineProfile(IDispatch* sourceImage, float x1, float y1, float x2, float y2, CRkTavoProfileReport& report) {
    // The opened image has to outlive both library uses below, the profile call and the type
    // query, so it is held for the whole function.
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    {
        // The access is confined to this block because SingleRecord may resize the array. The item
        // and record are fetched only after it closes, so no address from before the resize is
        // used.
        ArrayDataAccess access(&report);
        SingleRecord(access.Get(), LayoutOf<Priv_LineProfileReport>());
    }
    auto* item = report.ItemAt(0);
    auto* record = static_cast<Priv_LineProfileReport*>(report.RecordAt(0));
    long status;
    {
        // The library writes the sample coordinates straight into the item's own array. CallStatus
        // runs inside the block, while the error still belongs to this call.
        ArrayDataAccess points(item->Coordinates());
        status = CallStatus(tavoPrivLineProfile(image, record, x1, y1, x2, y2, points.Get()));
    }
    // On this path the item's sample buffer has not been touched; it is rewritten only after a
    // successful call.
    if (status) return status;
    // The samples arrive as floats whatever the image was, so the element type for the client has
    // to be asked of the source image.
    const int32_t type = ImageTypeOf(image);
    if (type < 0) return GetLastVisionError();
    FillProfileArray(item->Profile(), *record, type);
    return 0;
}

CRkTavoProfileReport& ProfileReportArgument(IDispatch* report) {
    return FaceArgument<COleRkTavoProfileReport>(report, "RkTavoProfileReport").Report();
}

// Older form with whole-pixel end points, which returns the samples twice: in the report and as a
// separate array.
long LineProfile(CTavoVisionCtrl& vision, IDispatch* sourceImage, long x1, long y1, long x2, long y2,
                 VARIANT* profileArray, IDispatch* profileReport) {
    if (!profileArray) RaiseIllegal();
    // Emptied before the report is resolved and the profile computed, so the argument no longer
    // carries its earlier value through those steps.
    ResetVariantType(profileArray, VT_EMPTY);
    CRkTavoProfileReport& report = ProfileReportArgument(profileReport);
    // Float holds every whole number up to 16777216 exactly, so ordinary pixel coordinates pass
    // through this conversion unchanged.
    const long status = ComputeLineProfile(sourceImage, static_cast<float>(x1), static_cast<float>(y1),
                                           static_cast<float>(x2), static_cast<float>(y2), report);
    // Item 0 exists here even when the library call failed, because ComputeLineProfile sets the
    // report to one record before it calls the library.
    VariantClear(profileArray);
    *profileArray = report.ItemAt(0)->Profile().GetVariantCopy();
    return vision.HandleError(status);
}

// Takes the end points from a line object. They stay floats all the way to the library, so
// positions between pixels are kept, unlike the whole numbers of LineProfile.
long LineProfile2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* line, IDispatch* profileReport) {
    auto* face =
        static_cast<COleRkTavoLine*>(ShapeFromDispatchArg(line, RuntimeClassOf<COleRkTavoLine>(), "RkTavoLine"));
    CRkTavoLine& shape = face->Shape();
    CRkTavoProfileReport& report = ProfileReportArgument(profileReport);
    // Both points are copied by value, so the call below works on fixed coordinates and holds no
    // reference into the line object.
    const TavoPoint end = shape.End()->Data();
    const TavoPoint start = shape.Start()->Data();
    return vision.HandleError(ComputeLineProfile(sourceImage, start.x, start.y, end.x, end.y, report));
}

// The profile along the boundaries of the active regions into the report's one record: 0 when it was
// taken, else the error.
long ComputeRegionsProfile(const TavoImage* image, CRkTavoRegions& regions, CRkTavoProfileReport& report) {
    // Comes before the report is cut to one record, so the regions are checked while the report
    // still has its old contents.
    regions.CheckModifiable();
    {
        ArrayDataAccess access(&report);
        SingleRecord(access.Get(), LayoutOf<Priv_LineProfileReport>());
    }
    // Fetched after the access has closed, for the same reason as in ComputeLineProfile: the
    // resize may have moved the record.
    auto* item = report.ItemAt(0);
    auto* record = static_cast<Priv_LineProfileReport*>(report.RecordAt(0));
    ScopedROI roi(regions.BuildROI());
    // WithArray opens the coordinates for writing, runs the call and takes its status before
    // closing them, which does in one expression what ComputeLineProfile spells out as a block.
    const long status = WithArray(
        item->Coordinates(), [&](TavoHandle* points) { return tavoPrivROIProfile(image, record, points, roi.Get()); });
    if (status) return status;
    // The region profile's samples are handed out as they are, single precision.
    CDataBuffer& buffer = item->Profile();
    // Same bound as in FillProfileArray. It also keeps the block copy below within the library's
    // array.
    const long count = std::min<long>(record->pixelCount, CountOf(record->samples));
    if (count > 0) {
        buffer.Create(VT_R4, count);
        // A plain byte copy is right only because VT_R4 elements and the library's samples are
        // both 4-byte floats; another element type would need a conversion loop.
        std::memcpy(buffer.AccessData(), ElementsOf<float>(record->samples), count * sizeof(float));
        buffer.UnaccessData();
    } else {
        buffer.Reset();
    }
    return 0;
}

// Resolves both object arguments before opening the image, then leaves the work to
// ComputeRegionsProfile, which ViewerRegionsProfile shares.
long RegionsProfile(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* regions, IDispatch* profileReport) {
    auto& regionsFace = *static_cast<COleRkTavoRegions*>(
        ObjectFromDispatchArg(regions, RuntimeClassOf<COleRkTavoRegions>(), "RkTavoRegions", TRUE));
    CRkTavoProfileReport& report = ProfileReportArgument(profileReport);
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    return vision.HandleError(ComputeRegionsProfile(image, regionsFace.Regions(), report));
}

// The viewer's regions' own form: the profile of the viewer's image, the points as two arrays of
// whole pixels. A library failure is raised.
void ViewerRegionsProfile(COleRkTavoRegions& face, VARIANT* profileArray, IDispatch* profileReport, VARIANT* x,
                          VARIANT* y) {
    CRkTavoRegions& regions = face.Regions();
    // This form takes no image argument; it reads the image from the viewer, so the regions have
    // to belong to one.
    if (!regions.IsViewerRegions()) face.ViewerOnly();
    if (!profileArray || !x || !y) RaiseIllegal();
    // All three outputs are reset together, before any step that can raise further down.
    for (VARIANT* v : {profileArray, x, y}) ResetVariantType(v, VT_EMPTY);
    CRkTavoProfileReport& report = ProfileReportArgument(profileReport);
    regions.CheckModifiable();
    const TavoImage* image = regions.ViewerImage();
    if (!image) RaiseError(kScodeInvalidArgument, kStrInvalidImage);
    // The method returns nothing, so a library error can reach the client only as a raised error,
    // not as the status code that the control's methods return.
    if (const long status = ComputeRegionsProfile(image, regions, report)) RaiseVisionError(status);
    auto* item = report.ItemAt(0);
    const auto* record = static_cast<const Priv_LineProfileReport*>(report.RecordAt(0));
    CRkTavoRecordArray* coordinates = item->Coordinates();
    // Bounded by both counts: 100 coordinates with a pixel count of 80 give 80 points, and a
    // negative pixel count is raised to 0 first and gives none.
    const long count =
        std::min(coordinates->RecordCount(), static_cast<long>(std::max<int32_t>(0, record->pixelCount)));
    std::vector<TavoPoint> points;
    for (long i = 0; i < count; ++i) points.push_back(*static_cast<const TavoPoint*>(coordinates->RecordAt(i)));
    const auto n = static_cast<ULONG>(points.size());
    // One loop builds both arrays; the pointer to member picks which coordinate of each point goes
    // to which output.
    for (auto [out, component] : {std::pair{x, &TavoPoint::x}, std::pair{y, &TavoPoint::y}}) {
        SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, n);
        if (!array) ThrowMemoryException();
        // SafeArrayPutElement takes the address of the index and copies the value, so both have to
        // be variables here. The vector starts at 0, matching the index into the points.
        for (LONG i = 0; i < static_cast<LONG>(n); ++i) {
            // Truncated toward zero, so 7.9 becomes 7 and -3.7 becomes -3.
            LONG value = static_cast<LONG>(std::trunc(points[i].*component));
            SafeArrayPutElement(array, &i, &value);
        }
        // The output is described as an array only once the array exists and its elements have
        // been put, and from then on the caller owns it.
        out->vt = VT_ARRAY | VT_I4;
        out->parray = array;
    }
    *profileArray = item->Profile().GetVariantCopy();
}
// Returns the centre through two plain floats. The library fills a local point, and the outputs
// are taken from it only on success, so a failure gives 0, 0 whatever the library left there.
long Centroid(CTavoVisionCtrl& vision, IDispatch* sourceImage, float* x, float* y, Optional maskImage) {
    if (!x || !y) RaiseIllegal();
    RkTavoBufferPtr source(sourceImage), mask;
    const TavoImage* image = source.OpenForReading();
    const TavoImage* maskPixels = OpenOptionalImage(mask, maskImage);
    TavoPoint centre{0, 0};  // what a failure hands out
    const long ok = tavoCentroid(image, &centre, maskPixels);
    *x = ok ? centre.x : 0.0f;
    *y = ok ? centre.y : 0.0f;
    return vision.Finish(ok);
}

// Writes the centre straight into the caller's point object. Unlike Centroid, this code puts no
// zeros in the point when the call fails.
long Centroid2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* centroid, Optional maskImage) {
    RkTavoBufferPtr source(sourceImage), mask;
    const TavoImage* image = source.OpenForReading();
    const TavoImage* maskPixels = OpenOptionalImage(mask, maskImage);
    auto* face =
        static_cast<COleRkTavoPoint*>(ShapeFromDispatchArg(centroid, RuntimeClassOf<COleRkTavoPoint>(), "RkTavoPoint"));
    long status;
    {
        // The point stays open for access just for the call, and the status is taken before the
        // block ends.
        StructDataAccess<TavoPoint> point(&face->Shape());
        status = CallStatus(tavoCentroid(image, point.Get(), maskPixels));
    }
    return vision.HandleError(status);
}

long ComputeLinearAverages(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* reportArgument, long method,
                           Optional rectangle) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    // The method is a sum of the bits 1, 2, 4 and 8, so every value from 1 to 15 is a valid mix
    // and a range check is enough. 5, for example, asks for columns (1) and rising diagonals (4);
    // 0 asks for nothing and is refused.
    if (method < 1 || method > 15) RaiseNotInEnumeration();
    CRkTavoLinearAveragesReport& report =
        FaceArgument<COleRkTavoLinearAveragesReport>(reportArgument, "RkTavoLinearAveragesReport").Report();
    // Used when no rectangle is given: it starts at the origin and has the largest signed 32-bit
    // height and width, so the method itself sets no limit.
    TavoRect rect = tavoMakeRect(0, 0, 0x7FFFFFFF, 0x7FFFFFFF);
    if (auto* face = static_cast<COleRkTavoRectangle*>(
            ShapeFromVariantArg(rectangle.Get(), RuntimeClassOf<COleRkTavoRectangle>(), "RkTavoRectangle"))) {
        // tavoMakeRect takes top, left, height, width, not the left-first order common elsewhere.
        // Swapping a pair would still compile, since all four are whole numbers.
        const TavoRectangle& r = face->Shape().Data();
        rect = tavoMakeRect(RoundFloatToLong(r.top), RoundFloatToLong(r.left), RoundFloatToLong(r.height),
                            RoundFloatToLong(r.width));
    }
    // The results go to temporary arrays first, so a failed call leaves the averages already in
    // the report unchanged.
    LocalLibraryArray arrays[4];
    const long ok =
        tavoPrivLinearAverages(image, rect, method, arrays[0].Get(), arrays[1].Get(), arrays[2].Get(), arrays[3].Get());
    if (ok) {
        for (int k = 0; k < 4; ++k) {
            CDataBuffer& buffer = report.averages[k];
            const long count = CountOf(arrays[k].Get());
            // An empty result clears its buffer, so a report used for all four averages and then
            // for columns alone does not go on showing old rows when the library returns none.
            if (count == 0) {
                buffer.Reset();
                continue;
            }
            buffer.Create(VT_R4, count);
            void* from = nullptr;
            tavoPrivHandleAccessData(arrays[k].Get(), &from);
            // The byte count rests on float elements in the library's array, matching the VT_R4
            // buffer created just above.
            std::memcpy(buffer.AccessData(), from, count * sizeof(float));
            buffer.UnaccessData();
        }
    }
    return vision.Finish(ok);
}

// 15 is 1 + 2 + 4 + 8, all four averages; the rest is shared with LinearAverages2.
long LinearAverages(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* report, Optional rectangle) {
    return ComputeLinearAverages(vision, sourceImage, report, 15, rectangle);
}

using PI = COleRkTavoProfileReportItem;
using PR = COleRkTavoProfileReport;
using PF = Field<PI>;
using PX = Indexed<PR, CRkTavoProfileReportItem>;
using LA = COleRkTavoLinearAveragesReport;

}  // namespace

// The numbers are dispatch ids. Clients compiled against the interface store them, so an existing
// member has to keep its number. The three plain fields can be set; the sample array and
// sub-objects can only be read.
const automation::AutomationClass kProfileReportItemClass = automation::Interface<PI>(
    "RkTavoProfileReportItem",
    {.iid = GuidOf("{89747460-7C05-4DE4-868F-F6E55C8EF6E5}"), .help = "The profile of one line or boundary."},
    {
        Property(1, "PixelCount", &PF::Long<&Priv_LineProfileReport::pixelCount>,
                 &PF::SetLong<&Priv_LineProfileReport::pixelCount>, "", "Number of pixels on the profile."),
        Property(2, "Mean", &PF::Float<&Priv_LineProfileReport::mean>, &PF::SetFloat<&Priv_LineProfileReport::mean>, "",
                 "Mean of the pixel values."),
        Property(3, "StandardDeviation", &PF::Float<&Priv_LineProfileReport::standardDeviation>,
                 &PF::SetFloat<&Priv_LineProfileReport::standardDeviation>, "", "Standard deviation of the values."),
        ReadOnly(4, "ProfileArray", &PI::GetProfileArray, "", "The pixel values along the profile."),
        ReadOnly(5, "BoundingRectangle", &PI::GetBoundingRectangle, "", "Bounding rectangle of the profile.")
            .Returns("RkTavoRectangle"),
        ReadOnly(6, "Coordinates", &PI::GetCoordinates, "", "The coordinates of every sample.").Returns("RkTavoPoints"),
        ReadOnly(7, "PixelRange", &PI::GetPixelRange, "", "Smallest and largest value.").Returns("RkTavoRange"),
    });

// Fields of the record itself go through PX, the indexed helper, while values that need the box or
// the range use the report's own getters. Both count items from 1.
const automation::AutomationClass kProfileReportClass = automation::Creatable<PR>(
    "RkTavoProfileReport",
    {.clsid = GuidOf("{6D2A8D80-4BC3-11D1-B608-00A024D63828}"),
     .iid = GuidOf("{6D2A8D81-4BC3-11D1-B608-00A024D63828}"),
     .help = "A profile report."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoProfileReportItem"),
        ReadOnly(1, "_Count", &PR::GetCount, "", "Obsolete. The number of objects in the collection.").Hidden(),
        ReadOnly(2, "PixelCount", &PX::Long<&Priv_LineProfileReport::pixelCount>, "Index", "Obsolete. Pixel count."),
        ReadOnly(3, "EndPointX", &PR::GetEndPointX, "Index", "Obsolete. X-coordinate of the end point."),
        ReadOnly(4, "EndPointY", &PR::GetEndPointY, "Index", "Obsolete. Y-coordinate of the end point."),
        ReadOnly(5, "MaxValue", &PR::GetMaxValue, "Index", "Obsolete. Largest value."),
        ReadOnly(6, "Mean", &PX::Float<&Priv_LineProfileReport::mean>, "Index", "Obsolete. Mean value."),
        ReadOnly(7, "MinValue", &PR::GetMinValue, "Index", "Obsolete. Smallest value."),
        ReadOnly(8, "StartPointX", &PR::GetStartPointX, "Index", "Obsolete. X-coordinate of the start point."),
        ReadOnly(9, "StartPointY", &PR::GetStartPointY, "Index", "Obsolete. Y-coordinate of the start point."),
        ReadOnly(10, "StdDeviation", &PX::Float<&Priv_LineProfileReport::standardDeviation>, "Index",
                 "Obsolete. Standard deviation."),
    },
    &kTavoObjectsClass);

// The number in Averages<> is the index into the model's array, one less than the property's id
// here.
const automation::AutomationClass kLinearAveragesReportClass = automation::Creatable<LA>(
    "RkTavoLinearAveragesReport",
    {.clsid = GuidOf("{409545FE-0366-4FF1-9247-D39447B96166}"),
     .iid = GuidOf("{4A4825F7-883D-4060-AF67-4B30CEE1DB1C}"),
     .help = "The mean values of the columns, rows and diagonals of an image."},
    {
        ReadOnly(1, "ColumnAverages", &LA::Averages<0>, "", "The mean pixel value of each column."),
        ReadOnly(2, "RowAverages", &LA::Averages<1>, "", "The mean pixel value of each row."),
        ReadOnly(3, "RisingDiagonalAverages", &LA::Averages<2>, "",
                 "The mean pixel value of each diagonal from lower left to upper right."),
        ReadOnly(4, "FallingDiagonalAverages", &LA::Averages<3>, "",
                 "The mean pixel value of each diagonal from upper left to lower right."),
    });

namespace {
// The four single values are separate bits, so clients can add them; ComputeLinearAverages checks
// the sum against 1 to 15.
const automation::Enumeration kLinearAveragesMethods(
    "RkTavoLinearAveragesMethods",
    {{"rktavoLinearAveragesMethodColumnAverages", 1, "The mean of each column."},
     {"rktavoLinearAveragesMethodRowAverages", 2, "The mean of each row."},
     {"rktavoLinearAveragesMethodRisingDiagonalAverages", 4,
      "The mean of each diagonal from lower left to upper right."},
     {"rktavoLinearAveragesMethodFallingDiagonalAverages", 8,
      "The mean of each diagonal from upper left to lower right."},
     {"rktavoLinearAveragesMethodAllAverages", 15, "All four."}},
    "Which linear averages to compute; the values combine.");

// Adds a member to the regions class from here, so the profile code stays together with the report
// it fills.
const automation::MemberContribution kViewerRegionsProfile(
    "RkTavoRegions",
    {Method(6, "RegionsProfile", &ViewerRegionsProfile, "ProfileArray, ProfileReport, XCoordinates, YCoordinates",
            "<strong>Obsolete</strong>&#8212;Use    instead.Calculates the profile of the pixels along the boundary "
            "of a region of interest.")});

// LinearAverages2 binds directly to ComputeLinearAverages, whose parameter order therefore has to
// follow the argument list given here. Entries are known by their id, not by their place in the
// list.
const automation::MemberContribution kProfileMethods(
    kVisionControlName,
    {
        Method(48, "Centroid", &Centroid, "SourceImage As RkTavoImage, xCentroid, yCentroid, [MaskImage]",
               "Computes the centroid of an image."),
        Method(146, "LinearAverages", &LinearAverages,
               "SourceImage As RkTavoImage, LinearAveragesReport As RkTavoLinearAveragesReport, [Rectangle]",
               "Computes the mean pixel value of every column, row and diagonal."),
        Method(217, "Centroid2", &Centroid2, "SourceImage As RkTavoImage, Centroid As RkTavoPoint, [MaskImage]",
               "Computes the centroid of an image into a point."),
        Method(387, "LinearAverages2", &ComputeLinearAverages,
               "SourceImage As RkTavoImage, LinearAveragesReport As RkTavoLinearAveragesReport, "
               "Method As RkTavoLinearAveragesMethods, [Rectangle]",
               "Computes the selected linear averages."),
        Method(74, "LineProfile", &LineProfile,
               "SourceImage As RkTavoImage, X1, Y1, X2, Y2, ProfileArray, ProfileReport As RkTavoProfileReport",
               "Computes the profile of the pixels along a line."),
        Method(253, "LineProfile2", &LineProfile2,
               "SourceImage As RkTavoImage, Line As RkTavoLine, ProfileReport As RkTavoProfileReport",
               "Computes the profile of the pixels along a line."),
        Method(127, "RegionsProfile", &RegionsProfile,
               "SourceImage As RkTavoImage, Regions As RkTavoRegions, ProfileReport As RkTavoProfileReport",
               "Calculates the profile of the pixels along the boundary of the specified regions. "),
        Method(119, "CreateRkTavoProfileReport", &CreateObjectMethod<PR>, "", "Creates an RkTavoProfileReport object.")
            .Returns("RkTavoProfileReport"),
        Method(266, "CreateRkTavoLinearAveragesReport", &CreateObjectMethod<LA>, "",
               "Creates an RkTavoLinearAveragesReport object.")
            .Returns("RkTavoLinearAveragesReport"),
    });
}  // namespace
