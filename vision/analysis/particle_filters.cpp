// Particle filters with their criteria collections, and the watershed transform.
#include <cstddef>

#include "vision/analysis/record_faces.h"
#include "vision/core/control/create_method.h"

using automation::Method;
using automation::Property;
using automation::ReadOnly;

// An item over a criterion record whose range views the record's `range` field.
template <class Priv>
class CRkTavoCriterionItem : public CRkTavoRecordItem<Priv> {
  public:
    // The range is addressed by its byte offset in the record, so offsetof follows the field if
    // the layout changes, but Priv must keep a member named `range`. The `this->template` prefix
    // is needed because the base class depends on Priv; without it the compiler would read the `<`
    // as less-than.
    CRkTavoCriterionItem() : m_range(this->template AddSubObject<CRkTavoRange>(offsetof(Priv, range))) {}
    CRkTavoRange* Range() const { return m_range; }

  private:
    // Set once by the constructor and not deleted by this class; callers of Range() borrow it.
    CRkTavoRange* m_range;
};

class CRkTavoParticleFilterDataItem : public CRkTavoCriterionItem<Priv_ParticleFilterData> {
    RK_DECLARE_CLASS(CRkTavoParticleFilterDataItem)
};
// Has the same shape as the item above but sits over a record that also carries a `calibrated`
// flag.
class CRkTavoParticleFilter2DataItem : public CRkTavoCriterionItem<Priv_ParticleFilter2Data> {
    RK_DECLARE_CLASS(CRkTavoParticleFilter2DataItem)
};

// The item class named here fixes the record type behind the collection, and with it the filter
// that accepts it: this one goes to ParticleFilter, the one below to ParticleFilter2 and
// ParticleFilter3.
class CRkTavoParticleFilterData : public CRkTavoObjects<CRkTavoParticleFilterDataItem> {
    RK_DECLARE_CLASS(CRkTavoParticleFilterData)
};
class CRkTavoParticleFilter2Data : public CRkTavoObjects<CRkTavoParticleFilter2DataItem> {
    RK_DECLARE_CLASS(CRkTavoParticleFilter2Data)
};

// Parameter: an enumeration value 0..High carried as a 16-bit integer.
template <class Face, long High>
void SetParameter(Face& face, short parameter) {
    // High is inclusive. With High = 49, a parameter of 49 is stored while 50 and -1 raise. The
    // test comes before the record is opened, so a refused value leaves the old parameter in
    // place.
    if (parameter < 0 || parameter > High) RaiseNotInEnumeration();
    // The write goes through a scoped access object that lives until the function returns, whereas
    // GetParameter reads straight from Data().
    StructDataAccess<typename Face::Record> access(&face.Item());
    access->parameter = parameter;
}
template <class Face>
short GetParameter(Face& face) {
    // Values stored by SetParameter end at 49 or 88, so narrowing them to 16 bits loses nothing.
    return static_cast<short>(face.Data().parameter);
}

class COleRkTavoParticleFilterDataItem
    : public COleRkTavoItemFace<COleRkTavoParticleFilterDataItem, CRkTavoParticleFilterDataItem> {
    RK_DECLARE_CLASS(COleRkTavoParticleFilterDataItem)
};
class COleRkTavoParticleFilter2DataItem
    : public COleRkTavoItemFace<COleRkTavoParticleFilter2DataItem, CRkTavoParticleFilter2DataItem> {
    RK_DECLARE_CLASS(COleRkTavoParticleFilter2DataItem)
};
// Besides itself and its collection class, the face names the item face that wraps single
// elements. The filter functions unwrap this face with FaceArgument and take the criteria from
// Report().
class COleRkTavoParticleFilterData
    : public COleRkTavoReportFace<COleRkTavoParticleFilterData, CRkTavoParticleFilterData,
                                  COleRkTavoParticleFilterDataItem> {
    RK_DECLARE_CLASS(COleRkTavoParticleFilterData)
};
class COleRkTavoParticleFilter2Data
    : public COleRkTavoReportFace<COleRkTavoParticleFilter2Data, CRkTavoParticleFilter2Data,
                                  COleRkTavoParticleFilter2DataItem> {
    RK_DECLARE_CLASS(COleRkTavoParticleFilter2Data)
};

