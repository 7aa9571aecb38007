// Golden-template inspection: the options and the alignment objects, LearnGoldenTemplate, which keeps
// a good part's image as vision information of the template, and CompareGoldenTemplate, which marks
// where an inspected part is brighter or darker than it.
#include <cstddef>

#include "framework/automation/face.h"
#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "hvvision/classification.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/records/record_fields.h"
#include "vision/core/shapes/shape_faces.h"
#include "vision/core/shapes/shapes.h"

namespace {
// Applies to both brightness thresholds. Taking brightness as it is, a template pixel of 100
// against an inspected 140 is 40 brighter and passes the bright threshold of 30, while 120 does
// not; an inspected 65 is 35 darker and passes the dark one.
constexpr float kDefaultThreshold = 30.0f;
// The scale is a percentage, so 100 means the inspected part has the template's size. At 50, a
// template feature 200 pixels long is expected to cover 100 pixels of the inspected image.
constexpr float kFullScale = 100.0f;

// Assigns the whole record by position, so the values must stay in the order in which
// Priv_InspectionOptions declares its fields. It serves both the record layout and
// CompareGoldenTemplate, which calls it directly when it sets up its own settings; a default
// changed here therefore changes in both places.
void InspectionOptionsDefaults(void* record) {
    *static_cast<Priv_InspectionOptions*>(record) = {kTavoNoRegistration, kTavoNoNormalization, 0,
                                                     kDefaultThreshold,   kDefaultThreshold,    1};
}
void InspectionAlignmentDefaults(void* record) {
    *static_cast<Priv_InspectionAlignment*>(record) = {{0.0f, 0.0f}, 0.0f, kFullScale};
}
}  // namespace

// The specialization stands ahead of the class built on the same record, because C++ requires it
// to be declared before a use that would otherwise instantiate the general template.
template <>
const RecordLayout& LayoutOf<Priv_InspectionOptions>() {
    // A function-local static is built once, on the first call, and lives until the program ends,
    // so the returned reference can be kept.
    static const RecordLayout layout{sizeof(Priv_InspectionOptions), {}, &InspectionOptionsDefaults};
    return layout;
}
template <>
const RecordLayout& LayoutOf<Priv_InspectionAlignment>() {
    static const RecordLayout layout{sizeof(Priv_InspectionAlignment), {}, &InspectionAlignmentDefaults};
    return layout;
}

class CRkTavoInspectionOptions : public CRkTavoObject<Priv_InspectionOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoInspectionOptions)
};

class COleRkTavoInspectionOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoInspectionOptions)
  public:
    // The face makes its own model here, so a newly created options object has a record to read
    // and write at once. Model() casts without a check and relies on the object being of exactly
    // this class.
    COleRkTavoInspectionOptions() { SetObject(CreateObject<CRkTavoInspectionOptions>()); }
    CRkTavoInspectionOptions& Model() { return *static_cast<CRkTavoInspectionOptions*>(GetObject(TRUE)); }
};

// The alignment's position is a point object that views the record's first field.
class CRkTavoInspectionAlignment : public CRkTavoObject<Priv_InspectionAlignment, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoInspectionAlignment)
  public:
    // Virtual calls made while a base class is being constructed do not reach this class's
    // override, and m_position does not exist yet at that point. The point is therefore attached
    // here, once it has been created.
    CRkTavoInspectionAlignment() : m_position(CreateObject<CRkTavoPoint>()) { AttachSubObjects(); }
    // The point looks into storage that belongs to the base part of this object, which is
    // destroyed after this body. It is detached first, so that a caller who still holds the point
    // is not left with a view of a record that is gone, and then the reference taken in the
    // constructor is given up.
    ~CRkTavoInspectionAlignment() override {
        DetachSubObjects();
        m_position->Release();
    }
    // Passes the address of the position inside the record, not a copy. That address holds only
    // while the record stays in the same storage, so a change of storage needs DetachSubObjects
    // before it and this call after it. Without a record the point stays unattached.
    void AttachSubObjects() override {
        if (GetData()) m_position->AttachData(&Data().position);
    }
    void DetachSubObjects() override { m_position->Detach(); }
    CRkTavoPoint* Position() const { return m_position; }

  private:
    CRkTavoPoint* m_position;
};

class COleRkTavoInspectionAlignment : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoInspectionAlignment)
  public:
    COleRkTavoInspectionAlignment() { SetObject(CreateObject<CRkTavoInspectionAlignment>()); }
    CRkTavoInspectionAlignment& Model() { return *static_cast<CRkTavoInspectionAlignment*>(GetObject(TRUE)); }
    // The face is put over the alignment's own point. Coordinates set through it land in the
    // record itself, and the next CompareGoldenTemplate reads them from there without any further
    // step.
    IDispatch* GetPosition() { return COleRkTavoPoint::FindOrCreate(nullptr, Model().Position(), nullptr); }
};

