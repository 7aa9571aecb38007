// Straight edges in a region: the search options, the straight edges found with the edges they use,
// and the search lines with the edges found on each.
#include <olectl.h>

#include <cstddef>

#include "framework/automation/face.h"
#include "framework/errors/errors.h"
#include "hvvision/edges.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/records/record_fields.h"
#include "vision/core/regions/regions.h"
#include "vision/gauging/edge_info.h"

namespace {
// The two score limits form a window: by default an edge must score between 10 and 1000.
constexpr double kDefaultStraightMinimumScore = 10.0;
constexpr double kDefaultStraightMaximumScore = 1000.0;
// The range applies on both sides of the orientation. With the default orientation of 0.0, a range
// of 10 covers angles from -10 to 10.
constexpr double kDefaultAngleRange = 10.0;
constexpr double kDefaultAngleTolerance = 1.0;
// This is a percentage of the search lines, not a count: with 40 search lines, 25 means that an
// edge must use the edges of at least 10 of them.
constexpr double kDefaultMinimumCoverage = 25.0;
void StraightEdgeOptionDefaults(void* record) {
    *static_cast<Priv_StraightEdgeOptions*>(record) = {1,
                                                       kTavoUseBestProjectionEdge,
                                                       kDefaultStraightMinimumScore,
                                                       kDefaultStraightMaximumScore,
                                                       0.0,
                                                       kDefaultAngleRange,
                                                       kDefaultAngleTolerance,
                                                       3,
                                                       0.0,
                                                       kDefaultMinimumCoverage,
                                                       5};
}
}  // namespace

template <>
const RecordLayout& LayoutOf<Priv_StraightEdgeOptions>() {
    // The list of arrays is empty because no array is declared for the options, and the last
    // argument supplies their defaults. As a function-local static, the layout is built on the
    // first call, so code that runs during static initialisation can ask for it too.
    static const RecordLayout layout{sizeof(Priv_StraightEdgeOptions), {}, &StraightEdgeOptionDefaults};
    return layout;
}
// A straight edge owns the array of the edges it uses.
template <>
const RecordLayout& LayoutOf<Priv_StraightEdge>() {
    // The one entry describes the usedEdges pointer by its offset and the size of one element. If
    // the element type of that array changes, the size here must change with it.
    static const RecordLayout layout{
        sizeof(Priv_StraightEdge),
        {{offsetof(Priv_StraightEdge, usedEdges), sizeof(Priv_EdgeInfoItem), nullptr, true}}};
    return layout;
}
// A search line owns the two arrays of its embedded report.
template <>
const RecordLayout& LayoutOf<Priv_SearchLine>() {
    // The report is embedded by value, so the place of each array pointer is the sum of two
    // offsets. If the report began at byte 32 of the search line and edges at byte 8 of the
    // report, the entry would give 40. The element sizes differ: edges holds Priv_EdgeInfoItem
    // records, gradient holds doubles.
    static const RecordLayout layout{
        sizeof(Priv_SearchLine),
        {{offsetof(Priv_SearchLine, report) + offsetof(Priv_EdgeReport2, edges), sizeof(Priv_EdgeInfoItem), nullptr,
          true},
         {offsetof(Priv_SearchLine, report) + offsetof(Priv_EdgeReport2, gradient), sizeof(double), nullptr, true}}};
    return layout;
}

// The options are plain values with no sub-objects, so this model needs no attach or detach code
// of its own.
class CRkTavoStraightEdgeOptions : public CRkTavoObject<Priv_StraightEdgeOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoStraightEdgeOptions)
};

class COleRkTavoStraightEdgeOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoStraightEdgeOptions)
  public:
    // Gives the new face its own options model, so a client can create the object, change a few
    // properties and pass it to FindStraightEdges.
    COleRkTavoStraightEdgeOptions() { SetObject(CreateObject<CRkTavoStraightEdgeOptions>()); }
    CRkTavoStraightEdgeOptions& Model() { return *static_cast<CRkTavoStraightEdgeOptions*>(GetObject(TRUE)); }
};