// The second argument is not the direct C++ base, which is a template instance here. Items name
// CRkObject, collections CRkTavoRecordArray, and their faces COleDisp or COleRkTavoObjects. Each
// class that uses RK_DECLARE_CLASS above has its matching line here.
RK_IMPLEMENT_MODEL(CRkTavoParticleFilterDataItem, CRkObject, "CRkTavoParticleFilterDataItem")
RK_IMPLEMENT_MODEL(CRkTavoParticleFilter2DataItem, CRkObject, "CRkTavoParticleFilter2DataItem")
RK_IMPLEMENT_MODEL(CRkTavoParticleFilterData, CRkTavoRecordArray, "CRkTavoParticleFilterData")
RK_IMPLEMENT_MODEL(CRkTavoParticleFilter2Data, CRkTavoRecordArray, "CRkTavoParticleFilter2Data")
RK_IMPLEMENT_MODEL(COleRkTavoParticleFilterDataItem, COleDisp, "COleRkTavoParticleFilterDataItem")
RK_IMPLEMENT_MODEL(COleRkTavoParticleFilter2DataItem, COleDisp, "COleRkTavoParticleFilter2DataItem")
RK_IMPLEMENT_MODEL(COleRkTavoParticleFilterData, COleRkTavoObjects, "COleRkTavoParticleFilterData")
RK_IMPLEMENT_MODEL(COleRkTavoParticleFilter2Data, COleRkTavoObjects, "COleRkTavoParticleFilter2Data")

namespace {

// An output count: the VARIANT becomes a VT_I4 that the library fills.
long* CountOutput(VARIANT* count) {
    // The null check must come first, because the next two lines work on the VARIANT itself. The
    // returned pointer aims inside the caller's VARIANT and is good only as long as that VARIANT
    // keeps its type.
    if (!count) RaiseIllegal();
    ResetVariantType(count, VT_I4);
    return &count->lVal;
}

// Takes the first kind of criteria and reports no particle count. The images are opened source
// first, yet the library call takes the destination first, so the two orders must not be mixed up
// when arguments are edited.
long ParticleFilter(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, IDispatch* filterData,
                    BOOL removeMatches, Optional connectivity8) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    auto& criteria = FaceArgument<COleRkTavoParticleFilterData>(filterData, "RkTavoParticleFilterData").Report();
    // WithArray lends the criteria's array handle to the lambda for the length of the call, and
    // the status the lambda returns travels through it to HandleError. An omitted connectivity8
    // falls back to TRUE and is passed as 1.
    return vision.HandleError(WithArray(&criteria, [&](TavoHandle* array) {
        return tavoPrivParticleFilter(to, from, array, removeMatches, connectivity8.GetBool(TRUE) ? 1 : 0);
    }));
}

// Works like ParticleFilter but takes the second kind of criteria, manages the array access by
// hand and hands back a count in numParticles.
long ParticleFilter2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, IDispatch* filterData,
                     BOOL removeMatches, VARIANT* numParticles, Optional connectivity8) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    auto& criteria = FaceArgument<COleRkTavoParticleFilter2Data>(filterData, "RkTavoParticleFilter2Data").Report();
    // Declared outside the block so that it outlives the array access. The closing brace ends the
    // access, and only then does HandleError act on the status.
    long status;
    {
        ArrayDataAccess access(&criteria);
        const long connectivity = connectivity8.GetBool(TRUE) ? 1 : 0;
        // Prepared before the library runs, so a null numParticles raises before the filter has
        // touched the destination.
        long* count = CountOutput(numParticles);
        // The library writes an int32_t, which on Windows is a different type from long even
        // though both have 32 bits, so the count lands in a local first and is copied afterwards.
        int32_t found = 0;
        status = CallStatus(tavoPrivParticleFilter2(to, from, access.Get(), removeMatches, &found, connectivity));
        // Only a status of exactly 0 delivers the count. After any other status the VARIANT is
        // already VT_I4, but the library's number is not copied into it.
        if (!status) *count = found;
    }
    return vision.HandleError(status);
}

