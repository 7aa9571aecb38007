// Automatic, multiple and local thresholds, the magic wand and brightness, contrast and gamma, with
// the multiple-threshold ranges and the two option objects.
#include <cstddef>

#include "vision/analysis/record_faces.h"
#include "vision/analysis/thresholds.h"
#include "vision/core/parameters/morphology_data.h"
#include "vision/core/shapes/shape_faces.h"
#include "vision/core/shapes/shapes.h"

using automation::Method;
using automation::Property;
using automation::ReadOnly;

// Connects automation clients to the library's thresholding, magic-wand and
// brightness-contrast-gamma calls, and publishes the objects and enumerations those calls take. A
// handler typically opens the source for reading and the destination for writing, unwraps its
// option or range objects into plain records, calls the library and returns a status through
// Finish or HandleError. The two handlers that only find thresholds have no destination and fill
// the caller's arguments instead. The static tables at the end tie names and dispatch ids to the
// handlers and record fields. The constructor here gives a range item a sub-object placed at the
// range inside its own record.
CRkTavoMultiThresholdDataItem::CRkTavoMultiThresholdDataItem()
    : m_range(AddSubObject<CRkTavoRange>(offsetof(Priv_MultiThresholdData, range))) {}

// The second argument names the nearest base that is not a template. CRkTavoMultiThresholdData,
// for example, derives from CRkTavoObjects<...> but is entered under CRkTavoRecordArray.
RK_IMPLEMENT_MODEL(CRkTavoMultiThresholdDataItem, CRkObject, "CRkTavoMultiThresholdDataItem")
RK_IMPLEMENT_MODEL(CRkTavoMultiThresholdData, CRkTavoRecordArray, "CRkTavoMultiThresholdData")
RK_IMPLEMENT_MODEL(CRkTavoBCGOptions, CRkObject, "CRkTavoBCGOptions")
RK_IMPLEMENT_MODEL(CRkTavoLocalThresholdOptions, CRkObject, "CRkTavoLocalThresholdOptions")
RK_IMPLEMENT_MODEL(COleRkTavoMultiThresholdDataItem, COleDisp, "COleRkTavoMultiThresholdDataItem")
RK_IMPLEMENT_MODEL(COleRkTavoMultiThresholdData, COleRkTavoObjects, "COleRkTavoMultiThresholdData")
RK_IMPLEMENT_MODEL(COleRkTavoBCGOptions, COleDisp, "COleRkTavoBCGOptions")
RK_IMPLEMENT_MODEL(COleRkTavoLocalThresholdOptions, COleDisp, "COleRkTavoLocalThresholdOptions")

const Priv_BCGOptions* BCGOptionsOf(Optional argument, Priv_BCGOptions& defaults) {
    // The record belongs to the caller because the returned pointer may be its address, so it has
    // to outlive every use of the result. It is overwritten whether or not an object was passed,
    // and nothing stored there beforehand survives.
    defaults = {128.0f, 45.0f, 1.0f};
    auto* face = OptionalFaceArgument<COleRkTavoBCGOptions>(argument, "RkTavoBCGOptions");
    // With an object, the pointer leads into that object's own record and no copy is made here, so
    // it must not be used after the object is gone.
    return face ? &face->Data() : &defaults;
}

namespace {

// The options object is required here, in contrast to BCGOptionsOf; the mask is the one argument
// that may be left out.
long BCGTransform(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, IDispatch* options,
                  Optional maskImage) {
    // The mask's buffer starts out empty and is filled by OpenOptionalImage. It stands at function
    // level, beside the source, so that it still exists when the library reads the mask.
    RkTavoBufferPtr source(sourceImage), mask;
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    const TavoImage* maskPixels = OpenOptionalImage(mask, maskImage);
    const Priv_BCGOptions& record = FaceArgument<COleRkTavoBCGOptions>(options, "RkTavoBCGOptions").Data();
    return vision.Finish(tavoBCGTransform(to, from, &record, maskPixels));
}

// Common end of MagicWand and MagicWand2, which differ in how the seed arrives. Optional arguments
// that are left out become a tolerance of 20, a connectivity of 1 and a replacement value of 1, so
// both methods share the same defaults.
long MagicWandWorker(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, TavoIntegerPoint seed,
                     Optional tolerance, Optional connectivity8, Optional replacementValue) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    const float replacement = replacementValue.GetFloat(1.0f);
    const long connectivity = connectivity8.GetLong(1);
    const float within = tolerance.GetFloat(20.0f);
    // Tolerance comes before connectivity in this call, and replacement last. All three are
    // numbers that convert into each other, so the compiler would accept them in the wrong order.
    return vision.Finish(tavoMagicWand(to, from, seed, within, connectivity, replacement));
}

