/*
 * Exposes particle measurements and particle selection criteria to automation clients. Model items
 * sit over library records and reach nested rectangles, points and ranges through byte offsets,
 * while the faces turn record fields into properties. The full and basic reports offer the same
 * data twice, through item objects and through indexed properties on the collection. The
 * discrimination data is built differently: it owns one resizable handle and caches the first
 * element and the count, so its count has to be set before an entry can be used. The tables at the
 * end bind names and ids to these functions and add the create methods to the vision control.
 */
#include "vision/analysis/particle_reports.h"

#include <cstddef>
#include <limits>

#include "vision/core/control/create_method.h"

using automation::Method;
using automation::Property;
using automation::ReadOnly;

// Both parts are located by byte offset within the record, so offsetof keeps them correct if
// fields move. The field type must still match the sub-object class: a rectangle for boundingRect
// and a point for segmentMaxPoint.
CRkTavoFullParticleReportItem::CRkTavoFullParticleReportItem()
    : m_rectangle(AddSubObject<CRkTavoRectangle>(offsetof(Priv_ComplexParticleReport, boundingRect))),
      m_point(AddSubObject<CRkTavoPoint>(offsetof(Priv_ComplexParticleReport, segmentMaxPoint))) {}
CRkTavoBasicParticleReportItem::CRkTavoBasicParticleReportItem()
    : m_rectangle(AddSubObject<CRkTavoRectangle>(offsetof(Priv_BasicParticleReport, boundingRect))) {}
// This record stores its point in centerOfMass, not in segmentMaxPoint as the full report does,
// although both are shown through CRkTavoPoint.
CRkTavoParticleReportItem::CRkTavoParticleReportItem()
    : m_rectangle(AddSubObject<CRkTavoRectangle>(offsetof(Priv_ParticleReport, boundingRect))),
      m_center(AddSubObject<CRkTavoPoint>(offsetof(Priv_ParticleReport, centerOfMass))) {}
// The range holds the limits for the chosen parameter and is edited through its own object, so
// SetParameter below never touches it.
CRkTavoParticleSelectionDataItem::CRkTavoParticleSelectionDataItem()
    : m_range(AddSubObject<CRkTavoRange>(offsetof(Priv_ParticleSelectionDataItem, range))) {}

void COleRkTavoParticleSelectionDataItem::SetParameter(short parameter) {
    // Accepts 0 to 49 inclusive: 49 is stored, 50 and -1 raise. Checking before the record is
    // opened leaves the earlier parameter unchanged when the value is refused.
    if (parameter < 0 || parameter > 49) RaiseNotInEnumeration();
    StructDataAccess<Priv_ParticleSelectionDataItem> access(&Item());
    access->parameter = parameter;
}

// Lends out the object's own handle, not a copy, so the entries seen through it change with later
// calls to SetCount. A null m_first means no entries have been set up yet, and that raises an
// error instead of handing out an empty handle.
const TavoHandle* COleRkTavoDiscriminationData::GetEntries() {
    if (!m_first) RaiseNoData("RkTavoDiscriminationData");
    return &m_entries;
}

// Resizes the entry array and then refreshes the cached pointer and count that Entry relies on.
// Existing entries keep their values when the array grows, and those past the new end are dropped
// when it shrinks.
void COleRkTavoDiscriminationData::SetCount(long count) {
    // Zero is refused along with negative numbers, so this method cannot empty the array again
    // once it has entries.
    if (count < 1) RaiseError(kScodeInvalidArgument, kStrValueMustBePositive, -1);
    // The old size is read from the handle itself, not from m_count, so the comparison and the
    // loop below work from what is really allocated.
    const long old = CountOf(&m_entries);
    if (count != old) {
        // The status is checked before the elements are touched, since the loop below writes into
        // the space this call is meant to provide.
        CheckHandleStatus(tavoPrivHandleResize(&m_entries, sizeof(Priv_ParticleSelectionDataItem), count));
        // Fetched only after the resize, because resizing may move the block and leave an earlier
        // element pointer, m_first included, aiming at the old place.
        auto* entries = ElementsOf<Priv_ParticleSelectionDataItem>(&m_entries);
        // Resets just the added entries, so no uninitialised criteria reach the library. Growing
        // from 2 to 5 clears positions 2, 3 and 4 and keeps 0 and 1; shrinking from 5 to 2 starts
        // at 5 and does nothing.
        for (long i = old; i < count; ++i) entries[i] = {};
    }
    // Runs even when the size did not change. Both caches are taken from the handle together, so
    // the limit tested in Entry fits the block that m_first points to.
    m_first = ElementsOf<Priv_ParticleSelectionDataItem>(&m_entries);
    m_count = CountOf(&m_entries);
}