// Wraps one straight-edge record and offers its parts as child models. The children hold no values
// of their own: they point into this object's record, so they must be attached when the record
// arrives and detached before it goes away.
class CRkTavoStraightEdge : public CRkTavoObject<Priv_StraightEdge, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoStraightEdge)
  public:
    CRkTavoStraightEdge()
        : m_line(CreateObject<CRkTavoLine>()),
          m_calibratedLine(CreateObject<CRkTavoLine>()),
          m_usedEdges(NewRecordCollection<CRkTavoEdgeInfoItems>()) {
        // A virtual call made in a constructor runs this class's own version, and the children it
        // uses have already been created by the initialiser list. If there is no record yet, it
        // does nothing.
        AttachSubObjects();
    }
    ~CRkTavoStraightEdge() override {
        // Detaching has to come before the releases. Release gives up only this object's
        // reference, so a line that a client still holds can outlive this object and must not keep
        // pointing into its record.
        DetachSubObjects();
        m_usedEdges->Release();
        m_calibratedLine->Release();
        m_line->Release();
    }
    void AttachSubObjects() override {
        // Without a record there is nothing to point at, and the lines below would take addresses
        // inside data that does not exist.
        if (!GetData()) return;
        m_line->AttachData(&Data().line);
        m_calibratedLine->AttachData(&Data().calibratedLine);
        // The two lines are embedded in the record and are attached by address, but usedEdges is
        // itself a pointer and its present value is passed on. If the record is later given
        // another array, the collection must be attached again to see it.
        m_usedEdges->AttachData(Data().usedEdges);
    }
    void DetachSubObjects() override {
        m_line->Detach();
        m_calibratedLine->Detach();
        // The collection is detached by attaching null, whereas the single-record children have a
        // Detach call.
        m_usedEdges->AttachData(nullptr);
    }
    CRkTavoLine* Line() const { return m_line; }
    CRkTavoLine* CalibratedLine() const { return m_calibratedLine; }
    CRkTavoEdgeInfoItems* UsedEdges() const { return m_usedEdges; }

  private:
    CRkTavoLine* m_line;
    CRkTavoLine* m_calibratedLine;
    CRkTavoEdgeInfoItems* m_usedEdges;
};

class COleRkTavoStraightEdge : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoStraightEdge)
  public:
    // The cast is unchecked and relies on FindOrCreate below, which names CRkTavoStraightEdge as
    // the model class that goes with this face.
    CRkTavoStraightEdge& Model() { return *static_cast<CRkTavoStraightEdge*>(GetObject(TRUE)); }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
        return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoStraightEdge>(),
                                      RuntimeClassOf<CRkTavoStraightEdge>(), extra);
    }
    // Wraps the model's own child line rather than building a new one, so what the client reads
    // through the face comes from the straight edge's record.
    IDispatch* GetLine() { return COleRkTavoLine::FindOrCreate(nullptr, Model().Line(), nullptr); }
    IDispatch* GetCalibratedLine() { return COleRkTavoLine::FindOrCreate(nullptr, Model().CalibratedLine(), nullptr); }
    IDispatch* GetUsedEdges() { return COleRkTavoEdgeInfoItems::FindOrCreate(nullptr, Model().UsedEdges(), nullptr); }
};

class CRkTavoStraightEdges : public CRkTavoObjects<CRkTavoStraightEdge> {
    RK_DECLARE_CLASS(CRkTavoStraightEdges)
};

class COleRkTavoStraightEdges : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoStraightEdges)
  public:
    // Creates the collection model first, then tells the base class which function turns an
    // element into its face. The wrapper must match the element type of the collection:
    // COleRkTavoStraightEdge casts its model to CRkTavoStraightEdge without a check.
    COleRkTavoStraightEdges() {
        SetObject(NewRecordCollection<CRkTavoStraightEdges>());
        SetWrapper(&COleRkTavoStraightEdge::FindOrCreate);
    }
    CRkTavoStraightEdges& Edges() { return *static_cast<CRkTavoStraightEdges*>(GetObject(TRUE)); }
};