long MagicWand(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, long x, long y,
               Optional tolerance, Optional connectivity8, Optional replacementValue) {
    return MagicWandWorker(vision, sourceImage, destImage, tavoMakePoint(x, y), tolerance, connectivity8,
                           replacementValue);
}

// Takes the seed as a point object and rounds its coordinates to whole pixels: (10.2, 19.8)
// becomes (10, 20), the same seed as MagicWand with 10 and 20.
long MagicWand2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, IDispatch* origin,
                Optional tolerance, Optional connectivity8, Optional replacementValue) {
    // The static_cast checks nothing at run time. It relies on the runtime class named in the same
    // call, so the two must stay the same class.
    auto* face =
        static_cast<COleRkTavoPoint*>(ShapeFromDispatchArg(origin, RuntimeClassOf<COleRkTavoPoint>(), "RkTavoPoint"));
    const TavoPoint& p = face->Shape().Data();
    return MagicWandWorker(vision, sourceImage, destImage, tavoMakePoint(RoundFloatToLong(p.x), RoundFloatToLong(p.y)),
                           tolerance, connectivity8, replacementValue);
}

long MultiThreshold(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, IDispatch* thresholdData) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    auto& data = FaceArgument<COleRkTavoThresholdData>(thresholdData, "RkTavoThresholdData");
    // An empty list is refused here, so the library is given at least one entry.
    if (data.Entries().empty()) RaiseNoData("RkTavoThresholdData");
    // The list's own storage is passed without a copy, together with its length as a 32-bit count.
    return vision.Finish(
        tavoMultithreshold(to, from, data.Entries().data(), static_cast<int32_t>(data.Entries().size())));
}

// Here the ranges are a collection of records that WithArray lends to the library as an array
// handle, while MultiThreshold passes a plain list of entries. The status comes from WithArray, so
// it goes through HandleError rather than Finish.
long MultiThreshold2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, IDispatch* rangesData) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // Note the order in the call below: this library function takes the source first, while
    // tavoMultithreshold and tavoPrivAutoThreshold take the destination first.
    auto& ranges = FaceArgument<COleRkTavoMultiThresholdData>(rangesData, "RkTavoMultiThresholdData").Report();
    return vision.HandleError(
        WithArray(&ranges, [&](TavoHandle* array) { return tavoPrivMultiThreshold2(from, to, array); }));
}

// A 256-entry table of the library as a VARIANT array of 16-bit integers.
VARIANT TableVariant(const int16_t* table) { return ValuesVariant(std::vector<int16_t>(table, table + 256), VT_I2); }

// Both results go back through arguments, and both arguments are required. The threshold is stored
// only when the call succeeds, so after a failure the caller's number is what it was.
long AutoBThreshold(CTavoVisionCtrl& vision, IDispatch* sourceImage, short method, VARIANT* lookupTable,
                    long* thresholdValue) {
    // The range 0 to 4 is that of kAutoThresholdMethods. The test stands first, so a value such as
    // -1 or 5 raises before the caller's table is reset or an image is opened.
    if (method < 0 || method > 4) RaiseNotInEnumeration();
    if (!lookupTable || !thresholdValue) RaiseIllegal();
    ResetVariantType(lookupTable, VT_EMPTY);
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    // TableVariant copies exactly 256 entries, so this array must not become shorter.
    int16_t table[256] = {};
    int32_t threshold = 0;
    // The library writes into locals, and the caller's arguments receive the values once the
    // status is known to be zero.
    const long status = CallStatus(tavoPrivAutoBThreshold(from, method, table, &threshold));
    if (!status) {
        *thresholdValue = threshold;
        // Assigning a VARIANT copies the bare structure and frees nothing, so the old content has
        // to be cleared first. The new array then belongs to the caller's variant.
        VariantClear(lookupTable);
        *lookupTable = TableVariant(table);
    }
    return vision.HandleError(status);
}