// Turns a client's 1-based index into an element. With m_count at 3, indexes 1 to 3 give elements
// 0 to 2, while 0 and 4 raise. With m_count at 0 even index 1 raises, so m_first is not followed.
// Don't keep the reference across SetCount, which may move the entries.
Priv_ParticleSelectionDataItem& COleRkTavoDiscriminationData::Entry(long index) {
    if (index - 1 < 0 || index - 1 >= m_count) RaiseError(kScodeInvalidArgument, kStrInvalidIndex, -1);
    return m_first[index - 1];
}

void COleRkTavoDiscriminationData::SetParameter(long index, short parameter) {
    // Looked up first, so a bad index is reported before a bad parameter when both are wrong.
    Priv_ParticleSelectionDataItem& entry = Entry(index);
    // Only what a full report holds: areas, holes, the rectangle's edges and segment to projection.
    const bool held = (parameter >= 0 && parameter <= 3) || (parameter >= 10 && parameter <= 13) ||
                      (parameter >= 16 && parameter <= 27);
    // The test leaves gaps at 4 to 9, at 14 and 15, and above 27: 13 is stored, 14 raises and 16
    // is stored again. This is narrower than the 0 to 49 allowed by the selection item, so a
    // parameter valid there may be refused here. The entry is not changed on refusal.
    if (!held) RaiseNotInEnumeration();
    entry.parameter = parameter;
}