long ParticleFilter3(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, IDispatch* filterData,
                     BOOL removeMatches, VARIANT* numParticles, Optional connectivity8, Optional rejectBorders,
                     Optional regions) {
    // Built before the images are opened and kept for the whole function, because the library call
    // below uses its `roi` member.
    CallRegions roi(regions);
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    auto& criteria = FaceArgument<COleRkTavoParticleFilter2Data>(filterData, "RkTavoParticleFilter2Data").Report();
    long status;
    {
        ArrayDataAccess access(&criteria);
        const long connectivity = connectivity8.GetBool(TRUE) ? 1 : 0;
        // Omitting rejectBorders means TRUE, so the library receives 1. ParticleFilter2 has no
        // such argument, so a caller that switches to this method and wants border rejection off
        // must pass False explicitly.
        const long reject = rejectBorders.GetBool(TRUE) ? 1 : 0;
        long* count = CountOutput(numParticles);
        int32_t found = 0;
        status = CallStatus(
            tavoPrivParticleFilter3(to, from, access.Get(), removeMatches, &found, connectivity, reject, roi.roi));
        if (!status) *count = found;
    }
    return vision.HandleError(status);
}

// Needs no criteria, so there is no array access to close and the status goes directly to
// HandleError. The count follows the same rule as in the filters: it is copied only when the
// status is 0.
long WatershedTransform(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, VARIANT* numZones,
                        Optional connectivity8) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    long* count = CountOutput(numZones);
    // Read as a long with 1 as the default and passed on unchanged, whereas the filters reduce
    // their Boolean to 1 or 0.
    const long connectivity = connectivity8.GetLong(1);
    int32_t zones = 0;
    const long status = CallStatus(tavoWatershedTransform(to, from, connectivity, &zones));
    if (!status) *count = zones;
    return vision.HandleError(status);
}

using F1 = COleRkTavoParticleFilterDataItem;
using F2 = COleRkTavoParticleFilter2DataItem;
constexpr const char* kItemHelp = "Contains parameters that determine which particles to filter from an image.";

}  // namespace

// Published without a class id, so clients reach an item through its collection instead of
// creating one. The template argument 49 is the highest Parameter accepted and belongs to the
// RkTavoParticleParameters enumeration named in Returns; change the two together.
const automation::AutomationClass kParticleFilterDataItemClass = automation::Interface<F1>(
    "RkTavoParticleFilterDataItem", {.iid = GuidOf("{7E80E2D9-E653-48EF-8FF4-4C82B18E66B4}"), .help = kItemHelp},
    {
        Property(1, "Parameter", &GetParameter<F1>, &SetParameter<F1, 49>, "",
                 "Particle parameter to use for filtering.")
            .Returns("RkTavoParticleParameters"),
        Property(2, "Exclude", &Field<F1>::Bool<&Priv_ParticleFilterData::exclude>,
                 &Field<F1>::SetBool<&Priv_ParticleFilterData::exclude>, "",
                 "Boolean that determines if the match occurs inside or outside the criteria range."),
        ReadOnly(3, "Range", &SubObject<F1, COleRkTavoRange, &CRkTavoParticleFilterDataItem::Range>, "",
                 "Range of values for the chosen Parameter.")
            .Returns("RkTavoRange"),
    });

