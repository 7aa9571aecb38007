// Seven-segment displays: the LCD information that holds the digit rectangles and the settings that
// found them, the segments report, and the methods that find and read the digits.
#include "framework/automation/face.h"
#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "hvvision/classification.h"
#include "platform/automation/strings.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/records/record_array.h"
#include "vision/core/records/record_collection_face.h"
#include "vision/core/records/record_fields.h"
#include "vision/core/regions/regions.h"

namespace {
// Writes one field and leaves the rest of the record as it finds it. The value is the same 8 that
// FindLCDSegments uses when Threshold is omitted, so the two should be changed together.
void LCDInformationDefaults(void* record) { static_cast<Priv_LCDInformation*>(record)->threshold = 8.0f; }
}  // namespace

template <>
const RecordLayout& LayoutOf<Priv_LCDInformation>() {
    static const RecordLayout layout{sizeof(Priv_LCDInformation), {}, &LCDInformationDefaults};
    return layout;
}

// Pairs the settings record with a separate regions object. The digit rectangles are not part of
// the record, which is why the library calls below receive them as a descriptor of their own
// beside the record.
class CRkTavoLCDInformation : public CRkTavoObject<Priv_LCDInformation, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoLCDInformation)
  public:
    // The regions object is created with the information and released with it, and the pointer is
    // not changed in between. Regions() hands it out without adding a reference, so a caller must
    // not release it.
    CRkTavoLCDInformation() : m_regions(COleRkTavoRegions::NewRegions()) {}
    ~CRkTavoLCDInformation() override { m_regions->Release(); }
    CRkTavoRegions* Regions() const { return m_regions; }

  private:
    CRkTavoRegions* m_regions;
};

class COleRkTavoLCDInformation : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoLCDInformation)
  public:
    COleRkTavoLCDInformation() { SetObject(CreateObject<CRkTavoLCDInformation>()); }
    CRkTavoLCDInformation& Model() { return *static_cast<CRkTavoLCDInformation*>(GetObject(TRUE)); }
    // Scripts get a face over the same regions object that FindLCDSegments fills and ReadLCD
    // reads, so rectangles edited through it change what is read next.
    IDispatch* GetRegions() { return COleRkTavoRegions::FindOrCreate(nullptr, Model().Regions(), nullptr); }
};

class CRkTavoLCDSegmentsReportItem : public CRkTavoObject<Priv_LCDSegments, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoLCDSegmentsReportItem)
};

class COleRkTavoLCDSegmentsReportItem : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoLCDSegmentsReportItem)
  public:
    // This face has no constructor that creates a model, unlike the information and report faces.
    // It depends on FindOrCreate to be joined to an existing item before Model() is used.
    CRkTavoLCDSegmentsReportItem& Model() { return *static_cast<CRkTavoLCDSegmentsReportItem*>(GetObject(TRUE)); }
    // Supplies the face and model classes to the general function, leaving the three-argument form
    // that the report installs as its wrapper.
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
        return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoLCDSegmentsReportItem>(),
                                      RuntimeClassOf<CRkTavoLCDSegmentsReportItem>(), extra);
    }
};

class CRkTavoLCDSegmentsReport : public CRkTavoObjects<CRkTavoLCDSegmentsReportItem, CRkTavoVisionObjectArray> {
    RK_DECLARE_CLASS(CRkTavoLCDSegmentsReport)
};

class COleRkTavoLCDSegmentsReport : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoLCDSegmentsReport)
  public:
    // The collection holds models, not faces. The wrapper tells it how to turn an element into an
    // item face when a script asks for one, so both calls belong in the constructor, before the
    // report can be handed out.
    COleRkTavoLCDSegmentsReport() {
        SetObject(NewRecordCollection<CRkTavoLCDSegmentsReport>());
        SetWrapper(&COleRkTavoLCDSegmentsReportItem::FindOrCreate);
    }
    CRkTavoLCDSegmentsReport& Report() { return *static_cast<CRkTavoLCDSegmentsReport*>(GetObject(TRUE)); }
};