// Finds several thresholds at once: they go into the caller's RkTavoThresholdData object, and the
// table goes into the variant as in AutoBThreshold.
long AutoMThreshold(CTavoVisionCtrl& vision, IDispatch* sourceImage, long numClasses, VARIANT* lookupTable,
                    IDispatch* thresholdData) {
    if (!lookupTable) RaiseIllegal();
    ResetVariantType(lookupTable, VT_EMPTY);
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    int16_t table[256] = {};
    auto& data = FaceArgument<COleRkTavoThresholdData>(thresholdData, "RkTavoThresholdData");
    // The list must have its size before MutableEntries is called, because the library gets that
    // storage together with numClasses. With numClasses 3, it is handed a list of three entries.
    data.SetCount(numClasses);
    const long status = CallStatus(tavoPrivAutoMThreshold(from, numClasses, data.MutableEntries(), table));
    if (!status) {
        VariantClear(lookupTable);
        *lookupTable = TableVariant(table);
    }
    return vision.HandleError(status);
}

// Shared body of AutoThreshold and AutoThreshold2. The mask comes as a pointer to an optional:
// null means that the calling method has no mask parameter, while a pointer may still lead to an
// argument the client left out, which OpenOptionalImage deals with.
long AutoThresholdWith(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, long classes,
                       Optional method, Optional rangesData, const Optional* maskImage) {
    RkTavoBufferPtr source(sourceImage), maskBuffer;
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    const TavoImage* mask = maskImage ? OpenOptionalImage(maskBuffer, *maskImage) : nullptr;
    // A missing method counts as 0, clustering. The test below then applies to the default and to
    // given values alike, so 7 raises.
    const long chosen = method.GetLong(0);
    if (chosen < 0 || chosen > 4) RaiseNotInEnumeration();
    auto* face = OptionalFaceArgument<COleRkTavoMultiThresholdData>(rangesData, "RkTavoMultiThresholdData");
    // The ranges are an optional result: without an object, WithArray receives a null collection.
    // The record layout is passed as well here, whereas MultiThreshold2, whose collection is
    // required, passes none.
    return vision.HandleError(WithArray(
        face ? &face->Report() : nullptr,
        [&](TavoHandle* array) { return tavoPrivAutoThreshold(to, from, classes, chosen, array, mask); },
        &LayoutOf<Priv_MultiThresholdData>()));
}

long AutoThreshold(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, long classes, Optional method,
                   Optional rangesData) {
    return AutoThresholdWith(vision, sourceImage, destImage, classes, method, rangesData, nullptr);
}

// The address of the by-value parameter is good enough, because AutoThresholdWith uses it only
// during the call.
long AutoThreshold2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, long classes,
                    Optional method, Optional rangesData, Optional maskImage) {
    return AutoThresholdWith(vision, sourceImage, destImage, classes, method, rangesData, &maskImage);
}

// Unlike BCGTransform, which passes its options record whole, this call spreads the record over
// separate arguments.
long LocalThreshold(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, IDispatch* options) {
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    const Priv_LocalThresholdOptions& o =
        FaceArgument<COleRkTavoLocalThresholdOptions>(options, "RkTavoLocalThresholdOptions").Data();
    // Width and height are both whole numbers, as are method and objects, so exchanging two of
    // them would compile without complaint.
    return vision.Finish(tavoLocalThreshold(to, from, o.windowWidth, o.windowHeight, o.method, o.deviationWeight,
                                            o.objects, o.replaceValue));
}

using MI = COleRkTavoMultiThresholdDataItem;
using MD = COleRkTavoMultiThresholdData;
using BO = COleRkTavoBCGOptions;
using LO = COleRkTavoLocalThresholdOptions;
using LP = Priv_LocalThresholdOptions;

// Setter for fields with two legal values, used for Method and Objects. A value such as 2 raises
// before the write, so the record keeps its old value. The field is a template argument, which
// gives each property a setter function of its own to point to. A third enumerator would need the
// test widened.
template <auto F>
void SetChoice(LO& face, long value) {
    if (value != 0 && value != 1) RaiseNotInEnumeration();
    Field<LO>::SetLong<F>(face, value);
}

}  // namespace

// Declared with Interface and without a class id: clients obtain items from the collection's Item.
// ThresholdRange has no setter because it hands out the sub-object that views the item's own
// range, and the bounds are changed on that object.
const automation::AutomationClass kMultiThresholdDataItemClass = automation::Interface<MI>(
    "RkTavoMultiThresholdDataItem", {.iid = GuidOf("{857F7CFA-BF47-4C39-A0A3-DEC800A3ABAA}"), .help = "One range."},
    {
        Property(1, "NewValue", &Field<MI>::Float<&Priv_MultiThresholdData::newValue>,
                 &Field<MI>::SetFloat<&Priv_MultiThresholdData::newValue>, "", "Value given to the range's pixels."),
        Property(2, "DoReplacement", &Field<MI>::Bool<&Priv_MultiThresholdData::doReplacement>,
                 &Field<MI>::SetBool<&Priv_MultiThresholdData::doReplacement>, "",
                 "Whether the range's pixels take NewValue."),
        ReadOnly(3, "ThresholdRange", &SubObject<MI, COleRkTavoRange, &CRkTavoMultiThresholdDataItem::Range>, "",
                 "The range of values.")
            .Returns("RkTavoRange"),
    });