// Members 1 to 3 keep the ids used by the other item class, and Calibrated is added as 4.
// Parameter draws on a different enumeration here, so the upper bound is 88: a value such as 60 is
// accepted by this item and refused by the other.
const automation::AutomationClass kParticleFilter2DataItemClass = automation::Interface<F2>(
    "RkTavoParticleFilter2DataItem", {.iid = GuidOf("{52CC3949-64EC-451F-AF64-999E919D2151}"), .help = kItemHelp},
    {
        Property(1, "Parameter", &GetParameter<F2>, &SetParameter<F2, 88>, "",
                 "Particle parameter to use for filtering.")
            .Returns("RkTavoMeasurementTypes"),
        Property(2, "Exclude", &Field<F2>::Bool<&Priv_ParticleFilter2Data::exclude>,
                 &Field<F2>::SetBool<&Priv_ParticleFilter2Data::exclude>, "",
                 "Boolean that determines if the match occurs inside or outside the criteria range."),
        ReadOnly(3, "Range", &SubObject<F2, COleRkTavoRange, &CRkTavoParticleFilter2DataItem::Range>, "",
                 "Range of values for the chosen Parameter.")
            .Returns("RkTavoRange"),
        Property(4, "Calibrated", &Field<F2>::Bool<&Priv_ParticleFilter2Data::calibrated>,
                 &Field<F2>::SetBool<&Priv_ParticleFilter2Data::calibrated>, "",
                 "True indicates the measurement is calibrated. False indicates the measurement is not calibrated."),
    });

// DISPID_VALUE makes Item the default member, so a script can write data(i) for data.Item(i). The
// last argument ties in the member table shared by the Tavo collections.
const automation::AutomationClass kParticleFilterDataClass = automation::Creatable<COleRkTavoParticleFilterData>(
    "RkTavoParticleFilterData",
    {.clsid = GuidOf("{780F8DA1-6623-11D3-B034-00A024D8324D}"),
     .iid = GuidOf("{780F8DA0-6623-11D3-B034-00A024D8324D}"),
     .help = "A collection that specifies particle filter criteria."},
    {Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
         .Returns("RkTavoParticleFilterDataItem")},
    &kTavoObjectsClass);

const automation::AutomationClass kParticleFilter2DataClass = automation::Creatable<COleRkTavoParticleFilter2Data>(
    "RkTavoParticleFilter2Data",
    {.clsid = GuidOf("{6CDC0948-B6BE-4B96-8370-17BC8783CA98}"),
     .iid = GuidOf("{21428F8C-4E44-4D1F-A696-540761937CC1}"),
     .help = "A collection that specifies particle filter criteria."},
    {Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
         .Returns("RkTavoParticleFilter2DataItem")},
    &kTavoObjectsClass);

namespace {
// Adds these methods to the vision control's table. The parameter text must follow the C++ order
// after `vision`, with brackets around the Optional ones. Early-bound clients store the numeric
// ids, so an id must stay with its method; the entries need not be in id order, as 406 before 372
// shows.
const automation::MemberContribution kParticleFilterMethods(
    kVisionControlName,
    {
        Method(136, "ParticleFilter", &ParticleFilter,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, ParticleFilterData As RkTavoParticleFilterData, "
               "RemoveMatches, [Connectivity8]",
               "<strong>Obsolete</strong>&#8212;Use    instead. Filters (keeps or removes) particles in an image "
               "according to their morphological measurements."),
        Method(301, "ParticleFilter2", &ParticleFilter2,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, ParticleFilterData As RkTavoParticleFilter2Data, "
               "RemoveMatches, NumParticles, [Connectivity8]",
               "Filters (keeps or removes) particles in an image according to their morphological measurements."),
        Method(406, "ParticleFilter3", &ParticleFilter3,
               "SourceImage As RkTavoImage, DesImage As RkTavoImage, ParticleFilterData As RkTavoParticleFilter2Data, "
               "RemoveMatches, NumParticles, [Connectivity8], [RejectBorders], [Regions]",
               "Filters (keeps or removes) particles in an image according to their morphological measurements."),
        Method(372, "WatershedTransform", &WatershedTransform,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, NumZones, [Connectivity8]",
               "Computes watershed transform of an image."),
        Method(137, "CreateRkTavoParticleFilterData", &CreateObjectMethod<COleRkTavoParticleFilterData>, "",
               "Creates an RkTavoParticleFilterData object.")
            .Returns("RkTavoParticleFilterData"),
        Method(302, "CreateRkTavoParticleFilter2Data", &CreateObjectMethod<COleRkTavoParticleFilter2Data>, "",
               "Creates an RkTavoParticleFilter2Data object.")
            .Returns("RkTavoParticleFilter2Data"),
    });
}  // namespace