// A search line: its line and a report that views the record's embedded one.
class CRkTavoSearchLine : public CRkTavoObject<Priv_SearchLine, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoSearchLine)
  public:
    // Both children are created before AttachSubObjects runs, because that method uses them
    // without testing for null.
    CRkTavoSearchLine() : m_line(CreateObject<CRkTavoLine>()), m_report(CreateObject<CRkTavoEdgeReport2>()) {
        AttachSubObjects();
    }
    ~CRkTavoSearchLine() override {
        // As with a straight edge, the children let go of the record before their references are
        // dropped, since a client may still hold a line or a report.
        DetachSubObjects();
        m_report->Release();
        m_line->Release();
    }
    // Both parts are embedded in the record, so both are attached by address. The edge and
    // gradient arrays are then reached through the attached report, not from here.
    void AttachSubObjects() override {
        if (!GetData()) return;
        m_line->AttachData(&Data().line);
        m_report->AttachData(&Data().report);
    }
    void DetachSubObjects() override {
        m_line->Detach();
        m_report->Detach();
    }
    CRkTavoLine* Line() const { return m_line; }
    CRkTavoEdgeReport2* Report() const { return m_report; }

  private:
    CRkTavoLine* m_line;
    CRkTavoEdgeReport2* m_report;
};

class COleRkTavoSearchLine : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoSearchLine)
  public:
    CRkTavoSearchLine& Model() { return *static_cast<CRkTavoSearchLine*>(GetObject(TRUE)); }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
        return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoSearchLine>(),
                                      RuntimeClassOf<CRkTavoSearchLine>(), extra);
    }
    IDispatch* GetLine() { return COleRkTavoLine::FindOrCreate(nullptr, Model().Line(), nullptr); }
    // Returns a face on the report child, which views the report inside the search line's record;
    // nothing is copied here.
    IDispatch* GetReport() { return COleRkTavoEdgeReport2::FindOrCreate(nullptr, Model().Report(), nullptr); }
};

class CRkTavoSearchLines : public CRkTavoObjects<CRkTavoSearchLine> {
    RK_DECLARE_CLASS(CRkTavoSearchLines)
};

class COleRkTavoSearchLines : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoSearchLines)
  public:
    // Pairs the collection of search lines with the face of one search line, in the same way as
    // the straight-edge collection above.
    COleRkTavoSearchLines() {
        SetObject(NewRecordCollection<CRkTavoSearchLines>());
        SetWrapper(&COleRkTavoSearchLine::FindOrCreate);
    }
    CRkTavoSearchLines& Lines() { return *static_cast<CRkTavoSearchLines*>(GetObject(TRUE)); }
};

// The base named here is the nearest class that is not a template: CRkObject for a single record
// and CRkTavoRecordArray for a collection. The templates CRkTavoObject and CRkTavoObjects in
// between are left out. FindOrCreate and the argument checks depend on this run-time class
// information.
RK_IMPLEMENT_MODEL(CRkTavoStraightEdgeOptions, CRkObject, "CRkTavoStraightEdgeOptions")
RK_IMPLEMENT_MODEL(COleRkTavoStraightEdgeOptions, COleDisp, "COleRkTavoStraightEdgeOptions")
RK_IMPLEMENT_MODEL(CRkTavoStraightEdge, CRkObject, "CRkTavoStraightEdge")
RK_IMPLEMENT_MODEL(COleRkTavoStraightEdge, COleDisp, "COleRkTavoStraightEdge")
RK_IMPLEMENT_MODEL(CRkTavoStraightEdges, CRkTavoRecordArray, "CRkTavoStraightEdges")
RK_IMPLEMENT_MODEL(COleRkTavoStraightEdges, COleRkTavoObjects, "COleRkTavoStraightEdges")
RK_IMPLEMENT_MODEL(CRkTavoSearchLine, CRkObject, "CRkTavoSearchLine")
RK_IMPLEMENT_MODEL(COleRkTavoSearchLine, COleDisp, "COleRkTavoSearchLine")
RK_IMPLEMENT_MODEL(CRkTavoSearchLines, CRkTavoRecordArray, "CRkTavoSearchLines")
RK_IMPLEMENT_MODEL(COleRkTavoSearchLines, COleRkTavoObjects, "COleRkTavoSearchLines")