// Adds a typed Item to the members of kTavoObjectsClass, so that the type library names the class
// of the elements. DISPID_VALUE makes it the default member, which lets scripts index the object
// directly.
const automation::AutomationClass kMultiThresholdDataClass = automation::Creatable<MD>(
    "RkTavoMultiThresholdData",
    {.clsid = GuidOf("{2A2F13BF-91C8-40B9-8ED5-8EB90C3F40B7}"),
     .iid = GuidOf("{3B9170D3-56A0-41D8-A7DA-D4B721AE5789}"),
     .help = "Ranges of a multiple threshold."},
    {Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
         .Returns("RkTavoMultiThresholdDataItem")},
    &kTavoObjectsClass);

// The leading numbers are dispatch ids. Compiled clients call by these numbers, so an existing one
// must keep its meaning and a new property needs an unused one.
const automation::AutomationClass kBCGOptionsClass = automation::Creatable<BO>(
    "RkTavoBCGOptions",
    {.clsid = GuidOf("{45F6A592-15A6-4D57-807F-018C223E9A69}"),
     .iid = GuidOf("{3CCB2BAF-8973-4A16-A44C-648989E42450}"),
     .help = "Brightness, contrast and gamma."},
    {
        Property(1, "Brightness", &Field<BO>::Float<&Priv_BCGOptions::brightness>,
                 &Field<BO>::SetFloat<&Priv_BCGOptions::brightness>, "", "The value that the middle value becomes."),
        Property(2, "Contrast", &Field<BO>::Float<&Priv_BCGOptions::contrast>,
                 &Field<BO>::SetFloat<&Priv_BCGOptions::contrast>, "", "The slope's angle in degrees; 45 keeps it."),
        Property(3, "Gamma", &Field<BO>::Float<&Priv_BCGOptions::gamma>, &Field<BO>::SetFloat<&Priv_BCGOptions::gamma>,
                 "", "The gamma exponent; 1 keeps the values."),
    });

// Method and Objects use SetChoice because only 0 and 1 have a meaning for them; the other
// properties use the general field setters.
const automation::AutomationClass kLocalThresholdOptionsClass = automation::Creatable<LO>(
    "RkTavoLocalThresholdOptions",
    {.clsid = GuidOf("{A6CC68EF-F165-4EDC-AF64-DB6193F18713}"),
     .iid = GuidOf("{F60B5B9F-74E7-4E55-AB63-23F00A263331}"),
     .help = "Options of the local threshold."},
    {
        Property(1, "WindowWidth", &Field<LO>::Long<&LP::windowWidth>, &Field<LO>::SetLong<&LP::windowWidth>, "",
                 "Width of the neighbourhood."),
        Property(2, "WindowHeight", &Field<LO>::Long<&LP::windowHeight>, &Field<LO>::SetLong<&LP::windowHeight>, "",
                 "Height of the neighbourhood."),
        Property(3, "Method", &Field<LO>::Long<&LP::method>, &SetChoice<&LP::method>, "", "The local threshold method.")
            .Returns("RkTavoLocalThresholdMethods"),
        // The type library's spelling, and the second one by which older late-bound callers ask.
        Property(4, "DeviationWeight", &Field<LO>::Double<&LP::deviationWeight>,
                 &Field<LO>::SetDouble<&LP::deviationWeight>, "", "Weight of the local deviation.")
            .Alias("DeviationWeigth"),
        Property(5, "Objects", &Field<LO>::Long<&LP::objects>, &SetChoice<&LP::objects>, "",
                 "Whether the objects are bright or dark.")
            .Returns("RkTavoLightOrDarkObjects"),
        Property(6, "ReplaceValue", &Field<LO>::Float<&LP::replaceValue>, &Field<LO>::SetFloat<&LP::replaceValue>, "",
                 "The value of object pixels."),
    });