// One line for each class, with a non-template base as the second argument.
// COleRkTavoDiscriminationData names COleDisp, not COleRkTavoObjects, and has no model class
// beside it, because it stores its records itself and is not a collection of items.
RK_IMPLEMENT_MODEL(CRkTavoFullParticleReportItem, CRkObject, "CRkTavoFullParticleReportItem")
RK_IMPLEMENT_MODEL(CRkTavoBasicParticleReportItem, CRkObject, "CRkTavoBasicParticleReportItem")
RK_IMPLEMENT_MODEL(CRkTavoParticleReportItem, CRkObject, "CRkTavoParticleReportItem")
RK_IMPLEMENT_MODEL(CRkTavoParticleSelectionDataItem, CRkObject, "CRkTavoParticleSelectionDataItem")
RK_IMPLEMENT_MODEL(CRkTavoFullParticleReport, CRkTavoRecordArray, "CRkTavoFullParticleReport")
RK_IMPLEMENT_MODEL(CRkTavoBasicParticleReport, CRkTavoRecordArray, "CRkTavoBasicParticleReport")
RK_IMPLEMENT_MODEL(CRkTavoParticleReport, CRkTavoRecordArray, "CRkTavoParticleReport")
RK_IMPLEMENT_MODEL(CRkTavoParticleSelectionData, CRkTavoRecordArray, "CRkTavoParticleSelectionData")
RK_IMPLEMENT_MODEL(COleRkTavoFullParticleReportItem, COleDisp, "COleRkTavoFullParticleReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoBasicParticleReportItem, COleDisp, "COleRkTavoBasicParticleReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoParticleReportItem, COleDisp, "COleRkTavoParticleReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoParticleSelectionDataItem, COleDisp, "COleRkTavoParticleSelectionDataItem")
RK_IMPLEMENT_MODEL(COleRkTavoFullParticleReport, COleRkTavoObjects, "COleRkTavoFullParticleReport")
RK_IMPLEMENT_MODEL(COleRkTavoBasicParticleReport, COleRkTavoObjects, "COleRkTavoBasicParticleReport")
RK_IMPLEMENT_MODEL(COleRkTavoParticleReport, COleRkTavoObjects, "COleRkTavoParticleReport")
RK_IMPLEMENT_MODEL(COleRkTavoParticleSelectionData, COleRkTavoObjects, "COleRkTavoParticleSelectionData")
RK_IMPLEMENT_MODEL(COleRkTavoDiscriminationData, COleDisp, "COleRkTavoDiscriminationData")

namespace {

using FI = COleRkTavoFullParticleReportItem;
using BI = COleRkTavoBasicParticleReportItem;
using PI = COleRkTavoParticleReportItem;
using SI = COleRkTavoParticleSelectionDataItem;
using FR = COleRkTavoFullParticleReport;
using BR = COleRkTavoBasicParticleReport;
using PR = COleRkTavoParticleReport;
using SD = COleRkTavoParticleSelectionData;
using DD = COleRkTavoDiscriminationData;
using CP = Priv_ComplexParticleReport;
using FF = Field<FI>;
using FX = Indexed<FR, CRkTavoFullParticleReportItem>;
using BX = Indexed<BR, CRkTavoBasicParticleReportItem>;

constexpr const char* kObsolete = "<strong>Obsolete</strong>&#8212;Use    instead.";

// The full report's rectangle and point parts, truncated toward zero.
template <int Part>
long FullBox(FR& face, long index) {
    // RecordAt reaches the record by index without going through the item's rectangle object,
    // unlike BasicBox below. The reference is used at once and not kept.
    const TavoRectangle& r = FX::RecordAt(face, index).boundingRect;
    // Part selects by position: 0 left, 1 top, 2 width, 3 height. The array has just these four,
    // so no other Part may be instantiated.
    const float parts[] = {r.left, r.top, r.width, r.height};
    // The cast drops the fraction: 10.9 becomes 10 and -10.9 becomes -10. The value must fit in a
    // long.
    return static_cast<long>(parts[Part]);
}
template <bool Y>
long SegmentPoint(FR& face, long index) {
    // The axis is a template argument, so the two coordinates become two separate functions whose
    // addresses can go into the member table. SegmentPoint<true> gives y and SegmentPoint<false>
    // gives x, both cut toward zero.
    const TavoPoint& p = FX::RecordAt(face, index).segmentMaxPoint;
    return static_cast<long>(Y ? p.y : p.x);
}
// The basic report's rectangle parts, through the item's rectangle, rounded half away from zero.
template <int Part>
long BasicBox(BR& face, long index) {
    // ItemAtIndex returns a more general item type, and the static_cast is not checked at run
    // time. It relies on the basic report holding only CRkTavoBasicParticleReportItem objects.
    const TavoRectangle& r =
        static_cast<CRkTavoBasicParticleReportItem*>(ItemAtIndex(face, index))->Rectangle()->Data();
    const float parts[] = {r.left, r.top, r.width, r.height};
    // Rounds where FullBox truncates: an edge at 10.9 reads as 11 here and as 10 in the full
    // report, and 2.5 gives 3. Merging the two helpers would change the numbers that clients see.
    return RoundFloatToLong(parts[Part]);
}

// Returns a new string on each call, so its result has to be stored before c_str() is taken from
// it, as the constants below do.
std::string Old(const char* text) { return std::string(kObsolete) + text; }
// The tables receive c_str() pointers, so these strings live at namespace scope and stay
// unmodified, which keeps the pointers valid. They must also stay above the tables: objects in one
// source file are initialised in the order they are defined, and a table built earlier would read
// strings that don't exist yet.
const std::string kOldArea = Old("Number of pixels in the particle.");
const std::string kOldHoleArea = Old("Total surface area, in pixels, of all the holes in a particle.");
const std::string kOldHoleNumber = Old("Number of holes in the particle.");
const std::string kOldHolePerimeter =
    Old("Length of the perimeters of all the holes in the particle in user-defined units.");
const std::string kOldPerimeter = Old("Length of the particle perimeter in user-defined units.");
const std::string kOldSegmentMax = Old("Length, in pixels, of the longest segment in the convex hull of the particle.");
const std::string kOldSigmaX = Old("Sum of the particle pixels on the x-axis.");
const std::string kOldSigmaXX = Old("Sum of the particle pixels on the x-axis, squared.");
const std::string kOldSigmaXY = Old("Sum of the particle pixels on the x-axis and y-axis.");
const std::string kOldSigmaY = Old("Sum of the particle pixels on the y-axis.");
const std::string kOldSigmaYY = Old("Sum of the particle pixels on the y-axis, squared.");
const std::string kOldSurface = Old("Size of the particle, in user-defined units.");
// The four edge texts from here to kOldHeight serve both reports, IncludeRectLeft and its siblings
// in the full one and RectLeft and its siblings in the basic one. An edit to the wording shows up
// in both.
const std::string kOldLeft = Old("Left edge of the bounding rectangle of the particle.");
const std::string kOldTop = Old("Top edge of the bounding rectangle of the particle.");
const std::string kOldWidth = Old("Width of the bounding rectangle of the particle.");
const std::string kOldHeight = Old("Height of the bounding rectangle of the particle.");
const std::string kOldPointX = Old("X-coordinate of the left-most pixel in the SegmentMax of the particle.");
const std::string kOldPointY = Old("Y-coordinate of the left-most pixel in the SegmentMax of the particle.");
// Kept apart from kOldSurface because the basic report describes the same kind of value in
// different words.
const std::string kOldBasicSurface = Old("Surface area of the particle, in user-defined units.");

}  // namespace

// Plain numbers can be read and written, while the rectangle and the point have a getter only, so
// a client works on the returned sub-object and cannot swap in another one. The choice of Long or
// Float accessor has to follow the type of the record field: areas, counts and projections are
// Long, and perimeters, sigmas and the surface are Float.
const automation::AutomationClass kFullParticleReportItemClass = automation::Interface<FI>(
    "RkTavoFullParticleReportItem",
    {.iid = GuidOf("{C10C0F7C-9017-455A-AA5A-46E542AD5402}"), .help = "Contains information about a particle."},
    {
        Property(1, "Area", &FF::Long<&CP::area>, &FF::SetLong<&CP::area>, "", "Number of pixels in the particle."),
        Property(2, "HoleArea", &FF::Long<&CP::holeArea>, &FF::SetLong<&CP::holeArea>, "",
                 "Total surface area, in pixels, of all the holes in a particle."),
        Property(3, "HoleNumber", &FF::Long<&CP::holeNumber>, &FF::SetLong<&CP::holeNumber>, "",
                 "Number of holes in the particle."),
        Property(4, "HolePerimeter", &FF::Float<&CP::holePerimeter>, &FF::SetFloat<&CP::holePerimeter>, "",
                 "Length of the perimeters of all the holes in the particle in user-defined units."),
        ReadOnly(5, "BoundingRectangle", &SubObject<FI, COleRkTavoRectangle, &CRkTavoFullParticleReportItem::Rectangle>,
                 "", "Bounding rectangle of the particle.")
            .Returns("RkTavoRectangle"),
        Property(6, "Perimeter", &FF::Float<&CP::perimeter>, &FF::SetFloat<&CP::perimeter>, "",
                 "Length of the particle perimeter in user-defined units."),
        Property(7, "ProjectionX", &FF::Long<&CP::projectionX>, &FF::SetLong<&CP::projectionX>, "",
                 "Half of the sum of the horizontal segments in a particle that do not overlap another adjacent "
                 "horizontal segment."),
        Property(8, "ProjectionY", &FF::Long<&CP::projectionY>, &FF::SetLong<&CP::projectionY>, "",
                 "Half of the sum of the vertical segments in a particle that do not overlap another adjacent "
                 "vertical segment."),
        Property(9, "SegmentMax", &FF::Long<&CP::segmentMax>, &FF::SetLong<&CP::segmentMax>, "",
                 "Length, in pixels, of the longest segment in the convex hull of the particle."),
        ReadOnly(10, "SegmentMaxPoint", &SubObject<FI, COleRkTavoPoint, &CRkTavoFullParticleReportItem::SegmentPoint>,
                 "", "Coordinates of the left-most pixel in the SegmentMax of the particle.")
            .Returns("RkTavoPoint"),
        Property(11, "SigmaX", &FF::Float<&CP::sigmaX>, &FF::SetFloat<&CP::sigmaX>, "",
                 "Sum of the particle pixels on the x-axis."),
        Property(12, "SigmaXX", &FF::Float<&CP::sigmaXX>, &FF::SetFloat<&CP::sigmaXX>, "",
                 "Sum of the particle pixels on the x-axis, squared."),
        Property(13, "SigmaXY", &FF::Float<&CP::sigmaXY>, &FF::SetFloat<&CP::sigmaXY>, "",
                 "Sum of the particle pixels on the x-axis and y-axis."),
        Property(14, "SigmaY", &FF::Float<&CP::sigmaY>, &FF::SetFloat<&CP::sigmaY>, "",
                 "Sum of the particle pixels on the y-axis."),
        Property(15, "SigmaYY", &FF::Float<&CP::sigmaYY>, &FF::SetFloat<&CP::sigmaYY>, "",
                 "Sum of the particle pixels on the y-axis, squared."),
        Property(16, "Surface", &FF::Float<&CP::surface>, &FF::SetFloat<&CP::surface>, "",
                 "Size of the particle, in user-defined units."),
    });

// The ids are particular to this interface: BoundingRectangle is 1 and Area is 2, while the full
// report's item has Area at 1 and BoundingRectangle at 5. An id copied from one item table to the
// other would call the wrong member.
const automation::AutomationClass kBasicParticleReportItemClass = automation::Interface<BI>(
    "RkTavoBasicParticleReportItem",
    {.iid = GuidOf("{2B2EFD0F-DE48-45A2-B157-8CE1889CBEB0}"), .help = "Contains information about a particle."},
    {
        ReadOnly(1, "BoundingRectangle",
                 &SubObject<BI, COleRkTavoRectangle, &CRkTavoBasicParticleReportItem::Rectangle>, "",
                 "Bounding rectangle of the particle.")
            .Returns("RkTavoRectangle"),
        Property(2, "Area", &Field<BI>::Long<&Priv_BasicParticleReport::area>,
                 &Field<BI>::SetLong<&Priv_BasicParticleReport::area>, "", "Number of pixels in the particle."),
        Property(3, "Surface", &Field<BI>::Float<&Priv_BasicParticleReport::surface>,
                 &Field<BI>::SetFloat<&Priv_BasicParticleReport::surface>, "",
                 "Surface area of the particle, in user-defined units."),
    });

// Area is a Float here, whereas the full and basic items publish a whole number of pixels through
// Long.
const automation::AutomationClass kParticleReportItemClass = automation::Interface<PI>(
    "RkTavoParticleReportItem",
    {.iid = GuidOf("{5BBA7BCF-51B7-449C-9630-4DD540B78A19}"),
     .help = "RkTavoParticleReportItem contains information about a particle."},
    {
        Property(1, "Area", &Field<PI>::Float<&Priv_ParticleReport::area>,
                 &Field<PI>::SetFloat<&Priv_ParticleReport::area>, "", "Area of the particle."),
        Property(2, "NumberOfHoles", &Field<PI>::Long<&Priv_ParticleReport::numberOfHoles>,
                 &Field<PI>::SetLong<&Priv_ParticleReport::numberOfHoles>, "", "Number of holes in the particle."),
        ReadOnly(3, "BoundingRect", &SubObject<PI, COleRkTavoRectangle, &CRkTavoParticleReportItem::Rectangle>, "",
                 "Bounding rectangle of the particle.")
            .Returns("RkTavoRectangle"),
        ReadOnly(4, "CenterOfMass", &SubObject<PI, COleRkTavoPoint, &CRkTavoParticleReportItem::Center>, "",
                 "Center of mass of the particle.")
            .Returns("RkTavoPoint"),
        Property(5, "Orientation", &Field<PI>::Float<&Priv_ParticleReport::orientation>,
                 &Field<PI>::SetFloat<&Priv_ParticleReport::orientation>, "",
                 "Orientation of the particle in degrees."),
    });

// Parameter uses the face's own functions, so the limit of 49 sits in SetParameter above and not
// in this table. Range has no setter; its limits are changed through the object it returns.
const automation::AutomationClass kParticleSelectionDataItemClass = automation::Interface<SI>(
    "RkTavoParticleSelectionDataItem",
    {.iid = GuidOf("{9074939D-7689-4AA2-2486-AF915288AF91}"), .help = "Specifies a selection criterion."},
    {
        Property(1, "Parameter", &SI::GetParameter, &SI::SetParameter, "", "Coefficient to select.")
            .Returns("RkTavoParticleParameters"),
        ReadOnly(2, "Range", &SubObject<SI, COleRkTavoRange, &CRkTavoParticleSelectionDataItem::Range>, "",
                 "Valid values for the selected parameter.")
            .Returns("RkTavoRange"),
    });

// Each indexed property reads the same record as the item at that index but is read-only, so
// changes have to go through Item. The ids run in name order and differ from the item's, with Area
// at 2 here and 1 there. That order also scatters the FullBox numbers: Height is part 3, Left 0,
// Top 1 and Width 2, so check the number when adding or moving a line.
const automation::AutomationClass kFullParticleReportClass = automation::Creatable<FR>(
    "RkTavoFullParticleReport",
    {.clsid = GuidOf("{8300B186-4BA9-11D1-B608-00A024D63828}"),
     .iid = GuidOf("{8300B187-4BA9-11D1-B608-00A024D63828}"),
     .help = "A full particle report."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoFullParticleReportItem"),
        ReadOnly(1, "_Count", &FR::GetCount, "", "Number of objects in the collection.").Hidden(),
        ReadOnly(2, "Area", &FX::Long<&CP::area>, "Index", kOldArea.c_str()),
        ReadOnly(3, "HoleArea", &FX::Long<&CP::holeArea>, "Index", kOldHoleArea.c_str()),
        ReadOnly(4, "HoleNumber", &FX::Long<&CP::holeNumber>, "Index", kOldHoleNumber.c_str()),
        ReadOnly(5, "HolePerimeter", &FX::Float<&CP::holePerimeter>, "Index", kOldHolePerimeter.c_str()),
        ReadOnly(6, "IncludeRectHeight", &FullBox<3>, "Index", kOldHeight.c_str()),
        ReadOnly(7, "IncludeRectLeft", &FullBox<0>, "Index", kOldLeft.c_str()),
        ReadOnly(8, "IncludeRectTop", &FullBox<1>, "Index", kOldTop.c_str()),
        ReadOnly(9, "IncludeRectWidth", &FullBox<2>, "Index", kOldWidth.c_str()),
        ReadOnly(10, "Perimeter", &FX::Float<&CP::perimeter>, "Index", kOldPerimeter.c_str()),
        ReadOnly(11, "ProjectionX", &FX::Long<&CP::projectionX>, "Index",
                 "Obsolete - Use RkTavoFullParticleReportItem.ProjectionX instead.Half of the sum of the horizontal "
                 "segments in a particle that do not overlap another adjacent horizontal segment."),
        ReadOnly(12, "ProjectionY", &FX::Long<&CP::projectionY>, "Index",
                 "Obsolete - Use RkTavoFullParticleReportItem.ProjectionY instead.Half of the sum of the vertical "
                 "segments in a particle that do not overlap another adjacent vertical segment."),
        ReadOnly(13, "SegmentMax", &FX::Long<&CP::segmentMax>, "Index", kOldSegmentMax.c_str()),
        ReadOnly(14, "SegmentMaxPointX", &SegmentPoint<false>, "Index", kOldPointX.c_str()),
        ReadOnly(15, "SegmentMaxPointY", &SegmentPoint<true>, "Index", kOldPointY.c_str()),
        ReadOnly(16, "SigmaX", &FX::Float<&CP::sigmaX>, "Index", kOldSigmaX.c_str()),
        ReadOnly(17, "SigmaXX", &FX::Float<&CP::sigmaXX>, "Index", kOldSigmaXX.c_str()),
        ReadOnly(18, "SigmaXY", &FX::Float<&CP::sigmaXY>, "Index", kOldSigmaXY.c_str()),
        ReadOnly(19, "SigmaY", &FX::Float<&CP::sigmaY>, "Index", kOldSigmaY.c_str()),
        ReadOnly(20, "SigmaYY", &FX::Float<&CP::sigmaYY>, "Index", kOldSigmaYY.c_str()),
        ReadOnly(21, "Surface", &FX::Float<&CP::surface>, "Index", kOldSurface.c_str()),
    },
    &kTavoObjectsClass);

// Follows the pattern of the full report, with the rectangle values coming from BasicBox and
// therefore rounded. A box 20.6 wide gives RectWidth 21, while IncludeRectWidth in the full report
// would give 20.
const automation::AutomationClass kBasicParticleReportClass = automation::Creatable<BR>(
    "RkTavoBasicParticleReport",
    {.clsid = GuidOf("{8300B184-4BA9-11D1-B608-00A024D63828}"),
     .iid = GuidOf("{8300B185-4BA9-11D1-B608-00A024D63828}"),
     .help = "A basic particle report."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoBasicParticleReportItem"),
        ReadOnly(1, "_Count", &BR::GetCount, "", "Number of objects in the collection.").Hidden(),
        ReadOnly(2, "Area", &BX::Long<&Priv_BasicParticleReport::area>, "Index", kOldArea.c_str()),
        ReadOnly(3, "RectHeight", &BasicBox<3>, "Index", kOldHeight.c_str()),
        ReadOnly(4, "RectLeft", &BasicBox<0>, "Index", kOldLeft.c_str()),
        ReadOnly(5, "RectTop", &BasicBox<1>, "Index", kOldTop.c_str()),
        ReadOnly(6, "RectWidth", &BasicBox<2>, "Index", kOldWidth.c_str()),
        ReadOnly(7, "Surface", &BX::Float<&Priv_BasicParticleReport::surface>, "Index", kOldBasicSurface.c_str()),
    },
    &kTavoObjectsClass);

// Offers no indexed shortcuts and no `_Count` of its own; measurements are read through Item, and
// whatever else the collection has comes from the shared kTavoObjectsClass table.
const automation::AutomationClass kParticleReportClass = automation::Creatable<PR>(
    "RkTavoParticleReport",
    {.clsid = GuidOf("{576CE3C8-6190-42CA-A35C-F589DBD048F6}"),
     .iid = GuidOf("{D945E9B1-3B7F-4348-8EB6-6DA3474B9607}"),
     .help = "A collection that specifies particle information."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoParticleReportItem"),
    },
    &kTavoObjectsClass);

// Clients fill this collection with criteria, where the three reports above carry results. The
// face is otherwise built the same way, with Item as the default member.
const automation::AutomationClass kParticleSelectionDataClass = automation::Creatable<SD>(
    "RkTavoParticleSelectionData",
    {.clsid = GuidOf("{8641BC2D-8734-4952-4E98-C29B9928C29B}"),
     .iid = GuidOf("{C3227534-CBD8-4440-2CAC-FEC77048FEC7}"),
     .help = "A collection that specifies the particle selection criteria."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoParticleSelectionDataItem"),
    },
    &kTavoObjectsClass);

// Has no Item and no shared collection table, since the entries are plain records and not objects.
// Count can be written and must come first: after Count = 2, Parameter(1) and Parameter(2) can be
// assigned, while Parameter(3) raises an invalid index error. The class is marked hidden but can
// still be created by its class id or through the control.
const automation::AutomationClass kDiscriminationDataClass =
    automation::Creatable<DD>("RkTavoDiscriminationData",
                              {.clsid = GuidOf("{8300B182-4BA9-11D1-B608-00A024D63828}"),
                               .iid = GuidOf("{8300B183-4BA9-11D1-B608-00A024D63828}"),
                               .help = "Particle discrimination data.",
                               .hidden = true},
                              {
                                  Property(1, "Count", &DD::GetCount, &DD::SetCount, "",
                                           "<strong>Obsolete</strong>&#8212;Number of data elements."),
                                  Property(2, "Parameter", &DD::GetParameter, &DD::SetParameter, "Index",
                                           "<strong>Obsolete</strong>&#0151;Coefficient to select.")
                                      .Returns("RkTavoParticleParameters"),
                                  Property(3, "MinValue", &DD::GetMinValue, &DD::SetMinValue, "Index",
                                           "<strong>Obsolete</strong>&#8212;Minimum value for the selected parameter."),
                                  Property(4, "MaxValue", &DD::GetMaxValue, &DD::SetMaxValue, "Index",
                                           "<strong>Obsolete</strong>&#8212;Maximum value for the selected parameter."),
                              });

namespace {
// Gives the vision control one create method for each creatable class in these tables; the item
// classes have none because they are published as interfaces only. The ids share one number space
// with the control's other methods, including 136, 137, 301 and 302 from particle_filters.cpp, so
// a new entry needs a number that is free across all contributions.
const automation::MemberContribution kParticleReportCreateMethods(
    kVisionControlName, {
                            Method(116, "CreateRkTavoDiscriminationData", &CreateObjectMethod<DD>, "",
                                   "Creates an RkTavoDiscriminationData object.")
                                .Returns("RkTavoDiscriminationData"),
                            Method(117, "CreateRkTavoBasicParticleReport", &CreateObjectMethod<BR>, "",
                                   "Creates an RkTavoBasicParticleReport object.")
                                .Returns("RkTavoBasicParticleReport"),
                            Method(118, "CreateRkTavoFullParticleReport", &CreateObjectMethod<FR>, "",
                                   "Creates an RkTavoFullParticleReport object.")
                                .Returns("RkTavoFullParticleReport"),
                            Method(258, "CreateRkTavoParticleSelectionData", &CreateObjectMethod<SD>, "",
                                   "Creates an RkTavoParticleSelectionData object.")
                                .Returns("RkTavoParticleSelectionData"),
                            Method(299, "CreateRkTavoParticleReport", &CreateObjectMethod<PR>, "",
                                   "Creates an RkTavoParticleReport object.")
                                .Returns("RkTavoParticleReport"),
                        });
}  // namespace