namespace {

using automation::Guid;
using automation::Method;
using automation::ReadOnly;

// Turns an optional argument into its options model. It does not test for a missing argument, so
// callers must check IsMissing first, and the face type must offer a public Model method. The
// result is a reference into the client's object, not a copy.
template <class Face>
auto& OptionalRecord(Optional argument, const char* progId) {
    return static_cast<Face*>(ObjectFromVariantArg(argument.Get(), RuntimeClassOf<Face>(), progId, TRUE))->Model();
}

// Converts each automation argument to the form the library takes, runs the search and lets Finish
// turn the outcome into the return value. The results land in the collections the client passed,
// and the optional arguments become null pointers when left out. The image, the region and both
// array accessors are locals, so they last until the library call and Finish are done.
long FindStraightEdges(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* regions, long searchDirection,
                       IDispatch* straightEdges, Optional edgeOptions, Optional straightEdgeOptions,
                       Optional searchLines) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    // The region is held by a named local because the library call at the end uses it; a temporary
    // would be gone by then.
    ScopedROI roi(RegionsArgument(regions).BuildROI());
    CRkTavoStraightEdges& edges = static_cast<COleRkTavoStraightEdges*>(
                                      ObjectFromDispatchArg(straightEdges, RuntimeClassOf<COleRkTavoStraightEdges>(),
                                                            "RkTavoStraightEdges", TRUE))
                                      ->Edges();
    // A missing argument leads to a null record in the library call. The same holds for the search
    // options below: StraightEdgeOptionDefaults fills only an options object that a client has
    // created and is not used in its place.
    CRkTavoEdgeOptions2* edgeFilter =
        edgeOptions.IsMissing() ? nullptr : &OptionalRecord<COleRkTavoEdgeOptions2>(edgeOptions, "RkTavoEdgeOptions2");
    CRkTavoStraightEdgeOptions* search =
        straightEdgeOptions.IsMissing()
            ? nullptr
            : &OptionalRecord<COleRkTavoStraightEdgeOptions>(straightEdgeOptions, "RkTavoStraightEdgeOptions");
    CRkTavoSearchLines* lines = nullptr;
    if (!searchLines.IsMissing()) {
        lines = &static_cast<COleRkTavoSearchLines*>(ObjectFromVariantArg(searchLines.Get(),
                                                                          RuntimeClassOf<COleRkTavoSearchLines>(),
                                                                          "RkTavoSearchLines", TRUE))
                     ->Lines();
        // Checked only when a collection was passed. A null collection is a valid case, handled by
        // the accessor below, but a collection without data has nowhere to put the search lines.
        if (!lines->GetData()) RaiseCantAccessItem();
    }
    // Without a collection the search lines go to a temporary array, freed with their reports' arrays.
    ArrayDataAccess lineAccess(lines, &LayoutOf<Priv_SearchLine>());
    // The library reads the client's option records in place, so changes made through the option
    // faces before the call take effect without a copying step.
    const Priv_StraightEdgeOptions* searchRecord = search ? &search->Data() : nullptr;
    const Priv_EdgeOptions2* filterRecord = edgeFilter ? &edgeFilter->Data() : nullptr;
    // Tested before edgeAccess is built, so a collection without data ends the call here and never
    // reaches the library.
    if (!edges.GetData()) RaiseCantAccessItem();
    ArrayDataAccess edgeAccess(&edges);
    // Finish runs while both accessors still exist, because locals are destroyed only after the
    // return value has been worked out. They then go in reverse order, edgeAccess before
    // lineAccess.
    return vision.Finish(tavoPrivFindStraightEdges(from, roi.Get(), filterRecord, searchRecord,
                                                   static_cast<int32_t>(searchDirection), edgeAccess.Get(),
                                                   lineAccess.Get()));
}

using Options = COleRkTavoStraightEdgeOptions;
using EdgeFace = COleRkTavoStraightEdge;

// Upper end of the range given to the SearchMode property, whose lower end is 0. A new mode with a
// higher value needs this constant raised as well as an entry in the table below.
constexpr long kLastStraightSearchMode = kTavoUseBestProjectionEdge;