namespace {
// The highest value, 4, is repeated as a plain number in AutoBThreshold, in AutoThresholdWith and
// in the setter of the particle preprocessing options. A new method has to be allowed in those
// places too.
const automation::Enumeration kAutoThresholdMethods("RkTavoAutoThresholdMethods",
                                                    {{"rktavoATMethodCluster", 0, "Clustering."},
                                                     {"rktavoATMethodEntropy", 1, "Entropy."},
                                                     {"rktavoATMethodMetric", 2, "Metric."},
                                                     {"rktavoATMethodMoments", 3, "Moments."},
                                                     {"rktavoATMethodInterVar", 4, "Between-class variance."}},
                                                    "Methods of the automatic thresholds.");
// These values and those of kLightOrDarkObjects are the two that SetChoice lets through.
const automation::Enumeration kLocalThresholdMethods(
    "RkTavoLocalThresholdMethods",
    {{"rktavoLocalThresholdMethodNiblack", 0, "Niblack's local threshold."},
     {"rktavoLocalThresholdMethodBackgroundCorrection", 1,
      "The method performs background correction first to eliminate non-uniform lighting effects, then performs "
      "thresholding using the Otsu thresholding algorithm."}},
    "Methods of the local threshold.");
const automation::Enumeration kLightOrDarkObjects("RkTavoLightOrDarkObjects",
                                                  {{"rktavoBrightObjects", 0, "Objects brighter than the background."},
                                                   {"rktavoDarkObjects", 1, "Objects darker than the background."}},
                                                  "Whether objects are brighter or darker than their background.");

// Adds the handlers to the vision control, which is found by name. Each text lists the parameters
// in the order of the handler's own, after the control, with brackets around those it takes as
// Optional, so text and signature must change together. Variants such as MagicWand2 have a
// separate name and id because a dispatch interface has no overloading.
const automation::MemberContribution kThresholdAnalysisMethods(
    kVisionControlName,
    {
        Method(143, "BCGTransform", &BCGTransform,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, BCGOptions As RkTavoBCGOptions, [MaskImage]",
               "Applies brightness, contrast and gamma to an image."),
        Method(60, "MagicWand", &MagicWand,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, X, Y, [Tolerance], [Connectivity8], "
               "[ReplacementValue]",
               "Makes a mask of the pixels connected to a seed whose values are close to its own."),
        Method(261, "MagicWand2", &MagicWand2,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, Origin As RkTavoPoint, [Tolerance], "
               "[Connectivity8], [ReplacementValue]",
               "Makes a mask of the pixels connected to a seed whose values are close to its own."),
        Method(57, "MultiThreshold", &MultiThreshold,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, ThresholdData As RkTavoThresholdData",
               "Thresholds an image with several ranges."),
        Method(244, "MultiThreshold2", &MultiThreshold2,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, MultiThresholdData As RkTavoMultiThresholdData",
               "Thresholds an image with several ranges."),
        Method(50, "AutoBThreshold", &AutoBThreshold,
               "SourceImage As RkTavoImage, Method As RkTavoAutoThresholdMethods, LookupTable, ThresholdValue",
               "Finds the threshold between two classes of pixels."),
        Method(58, "AutoMThreshold", &AutoMThreshold,
               "SourceImage As RkTavoImage, NumClasses, LookupTable, ThresholdData As RkTavoThresholdData",
               "Finds the thresholds between several classes of pixels."),
        Method(130, "AutoThreshold", &AutoThreshold,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, NumberOfClasses, [Method], "
               "[MultiThresholdData]",
               "Thresholds an image into classes that a method finds."),
        Method(356, "AutoThreshold2", &AutoThreshold2,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, NumberOfClasses, [Method], "
               "[MultiThresholdData], [MaskImage]",
               "Thresholds an image into classes that a method finds."),
        Method(373, "LocalThreshold", &LocalThreshold,
               "SourceImage As RkTavoImage, DestImage As RkTavoImage, Options As RkTavoLocalThresholdOptions",
               "Thresholds each pixel against its neighbourhood."),
        Method(259, "CreateRkTavoMultiThresholdData", &CreateObjectMethod<MD>, "",
               "Creates an RkTavoMultiThresholdData object.")
            .Returns("RkTavoMultiThresholdData"),
        Method(267, "CreateRkTavoBCGOptions", &CreateObjectMethod<BO>, "", "Creates an RkTavoBCGOptions object.")
            .Returns("RkTavoBCGOptions"),
        Method(374, "CreateRkTavoLocalThresholdOptions", &CreateObjectMethod<LO>, "",
               "Creates an RkTavoLocalThresholdOptions object.")
            .Returns("RkTavoLocalThresholdOptions"),
    });
}  // namespace