RK_IMPLEMENT_MODEL(CRkTavoInspectionOptions, CRkObject, "CRkTavoInspectionOptions")
RK_IMPLEMENT_MODEL(COleRkTavoInspectionOptions, COleDisp, "COleRkTavoInspectionOptions")
RK_IMPLEMENT_MODEL(CRkTavoInspectionAlignment, CRkObject, "CRkTavoInspectionAlignment")
RK_IMPLEMENT_MODEL(COleRkTavoInspectionAlignment, COleDisp, "COleRkTavoInspectionAlignment")

namespace {

using automation::Guid;
using automation::Method;
using automation::ReadOnly;

// Offset and MaskImage may each be left out: the origin then stays at (0, 0), and the mask holder
// is left to OpenOptionalImage. The image holders are locals of the whole function, so they
// outlast both the library call and Finish, which turns the library's result into the method's
// return value.
long LearnGoldenTemplate(CTavoVisionCtrl& vision, IDispatch* templateImage, Optional offset, Optional maskImage) {
    RkTavoBufferPtr learned(templateImage);
    TavoImage* image = learned.OpenForLearning();
    TavoPoint origin = tavoMakePointFloat(0.0f, 0.0f);
    if (auto* point = OptionalFaceArgument<COleRkTavoPoint>(offset, "RkTavoPoint")) origin = point->Shape().Data();
    RkTavoBufferPtr mask;
    const TavoImage* maskPixels = OpenOptionalImage(mask, maskImage);
    return vision.Finish(tavoLearnGoldenTemplate(image, origin, maskPixels));
}

// A defect image: no object (missing, Nothing or a value) means none; an object must be an image. The
// library writes it, so it is opened as a destination, and its viewers show the defects.
TavoImage* OpenDefectImage(RkTavoDestBufferPtr& image, Optional argument) {
    IDispatch* dispatch = argument.IsMissing() ? nullptr : GetVariantDispatch(argument.Get());
    if (!dispatch) return nullptr;
    image.Attach(dispatch);
    return image.OpenForWriting();
}

// Gathers the alignment, settings and images, then makes one library call. The alignment is
// required, while the options and both defect images are optional; a defect image that is not
// given reaches the library as a null pointer, so a caller can ask for bright defects alone.
long CompareGoldenTemplate(CTavoVisionCtrl& vision, IDispatch* inspectionImage, IDispatch* templateImage,
                           IDispatch* alignment, Optional options, Optional brightDefects, Optional darkDefects) {
    // A copy of the full record, including the position written through the point object. The
    // library is given the address of this local and not of the caller's object.
    const Priv_InspectionAlignment placement =
        FaceArgument<COleRkTavoInspectionAlignment>(alignment, "RkTavoInspectionAlignment").Model().Data();
    // The defaults are filled in first and a given options object then replaces them as a whole.
    // The two are not merged field by field, so the object's values count even where its user
    // never set them.
    Priv_InspectionOptions settings{};
    InspectionOptionsDefaults(&settings);
    if (auto* given = OptionalFaceArgument<COleRkTavoInspectionOptions>(options, "RkTavoInspectionOptions"))
        settings = given->Model().Data();
    RkTavoBufferPtr inspection(inspectionImage), reference(templateImage);
    const TavoImage* inspected = inspection.OpenForReading();
    const TavoImage* golden = reference.OpenForReading();
    // Two separate holders, since each defect image is opened as a destination on its own and both
    // must stay open until the library has written them.
    RkTavoDestBufferPtr bright, dark;
    TavoImage* brightPixels = OpenDefectImage(bright, brightDefects);
    TavoImage* darkPixels = OpenDefectImage(dark, darkDefects);
    return vision.Finish(tavoCompareGoldenTemplate(inspected, golden, brightPixels, darkPixels, &placement, &settings));
}

using Options = COleRkTavoInspectionOptions;
using Alignment = COleRkTavoInspectionAlignment;

const automation::Enumeration kRegistrationMethods(
    "RkTavoRegistrationMethods",
    {{"rktavoNoRegistration", kTavoNoRegistration, "The alignment only."},
     {"rktavoPerspectiveRegistration", kTavoPerspectiveRegistration,
      "The template is also registered in perspective."}},
    "How the template is registered on the inspected part beyond its alignment.");
const automation::Enumeration kNormalizationMethods(
    "RkTavoNormalizationMethods",
    {{"rktavoNoNormalization", kTavoNoNormalization, "Brightness is taken as it is."},
     {"rktavoHistogramMatching", kTavoHistogramMatching, "The inspected histogram is matched to the template's."},
     {"rktavoAverageMatching", kTavoAverageMatching, "The inspected mean is matched to the template's."}},
    "How the inspected brightness is matched to the template's.");

// COM clients find the class by its clsid, and compiled clients may call properties by the number
// given first in each entry. Both must stay as they are for existing programs; a new property
// needs a number not yet used here. NormalizationMethod passes only the first and last constants,
// so histogram matching, between them, is named just in the enumeration above.
const automation::AutomationClass kInspectionOptionsClass = automation::Creatable<Options>(
    "RkTavoInspectionOptions",
    {.clsid = Guid(0x57A5CDC6, 0xAFA4, 0x40C2, 0xA76CC858A718F92Dull),
     .help = "How an image is compared with a golden template."},
    {
        RecordEnum<Options, &Priv_InspectionOptions::registration, kTavoNoRegistration, kTavoPerspectiveRegistration,
                   long>(1, "RegistrationMethod", "Whether the template is also registered in perspective.")
            .Returns("RkTavoRegistrationMethods"),
        RecordEnum<Options, &Priv_InspectionOptions::normalization, kTavoNoNormalization, kTavoAverageMatching, long>(
            2, "NormalizationMethod", "How the inspected brightness is matched to the template's.")
            .Returns("RkTavoNormalizationMethods"),
        RecordField<Options, &Priv_InspectionOptions::edgeThicknessToIgnore>(
            3, "EdgeThicknessToIgnore",
            "Width in pixels of the band about the template's edges that is not inspected."),
        RecordField<Options, &Priv_InspectionOptions::brightThreshold>(
            4, "BrightThreshold", "How much brighter than the template a pixel must be to be a defect."),
        RecordField<Options, &Priv_InspectionOptions::darkThreshold>(
            5, "DarkThreshold", "How much darker than the template a pixel must be to be a defect."),
        RecordBool<Options, &Priv_InspectionOptions::binary>(
            6, "Binary", "True for defect images that mark defects with 1, False for images of the differences."),
    });

// Position is read-only as a property, which means that the point object cannot be exchanged for
// another; its coordinates can still be changed through the object returned. Angle and
// ScalePercentage are plain record fields.
const automation::AutomationClass kInspectionAlignmentClass = automation::Creatable<Alignment>(
    "RkTavoInspectionAlignment",
    {.clsid = Guid(0x0194BA00, 0x4CA6, 0x47AA, 0xA6006FC21087D0D1ull),
     .help = "Where a golden template lies in the inspected image."},
    {
        ReadOnly(1, "Position", &Alignment::GetPosition, "", "Where the template's origin lies, in pixels.")
            .Returns("RkTavoPoint"),
        RecordField<Alignment, &Priv_InspectionAlignment::angle>(2, "Angle",
                                                                 "Turn of the template, degrees counter-clockwise."),
        // The type library's name; late-bound callers look the property up as Scale.
        RecordField<Alignment, &Priv_InspectionAlignment::scale>(3, "ScalePercentage",
                                                                 "Size of the inspected part in per cent of the "
                                                                 "template's.")
            .Alias("Scale"),
    });

// Each parameter text lists the arguments in the order of the C++ function without its leading
// control reference, with brackets around those declared Optional. CompareGoldenTemplate thus
// names six parameters for a function that takes seven, and a change to one side must be made on
// the other.
const automation::MemberContribution kGoldenTemplateMethods(
    kVisionControlName,
    {
        Method(399, "LearnGoldenTemplate", &LearnGoldenTemplate, "Template As RkTavoImage, [Offset], [MaskImage]",
               "Keeps the image of a good part, with its origin and mask, for comparisons."),
        Method(400, "CompareGoldenTemplate", &CompareGoldenTemplate,
               "InspectionImage As RkTavoImage, Template As RkTavoImage, Alignment As RkTavoInspectionAlignment, "
               "[Options], [BrightDefects], [DarkDefects]",
               "Marks where an image is brighter or darker than a golden template placed on it."),
        Method(397, "CreateRkTavoInspectionAlignment", &CreateObjectMethod<Alignment>, "",
               "Creates an RkTavoInspectionAlignment object.")
            .Returns("RkTavoInspectionAlignment"),
        Method(398, "CreateRkTavoInspectionOptions", &CreateObjectMethod<Options>, "",
               "Creates an RkTavoInspectionOptions object.")
            .Returns("RkTavoInspectionOptions"),
    });

}  // namespace