// The values are the library's own constants, so the number a client sets is stored in the options
// record and reaches the library without translation.
const automation::Enumeration kStraightSearchModes(
    "RkTavoStraightEdgeSearchModes",
    {{"rktavoUseFirstRakeEdges", kTavoUseFirstRakeEdges, "A line fitted to the first edge of each search line."},
     {"rktavoUseBestRakeEdges", kTavoUseBestRakeEdges, "A line fitted to the strongest edge of each search line."},
     {"rktavoUseBestHoughLine", kTavoUseBestHoughLine, "The strongest line of a Hough transform of the edges."},
     {"rktavoUseFirstProjectionEdge", kTavoUseFirstProjectionEdge,
      "The first edge of the profile projected along the edge."},
     {"rktavoUseBestProjectionEdge", kTavoUseBestProjectionEdge,
      "The strongest edge of the profile projected along the edge."}},
    "How straight edges are found.");
// FindStraightEdges passes the client's number on with only a cast, so these entries must keep the
// library's values.
const automation::Enumeration kSearchDirections(
    "RkTavoSearchDirections",
    {{"rktavoLeftToRight", kTavoScanLeftToRight, "Search from left to right."},
     {"rktavoRightToLeft", kTavoScanRightToLeft, "Search from right to left."},
     {"rktavoTopToBottom", kTavoScanTopToBottom, "Search from top to bottom."},
     {"rktavoBottomToTop", kTavoScanBottomToTop, "Search from bottom to top."}},
    "Directions of the search lines.");

// Ties each property to a record field through a member pointer, so most properties need no code
// of their own. The leading numbers are dispatch identifiers, which compiled clients may have
// stored: add new properties with new numbers and do not renumber the old ones.
const automation::AutomationClass kStraightEdgeOptionsClass = automation::Creatable<Options>(
    "RkTavoStraightEdgeOptions",
    {.clsid = Guid(0xD6CF261F, 0x6485, 0x4099, 0x8E5ACE98CB14C265ull),
     .interfaceName = "_RkTavoStraightEdgeOptions",
     .help = "How straight edges are searched for."},
    {
        RecordField<Options, &Priv_StraightEdgeOptions::numberOfLines>(1, "NumberOfLines",
                                                                       "Most straight edges to find."),
        RecordEnum<Options, &Priv_StraightEdgeOptions::searchMode, 0, kLastStraightSearchMode, long>(
            2, "SearchMode", "How straight edges are found.")
            .Returns("RkTavoStraightEdgeSearchModes"),
        RecordField<Options, &Priv_StraightEdgeOptions::minimumScore>(3, "MinScore", "Least score of an edge."),
        RecordField<Options, &Priv_StraightEdgeOptions::maximumScore>(4, "MaxScore", "Highest score of an edge."),
        RecordField<Options, &Priv_StraightEdgeOptions::orientation>(5, "Orientation", "Expected angle of the edge."),
        RecordField<Options, &Priv_StraightEdgeOptions::angleRange>(6, "AngleRange",
                                                                    "Angles searched either side of the orientation."),
        RecordField<Options, &Priv_StraightEdgeOptions::angleTolerance>(7, "AngleTolerance",
                                                                        "Expected accuracy of the angle."),
        RecordField<Options, &Priv_StraightEdgeOptions::stepSize>(8, "StepSize", "Pixels between search lines."),
        RecordField<Options, &Priv_StraightEdgeOptions::minimumSignalToNoise>(
            9, "MinSignalToNoiseRatio", "Least signal-to-noise ratio of the edges used."),
        RecordField<Options, &Priv_StraightEdgeOptions::minimumCoverage>(
            10, "MinCoverage", "Percent of the search lines whose edges an edge must use."),
        RecordField<Options, &Priv_StraightEdgeOptions::houghIterations>(11, "HoughIterations",
                                                                         "Rounds of the line search."),
    });

