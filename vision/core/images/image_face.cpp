/*
 * Presents the image model, CRkTavoBuffer, to automation clients as the RkTavoImage object and to
 * other code through two COM interfaces. Interface calls fetch the model and pass straight on to
 * it. Methods that take an image as an argument hold it in RkTavoBufferPtr, which queries for
 * IRkTavoBuffer and opens the library's image for reading or writing; RkTavoDestBufferPtr also
 * notifies the viewers when it goes out of scope after a write. The tables towards the end set the
 * names and numbers under which clients find the members, the constants and the create method.
 */
#include "vision/core/images/image_face.h"

#include "framework/errors/errors.h"
#include "platform/automation/module_state.h"
#include "vision/core/overlays/overlays.h"
#include "vision/core/shapes/shape_faces.h"

using automation::Method;
using automation::Property;
using automation::ReadOnly;

RK_IMPLEMENT_MODEL(COleTavoBuffer, COleDisp, "COleTavoBuffer")

// {A9A3E820-F885-11D0-B566-00A024D63828}
const IID IID_IRkTavoBuffer = {0xA9A3E820, 0xF885, 0x11D0, {0xB5, 0x66, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
// {6ED9BB16-226D-4946-9AAC-4DB63B829E91}
const IID IID_IGetCRkTavoBuffer = {0x6ED9BB16, 0x226D, 0x4946, {0x9A, 0xAC, 0x4D, 0xB6, 0x3B, 0x82, 0x9E, 0x91}};

// Makes the model first, since nearly everything else here forwards to it.
COleTavoBuffer::COleTavoBuffer() {
    SetObject(CreateObject<CRkTavoBuffer>());
    // The free-threaded marshaler as a part of this object, so that interfaces pass between the
    // process's apartments as direct pointers.
    IUnknown* marshaler = nullptr;
    // The marshaler is created with this object as its controlling unknown, so a query made on it
    // answers for the whole image object. If creation fails the image still works, just without
    // this way of passing between apartments.
    if (SUCCEEDED(CoCreateFreeThreadedMarshaler(GetControllingUnknown(), &marshaler))) AddAggregate(marshaler);
}

COleTavoBuffer::~COleTavoBuffer() = default;

// Hands out the two nested interface objects by identifier and leaves other identifiers, IDispatch
// among them, to the base class.
void* COleTavoBuffer::GetInterface(REFIID iid) {
    if (iid == IID_IRkTavoBuffer) return &m_xRkTavoBuffer;
    if (iid == IID_IGetCRkTavoBuffer) return &m_xGetCRkTavoBuffer;
    return COleDisp::GetInterface(iid);
}

VARIANT COleTavoBuffer::ImageToArray(Optional left, Optional top, Optional width, Optional height) {
    // Reading the pixels does not raise a pending acquisition error; only the checked members do.
    CRkTavoBuffer& image = Image(FALSE);
    const long fullWidth = image.GetWidth();
    const long fullHeight = image.GetHeight();
    const long x = left.GetLong(0);
    const long y = top.GetLong(0);
    // An omitted width means the image's full width, not what remains to the right of left. With
    // left 100 in an image 640 wide, the array still has 640 columns, and the 100 that lie past
    // the image's edge are zero.
    const long w = width.GetLong(fullWidth);
    const long h = height.GetLong(fullHeight);
    VARIANT result;
    // The model may return without writing the result, so it has to be a valid empty VARIANT
    // beforehand.
    VariantInit(&result);
    image.ImageToArray(&result, x, y, w, h);
    return result;
}

IDispatch* COleTavoBuffer::GetOverlays() { return OverlaysOfImage(Image().Overlays()); }

IDispatch* COleTavoBuffer::GetMaskOffset() {
    // The point is an object of its own beside the mask offset, so it is brought up to date before
    // a client gets to see it.
    Image().UpdateMaskOffsetPoint();
    return COleRkTavoPoint::FindOrCreate(nullptr, Image().MaskOffsetPoint(), nullptr);
}

// ---- IRkTavoBuffer ----

HRESULT COleTavoBuffer::XRkTavoBuffer::GetImageType(short* type) {
    *type = Model(FALSE).GetImageType();
    // The members of this interface return S_OK throughout. An error the model raises leaves as a
    // C++ exception, so callers should not look for it in the HRESULT.
    return S_OK;
}
// The write flag is used twice, once to fetch the model and once to get the image from it; both
// must agree on what the caller is about to do.
HRESULT COleTavoBuffer::XRkTavoBuffer::GetImage(TavoImage** image, BOOL forWriting) {
    *image = Model(forWriting).GetImage(forWriting);
    return S_OK;
}
// Takes no flag and always fetches the model with FALSE, for callers that only look at the pixels.
HRESULT COleTavoBuffer::XRkTavoBuffer::GetImageReadOnly(TavoImage** image) {
    *image = Model(FALSE).GetImage();
    return S_OK;
}
HRESULT COleTavoBuffer::XRkTavoBuffer::GetHeight(long* height) {
    *height = Model(FALSE).GetHeight();
    return S_OK;
}
HRESULT COleTavoBuffer::XRkTavoBuffer::GetWidth(long* width) {
    *width = Model(FALSE).GetWidth();
    return S_OK;
}
HRESULT COleTavoBuffer::XRkTavoBuffer::AttachViewer(IUnknown* viewer, IRkTavoViewer** attached) {
    IRkTavoViewer* result = Model(FALSE).AttachViewer(viewer);
    // The caller may pass null when it does not need the attached viewer; the attachment has been
    // made either way.
    if (attached) *attached = result;
    return S_OK;
}
HRESULT COleTavoBuffer::XRkTavoBuffer::DetachViewer(IRkTavoViewer* viewer) {
    Model(FALSE).DetachViewer(viewer);
    return S_OK;
}
HRESULT COleTavoBuffer::XRkTavoBuffer::NotifyViewers(BOOL changed) {
    Model(FALSE).NotifyViewers(changed, FALSE);
    return S_OK;
}
// From here on, members that alter the image itself fetch the model with TRUE, while those for
// viewers, holder and pending error use FALSE. A new member should follow the same split.
HRESULT COleTavoBuffer::XRkTavoBuffer::Reinitialize(short type, long a, long b) {
    Model(TRUE).Reinitialize(type, a, b);
    return S_OK;
}
HRESULT COleTavoBuffer::XRkTavoBuffer::SetHolder(CRkObject* holder) {
    Model(FALSE).SetHolder(holder);
    return S_OK;
}
// Only stores the code in the model. It is raised later, when a member that checks for a pending
// error is used.
HRESULT COleTavoBuffer::XRkTavoBuffer::SetPendingError(long code) {
    Model(FALSE).SetPendingError(code);
    return S_OK;
}
HRESULT COleTavoBuffer::XRkTavoBuffer::ClearPendingError() {
    Model(FALSE).ClearPendingError();
    return S_OK;
}
HRESULT COleTavoBuffer::XRkTavoBuffer::SetSkipCount(long count) {
    Model(TRUE).SetSkipCount(count);
    return S_OK;
}
HRESULT COleTavoBuffer::XRkTavoBuffer::SetBorderSize(long border) {
    Model(TRUE).SetBorderSize(border, 1);
    return S_OK;
}
// Sets the two halves by separate calls, horizontal first, so an error raised by the second leaves
// the new x in place with the old y.
HRESULT COleTavoBuffer::XRkTavoBuffer::SetMaskOffset(long x, long y) {
    Model(TRUE).SetMaskOffsetX(x);
    Model(TRUE).SetMaskOffsetY(y);
    return S_OK;
}
HRESULT COleTavoBuffer::XRkTavoBuffer::GetMaskOffset(long* x, long* y) {
    // Fetched once for both halves, so x and y come from the same model.
    CRkTavoBuffer& model = Model(FALSE);
    *x = model.GetMaskOffsetX();
    *y = model.GetMaskOffsetY();
    return S_OK;
}
HRESULT COleTavoBuffer::XRkTavoBuffer::SetBitDepth(long depth) {
    Model(TRUE).SetBitDepth(depth);
    return S_OK;
}

// Gives code in the same process the C++ model behind the face. The pointer goes out as
// GetCurrentObject returns it, with no reference added here.
STDMETHODIMP COleTavoBuffer::XGetCRkTavoBuffer::GetObject(CRkTavoBuffer** model) {
    if (!model) return E_POINTER;
    *model = static_cast<CRkTavoBuffer*>(static_cast<COleTavoBuffer*>(Owner())->GetCurrentObject());
    // A face without a model yields E_UNEXPECTED and a null pointer, so a caller can test either
    // one.
    return *model ? S_OK : E_UNEXPECTED;
}

// ---- Opening image arguments ----

void RkTavoBufferPtr::EnsureQueried() {
    // Queries only while there is no interface yet. An object of another class leaves m_buffer
    // null and is queried again on the next call; OnQueried runs each time, whether or not a query
    // was made.
    if (!m_buffer && m_dispatch &&
        FAILED(m_dispatch->QueryInterface(IID_IRkTavoBuffer, reinterpret_cast<void**>(&m_buffer))))
        m_buffer = nullptr;
    OnQueried();
}

void RkTavoBufferPtr::Release() {
    // The interface came from QueryInterface and carries a reference to give back. m_dispatch is
    // only forgotten, with no Release. Both end as null, so a second call does nothing.
    if (m_buffer) m_buffer->Release();
    m_buffer = nullptr;
    m_dispatch = nullptr;
}

// Raises for a missing or foreign image here, at the moment of opening, so a method reports its
// arguments in the order in which it opens them.
TavoImage* RkTavoBufferPtr::Open(BOOL write) {
    if (IsNull()) RaiseInvalidImage();
    TavoImage* image = nullptr;
    Get()->GetImage(&image, write);
    return image;
}

TavoImage* RkTavoBufferPtr::OpenForReading() { return Open(FALSE); }

// Opens for writing but, unlike OpenForWriting, sets no m_written mark, so it causes no notice to
// the viewers through that mark.
TavoImage* RkTavoBufferPtr::OpenForLearning() { return Open(TRUE); }

RkTavoDestBufferPtr::~RkTavoDestBufferPtr() {
    // One notice for the whole method, sent after its last write and only if the image was opened
    // for writing. It is also sent when the method leaves by an exception.
    if (m_written) {
        try {
            Get()->NotifyViewers(TRUE);
        } catch (...) {
            // A destructor never throws; a viewer that fails to redraw is not the method's failure.
        }
    }
}

TavoImage* RkTavoDestBufferPtr::OpenForWriting() {
    if (IsNull()) RaiseInvalidImage();
    // Set after the null check, so the destructor can call Get() without testing again, and before
    // Open, so the viewers are notified even if opening raises.
    m_written = true;
    return Open(TRUE);
}

CRkTavoBuffer* ImageModelOf(IDispatch* image) {
    // FromIDispatch finds the C++ object only for a dispatch that MFC implements in this process;
    // a proxy or another library's object gives null.
    CCmdTarget* target = image ? CCmdTarget::FromIDispatch(image) : nullptr;
    // The class is tested before the cast below, because FromIDispatch also succeeds for objects
    // of other classes, such as an overlay or a point.
    if (!target || !target->IsKindOf(RuntimeClassOf<COleTavoBuffer>())) return nullptr;
    return static_cast<CRkTavoBuffer*>(static_cast<COleTavoBuffer*>(target)->GetCurrentObject());
}

void RaiseInvalidImage() {
    // Callers depend on this not returning: Open uses the interface on its very next lines.
    RaiseError(kScodeInvalidArgument, kStrInvalidImage, -1);
    throw COleException(E_UNEXPECTED);  // not reached: RaiseError raises for a failure code
}

// A number or a text passed as an image is no image either, refused where the image is opened.
const automation::CheckedInItsTurn kImageArgumentsCheckedInTheirTurn("RkTavoImage");

// ---- Description ----

namespace {
// {14D72A71-ED6F-11D0-B559-00A024D63828}, {14D72A72-ED6F-11D0-B559-00A024D63828}
const CLSID kImageClsid = {0x14D72A71, 0xED6F, 0x11D0, {0xB5, 0x59, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
// Clients built against the type bind to these identifiers, so a changed value would cut them off
// from the class.
const IID kImageIid = {0x14D72A72, 0xED6F, 0x11D0, {0xB5, 0x59, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
}  // namespace

// The same numbers come back from GetImageType and index the table in ImageTypeToVarType, so a new
// or renumbered type needs its entry changed there too.
const automation::Enumeration kImageTypes("RkTavoImageTypes",
                                          {
                                              {"rktavoImageTypeU8", kImageU8, "Unsigned 8-bit pixels."},
                                              {"rktavoImageTypeI16", kImageI16, "Signed 16-bit pixels."},
                                              {"rktavoImageTypeSGL", kImageSGL, "Single-precision pixels."},
                                              {"rktavoImageTypeComplex", kImageComplex, "Complex pixels."},
                                              {"rktavoImageTypeRGB32", kImageRGB32, "32-bit RGB pixels."},
                                              {"rktavoImageTypeHSL32", kImageHSL32, "32-bit HSL pixels."},
                                              {"rktavoImageTypeRGBU64", kImageRGBU64, "64-bit unsigned RGB pixels."},
                                              {"rktavoImageTypeU16", kImageU16, "Unsigned 16-bit pixels."},
                                          },
                                          "Pixel types of images.");

// Apart from the literal 0 for none, the values are the library's own constants, so no second set
// of numbers has to be kept in step.
const automation::Enumeration kVisionInfoTypes(
    "RkTavoVisionInfoTypes",
    {
        {"rktavoVisionInfoNone", 0, "No extra vision information."},
        {"rktavoVisionInfoCalibration", kTavoVisionInfoCalibration, "Calibration information."},
        {"rktavoVisionInfoOverlay", kTavoVisionInfoOverlay, "The overlay."},
        {"rktavoVisionInfoGrayscaleTemplate", kTavoVisionInfoGrayscaleTemplate,
         "A grayscale pattern matching template."},
        {"rktavoVisionInfoColorTemplate", kTavoVisionInfoColorTemplate, "A color pattern matching template."},
        {"rktavoVisionInfoGeometricTemplate", kTavoVisionInfoGeometricTemplate, "A geometric matching template."},
        {"rktavoVisionInfoCustomData", kTavoVisionInfoCustomData, "Custom data."},
        {"rktavoVisionInfoGoldenTemplate", kTavoVisionInfoGoldenTemplate, "A golden template."},
        {"rktavoVisionInfoAll", kTavoVisionInfoAll, "All kinds of extra vision information."},
    },
    "Kinds of extra vision information that an image can carry.");

// The class is named RkTavoImage but its progId is RkTavoBuffer, so code that creates it by progId
// must use the second name. Member numbers run on through properties and methods together and must
// stay unique. By its description, IsTemplate covers only grayscale and color templates; geometric
// and golden ones have their own members.
const automation::AutomationClass kImageClass = automation::Creatable<COleTavoBuffer>(
    "RkTavoImage", {.clsid = kImageClsid, .iid = kImageIid, .progId = "RkTavoBuffer", .help = "Describes an image."},
    {
        Property(1, "Type", &COleTavoBuffer::GetType, &COleTavoBuffer::SetType, "", "Pixel type of the image.")
            .Returns("RkTavoImageTypes"),
        Property(2, "BorderWidth", &COleTavoBuffer::GetBorderWidth, &COleTavoBuffer::SetBorderWidth, "",
                 "Width, in pixels, of the border created around an image. The default value is 2."),
        Property(3, "SkipCount", &COleTavoBuffer::GetSkipCount, &COleTavoBuffer::SetSkipCount, "",
                 "Skip count of an image in an acquisition."),
        Property(4, "MaskOffsetX", &COleTavoBuffer::GetMaskOffsetX, &COleTavoBuffer::SetMaskOffsetX, "",
                 "Obsolete; use MaskOffset instead. Horizontal offset, in pixels, of the image used as a mask."),
        Property(5, "MaskOffsetY", &COleTavoBuffer::GetMaskOffsetY, &COleTavoBuffer::SetMaskOffsetY, "",
                 "Obsolete; use MaskOffset instead. Vertical offset, in pixels, of the image used as a mask."),
        ReadOnly(6, "Height", &COleTavoBuffer::GetHeight, "", "Height of the image in pixels."),
        ReadOnly(7, "Width", &COleTavoBuffer::GetWidth, "", "Width of the image in pixels."),
        Method(8, "SetSize", &COleTavoBuffer::SetSize, "Width, Height", "Sets the size of an image."),
        Method(9, "ArrayToImage", &COleTavoBuffer::ArrayToImage, "Array", "Creates an image from an array."),
        Method(10, "ImageToArray", &COleTavoBuffer::ImageToArray, "[Left], [Top], [Width], [Height]",
               "Extracts a pixel array from an image."),
        ReadOnly(11, "IsClear", &COleTavoBuffer::IsClear, "",
                 "Boolean that indicates if the image is clear. True indicates that all the image pixels are 0."),
        ReadOnly(12, "Overlays", &COleTavoBuffer::GetOverlays, "", "The overlays of the image.")
            .Returns("RkTavoOverlays"),
        ReadOnly(13, "HasAnyVisionInfo", &COleTavoBuffer::HasAnyVisionInfo, "",
                 "Boolean that indicates if the image carries any extra vision information."),
        ReadOnly(14, "IsTemplate", &COleTavoBuffer::IsTemplate, "",
                 "Boolean that indicates if the image carries a grayscale or color pattern matching template."),
        ReadOnly(15, "IsCalibrated", &COleTavoBuffer::IsCalibrated, "",
                 "Boolean that indicates if the image carries calibration information."),
        ReadOnly(16, "HasOverlay", &COleTavoBuffer::HasOverlay, "",
                 "Boolean that indicates if the image carries an overlay."),
        ReadOnly(17, "MaskOffset", &COleTavoBuffer::GetMaskOffset, "", "Offset of the image's mask, as a point.")
            .Returns("RkTavoPoint"),
        Property(18, "Channel", &COleTavoBuffer::GetChannel, &COleTavoBuffer::SetChannel, "",
                 "Channel of the acquisition board that acquires into the image."),
        Property(19, "BitDepth", &COleTavoBuffer::GetBitDepth, &COleTavoBuffer::SetBitDepth, "",
                 "Bit depth of the image."),
        ReadOnly(20, "IsGrayscaleTemplate", &COleTavoBuffer::IsGrayscaleTemplate, "",
                 "Boolean that indicates if the image carries a grayscale pattern matching template."),
        ReadOnly(21, "IsColorTemplate", &COleTavoBuffer::IsColorTemplate, "",
                 "Boolean that indicates if the image carries a color pattern matching template."),
        Method(22, "RemoveVisionInfo", &COleTavoBuffer::RemoveVisionInfo, "infoTypes",
               "Removes the specified vision information types from an image."),
        ReadOnly(23, "HasCustomData", &COleTavoBuffer::HasCustomData, "",
                 "Boolean that indicates if the image carries custom data."),
        ReadOnly(24, "IsGeometricTemplate", &COleTavoBuffer::IsGeometricTemplate, "",
                 "Boolean that indicates if the image carries a geometric matching template."),
        ReadOnly(25, "IsGoldenTemplate", &COleTavoBuffer::IsGoldenTemplate, "",
                 "Boolean that indicates if the image carries a golden template."),
    });

#include "vision/core/control/create_method.h"

namespace {
// Adds the create method to the control's members from here, as the image dialog does with 315, so
// the number 109 must not be used by another member of the control.
const automation::MemberContribution kImageCreateMethods(
    kVisionControlName,
    {
        Method(109, "CreateRkTavoImage", &CreateObjectMethod<COleTavoBuffer>, "", "Creates an RkTavoImage object.")
            .Returns("RkTavoImage"),
    });
}  // namespace

// Clients pass this value where a colour is expected. OleColorToLibrary recognises it before
// resolving, so it reaches the library unchanged.
const automation::Enumeration kColorConstants("RkTavoColorConstants",
                                              {{"rktavoTransparentColor", static_cast<long>(kTavoTransparentColor),
                                                "No colour: the pixel or background is left as it is."}},
                                              "Colours with a meaning of their own.");