// The middle argument names the nearest base that is not a template: CRkTavoObject and
// CRkTavoObjects are passed over, and the class given to them as second template argument is used.
// It has to follow any change to the class declarations above.
RK_IMPLEMENT_MODEL(CRkTavoLCDInformation, CRkObject, "CRkTavoLCDInformation")
RK_IMPLEMENT_MODEL(COleRkTavoLCDInformation, COleDisp, "COleRkTavoLCDInformation")
RK_IMPLEMENT_MODEL(CRkTavoLCDSegmentsReportItem, CRkObject, "CRkTavoLCDSegmentsReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoLCDSegmentsReportItem, COleDisp, "COleRkTavoLCDSegmentsReportItem")
RK_IMPLEMENT_MODEL(CRkTavoLCDSegmentsReport, CRkTavoVisionObjectArray, "CRkTavoLCDSegmentsReport")
RK_IMPLEMENT_MODEL(COleRkTavoLCDSegmentsReport, COleRkTavoObjects, "COleRkTavoLCDSegmentsReport")

namespace {

using automation::Guid;
using automation::Method;
using automation::ReadOnly;

// Stores the settings in the information, builds a descriptor from the search regions, lets the
// library work on that descriptor and copies the resulting rectangles into the information for
// ReadLCD. The caller's own regions object is only read.
long FindLCDSegments(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* regions, IDispatch* lcdInformation,
                     Optional litSegments, Optional threshold) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    CRkTavoRegions& area =
        static_cast<COleRkTavoRegions*>(
            ObjectFromDispatchArg(regions, RuntimeClassOf<COleRkTavoRegions>(), "RkTavoRegions", TRUE))
            ->Regions();
    CRkTavoLCDInformation& information =
        FaceArgument<COleRkTavoLCDInformation>(lcdInformation, "RkTavoLCDInformation").Model();
    {
        // Both settings are written on every call, so values set earlier through the LitSegments
        // or Threshold properties do not carry over: omitting the arguments gives False and 8. The
        // braces end this access before the record is read again for the library.
        StructDataAccess<Priv_LCDInformation> access(&information);
        access->litSegments = litSegments.GetBool(FALSE) ? 1 : 0;
        access->threshold = threshold.GetFloat(8.0f);
    }
    // Tells whether every region made it into the descriptor. If one of three is refused, the
    // information keeps the rectangles it had before, although its settings have already been
    // replaced by those of this call.
    bool complete = false;
    ScopedROI roi(area.BuildROI(&complete));
    const Priv_LCDInformation& record = information.Data();
    const int32_t done = tavoFindLCDSegments(roi.Get(), image, &record);
    // A descriptor that lacks a refused region would take that region away with it.
    if (complete) information.Regions()->SetFromROI(roi.Get());
    return vision.Finish(done);
}

// Reads the digits inside the rectangles held by the information, so FindLCDSegments has to run
// first, or the rectangles must be put in through LCDSegmentRegions. The text goes back through
// lcdText and, if a report was passed, the segments of each digit go into it.
long ReadLCD(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* lcdInformation, BSTR* lcdText, Optional sign,
             Optional decimalPoint, Optional segmentsReport) {
    // Checked before anything is opened or changed, because the pointer is dereferenced further
    // down.
    if (!lcdText) RaiseIllegal();
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    CRkTavoLCDInformation& information =
        FaceArgument<COleRkTavoLCDInformation>(lcdInformation, "RkTavoLCDInformation").Model();
    // Stays open to the end of the function, since the library is handed the record through it.
    StructDataAccess<Priv_LCDInformation> access(&information);
    // True is stored as -1, the Automation form of True, whereas FindLCDSegments stores 1 for
    // litSegments. An omitted argument writes 0, clearing what an earlier call left. Neither this
    // field nor decimalPoint has a property, so these arguments are the way to set them.
    access->sign = sign.GetBool(FALSE) ? -1 : 0;
    access->decimalPoint = decimalPoint.GetBool(FALSE) ? -1 : 0;
    ScopedROI roi(information.Regions()->BuildROI());
    auto* reportFace = OptionalFaceArgument<COleRkTavoLCDSegmentsReport>(segmentsReport, "RkTavoLCDSegmentsReport");
    LocalLibraryArray text;
    int32_t done = 0;
    {
        // With no report the access is built on a null collection. The inner braces close it right
        // after the read, so the work on the report's array is over before the text is returned
        // and Finish is called; the result is declared outside them for that reason.
        ArrayDataAccess segments(reportFace ? &reportFace->Report() : nullptr, &PlainLayout<Priv_LCDSegments>());
        done = tavoPrivReadLCD(image, roi.Get(), access.Get(), segments.Get(), text.Get());
    }
    // The caller's previous string is released before its replacement is stored, which would
    // otherwise leak; SysFreeString accepts null. The new length comes from the array's count, not
    // from a terminator, and a null data pointer is replaced by an empty literal because a string
    // view must not be built from null with a length. This happens before Finish sees the result,
    // so a failed read also replaces the string.
    SysFreeString(*lcdText);
    *lcdText =
        AllocBstr(std::string_view(text.Data<char>() ? text.Data<char>() : "", static_cast<size_t>(text.Count())));
    return vision.Finish(done);
}

// The field is a template argument, so each property is tied to its flag at compile time, and only
// uint8_t fields of the segments record are accepted.
template <uint8_t Priv_LCDSegments::*Member>
automation::Member Segment(DISPID dispid, const char* name, const char* help) {
    return RecordBool<COleRkTavoLCDSegmentsReportItem, Member>(dispid, name, help);
}

const automation::AutomationClass kLCDInformationClass = automation::Creatable<COleRkTavoLCDInformation>(
    "RkTavoLCDInformation",
    {.clsid = Guid(0x05E04D6C, 0xD88D, 0x464B, 0xB73744F3B582BFCEull),
     .help = "The digits of a seven-segment display and the settings that found them."},
    {
        ReadOnly(1, "LCDSegmentRegions", &COleRkTavoLCDInformation::GetRegions, "", "One rectangle per digit.")
            .Returns("RkTavoRegions"),
        RecordBool<COleRkTavoLCDInformation, &Priv_LCDInformation::litSegments>(
            2, "LitSegments", "The segments are brighter than the display."),
        RecordField<COleRkTavoLCDInformation, &Priv_LCDInformation::threshold>(
            3, "Threshold", "The least contrast between segments and display."),
    });

// Declared as an interface with an iid and no clsid: scripts cannot create an item themselves and
// get one from a report. For a displayed 1 only the two right-hand segments are True, and for an 8
// all seven are.
const automation::AutomationClass kSegmentsItemClass = automation::Interface<COleRkTavoLCDSegmentsReportItem>(
    "RkTavoLCDSegmentsReportItem",
    {.iid = Guid(0xCF9B7899, 0xED9E, 0x4ADE, 0x8F0BD80421CD0407ull), .help = "The lit segments of one digit."},
    {
        Segment<&Priv_LCDSegments::a>(1, "A", "The top segment."),
        Segment<&Priv_LCDSegments::b>(2, "B", "The upper right segment."),
        Segment<&Priv_LCDSegments::c>(3, "C", "The lower right segment."),
        Segment<&Priv_LCDSegments::d>(4, "D", "The bottom segment."),
        Segment<&Priv_LCDSegments::e>(5, "E", "The lower left segment."),
        Segment<&Priv_LCDSegments::f>(6, "F", "The upper left segment."),
        Segment<&Priv_LCDSegments::g>(7, "G", "The middle segment."),
    });

// DISPID_VALUE makes Item the default member, so a script can index the report directly. Item is
// declared here to give the element its own type name; the other collection members come from the
// base class passed last.
const automation::AutomationClass kSegmentsReportClass = automation::Creatable<COleRkTavoLCDSegmentsReport>(
    "RkTavoLCDSegmentsReport",
    {.clsid = Guid(0x5C626B90, 0xB718, 0x11D3, 0xB04D00A024D8324Dull),
     .iid = Guid(0x5C626B91, 0xB718, 0x11D3, 0xB04D00A024D8324Dull),
     .help = "The lit segments of every digit read."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoLCDSegmentsReportItem"),
    },
    &kTavoObjectsClass);

// A script creates the information object, passes it to FindLCDSegments and then to ReadLCD.
// LCDText is a required output argument and therefore stands before the optional ones, matching
// the BSTR pointer in the function's parameter list.
const automation::MemberContribution kLCDMethods(
    kVisionControlName,
    {
        Method(158, "FindLCDSegments", &FindLCDSegments,
               "SourceImage As RkTavoImage, Regions As RkTavoRegions, LCDInformation As RkTavoLCDInformation, "
               "[LitSegments], [Threshold]",
               "Finds the digits of a seven-segment display."),
        Method(159, "ReadLCD", &ReadLCD,
               "SourceImage As RkTavoImage, LCDInformation As RkTavoLCDInformation, LCDText, [Sign], "
               "[DecimalPoint], [LCDSegmentsReport]",
               "Reads the digits of a seven-segment display."),
        Method(172, "CreateRkTavoLCDSegmentsReport", &CreateObjectMethod<COleRkTavoLCDSegmentsReport>, "",
               "Creates an RkTavoLCDSegmentsReport object.")
            .Returns("RkTavoLCDSegmentsReport"),
        Method(280, "CreateRkTavoLCDInformation", &CreateObjectMethod<COleRkTavoLCDInformation>, "",
               "Creates an RkTavoLCDInformation object.")
            .Returns("RkTavoLCDInformation"),
    });

}  // namespace