// Declared as an interface without a class identifier, since clients get a straight edge from the
// collection instead of creating one. The lines and the used edges come from child models, the
// remaining properties from record fields. CalibrationValid tells a client whether the calibrated
// line and angle can be taken as real units.
const automation::AutomationClass kStraightEdgeClass = automation::Interface<EdgeFace>(
    "RkTavoStraightEdge", {.help = "One straight edge."},
    {
        ReadOnly(1, "StraightEdgeCoordinates", &EdgeFace::GetLine, "", "The edge's line, in pixels.")
            .Returns("RkTavoLine"),
        ReadOnly(2, "CalibratedStraightEdgeCoordinates", &EdgeFace::GetCalibratedLine, "",
                 "The edge's line, in real units.")
            .Returns("RkTavoLine"),
        RecordField<EdgeFace, &Priv_StraightEdge::angle>(3, "Angle", "Angle of the edge."),
        RecordField<EdgeFace, &Priv_StraightEdge::calibratedAngle>(4, "CalibratedAngle",
                                                                   "Angle of the edge in real units."),
        RecordField<EdgeFace, &Priv_StraightEdge::score>(5, "Score", "Score of the edge."),
        RecordField<EdgeFace, &Priv_StraightEdge::straightness>(6, "Straightness",
                                                                "Spread of the edges used about the line."),
        RecordField<EdgeFace, &Priv_StraightEdge::averageSignalToNoise>(
            7, "AverageSignalToNoiseRatio", "Mean signal-to-noise ratio of the edges used."),
        RecordBool<EdgeFace, &Priv_StraightEdge::calibrationValid>(
            8, "CalibrationValid", "True when the calibrated values are in real units."),
        ReadOnly(9, "UsedEdges", &EdgeFace::GetUsedEdges, "", "The edges the straight edge uses.")
            .Returns("RkTavoEdgeInfoItems"),
    });

// DISPID_VALUE makes Item the default member, so in Visual Basic edges(i) means edges.Item(i). The
// Returns name gives clients the type of the element, and it must agree with the wrapper set in
// the collection's constructor.
const automation::AutomationClass kStraightEdgesClass = automation::Creatable<COleRkTavoStraightEdges>(
    "RkTavoStraightEdges",
    {.clsid = Guid(0x0E6BB139, 0x70A7, 0x4C0D, 0xBF8AC83E04320505ull),
     .interfaceName = "_RkTavoStraightEdges",
     .help = "The straight edges found."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoStraightEdge"),
    },
    &kTavoObjectsClass);

// Both members are read-only: a client can read the line and the report but cannot put another
// object in their place.
const automation::AutomationClass kSearchLineClass = automation::Interface<COleRkTavoSearchLine>(
    "RkTavoSearchLine", {.help = "One search line with the edges found on it."},
    {
        ReadOnly(1, "LineCoordinates", &COleRkTavoSearchLine::GetLine, "", "The search line.").Returns("RkTavoLine"),
        ReadOnly(2, "EdgeReport", &COleRkTavoSearchLine::GetReport, "", "The edges found on the line.")
            .Returns("RkTavoEdgeReport2"),
    });

// Creatable, because the client must make this collection itself and pass it to FindStraightEdges
// to receive the search lines.
const automation::AutomationClass kSearchLinesClass = automation::Creatable<COleRkTavoSearchLines>(
    "RkTavoSearchLines",
    {.clsid = Guid(0xB4D990A1, 0x0620, 0x4337, 0xB805DD3B10133EA3ull),
     .interfaceName = "_RkTavoSearchLines",
     .help = "The search lines of a straight-edge search."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoSearchLine"),
    },
    &kTavoObjectsClass);

// Adds the search and the three creation methods to the vision control. The parameter text must
// follow the order of the C++ parameters, and the names in brackets are the ones that
// FindStraightEdges takes as Optional.
const automation::MemberContribution kStraightEdgeMethods(
    kVisionControlName,
    {
        Method(411, "FindStraightEdges", &FindStraightEdges,
               "SourceImage As RkTavoImage, Regions As RkTavoRegions, SearchDirection As RkTavoSearchDirections, "
               "StraightEdges As RkTavoStraightEdges, [EdgeOptions], [StraightEdgeOptions], [SearchLines]",
               "Finds straight edges in a region."),
        Method(408, "CreateRkTavoStraightEdgeOptions", &CreateObjectMethod<Options>, "",
               "Creates an RkTavoStraightEdgeOptions object.")
            .Returns("RkTavoStraightEdgeOptions"),
        Method(409, "CreateRkTavoStraightEdges", &CreateObjectMethod<COleRkTavoStraightEdges>, "",
               "Creates an RkTavoStraightEdges object.")
            .Returns("RkTavoStraightEdges"),
        Method(410, "CreateRkTavoSearchLines", &CreateObjectMethod<COleRkTavoSearchLines>, "",
               "Creates an RkTavoSearchLines object.")
            .Returns("RkTavoSearchLines"),
    });

}  // namespace
