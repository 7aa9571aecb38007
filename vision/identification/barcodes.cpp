// Reading one-dimensional barcodes, and the report of what was read.
#include <cstddef>
#include <string>

#include "framework/automation/face.h"
#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "hvvision/codes.h"
#include "platform/automation/strings.h"
#include "vision/analysis/record_faces.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/records/record_array.h"
#include "vision/core/records/record_collection_face.h"
#include "vision/core/records/record_fields.h"
#include "vision/identification/code_fields.h"

namespace {
// Sets both characters to the digit '0', not to a zero byte. An item with these defaults therefore
// reads back as "0", whereas a zero byte would read back as an empty string.
void BarcodeDefaults(void* record) {
    auto* barcode = static_cast<Priv_BarcodeReport*>(record);
    barcode->outputCharacter1 = barcode->outputCharacter2 = '0';
}
}  // namespace

template <>
const RecordLayout& LayoutOf<Priv_BarcodeReport>() {
    // The text is listed as an array of one-byte elements. Its last flag is false, unlike the
    // entries for the arrays that straight edges and search lines own.
    static const RecordLayout layout{
        sizeof(Priv_BarcodeReport), {{offsetof(Priv_BarcodeReport, text), 1, nullptr, false}}, &BarcodeDefaults};
    return layout;
}

class CRkTavoBarcodeReportItem : public CRkTavoObject<Priv_BarcodeReport, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoBarcodeReportItem)
};

class COleRkTavoBarcodeReportItem : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoBarcodeReportItem)
  public:
    // Relies on the face being attached to a CRkTavoBarcodeReportItem, the model class that
    // FindOrCreate names below; the cast itself checks nothing.
    CRkTavoBarcodeReportItem& Model() { return *static_cast<CRkTavoBarcodeReportItem*>(GetObject(TRUE)); }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra) {
        return COleDisp::FindOrCreate(control, model, RuntimeClassOf<COleRkTavoBarcodeReportItem>(),
                                      RuntimeClassOf<CRkTavoBarcodeReportItem>(), extra);
    }
};

// The second template argument replaces the default array base with CRkTavoVisionObjectArray. The
// RK_IMPLEMENT_MODEL line for this class names the same base, and the two must stay in step.
class CRkTavoBarcodeReport : public CRkTavoObjects<CRkTavoBarcodeReportItem, CRkTavoVisionObjectArray> {
    RK_DECLARE_CLASS(CRkTavoBarcodeReport)
};

class COleRkTavoBarcodeReport : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoBarcodeReport)
  public:
    // Starts with a collection of its own, so a client can create a report and pass it straight to
    // ReadBarcode, and sets the function that gives each barcode its face.
    COleRkTavoBarcodeReport() {
        SetObject(NewRecordCollection<CRkTavoBarcodeReport>());
        SetWrapper(&COleRkTavoBarcodeReportItem::FindOrCreate);
    }
    CRkTavoBarcodeReport& Report() { return *static_cast<CRkTavoBarcodeReport*>(GetObject(TRUE)); }
};

RK_IMPLEMENT_MODEL(CRkTavoBarcodeReportItem, CRkObject, "CRkTavoBarcodeReportItem")
RK_IMPLEMENT_MODEL(COleRkTavoBarcodeReportItem, COleDisp, "COleRkTavoBarcodeReportItem")
RK_IMPLEMENT_MODEL(CRkTavoBarcodeReport, CRkTavoVisionObjectArray, "CRkTavoBarcodeReport")
RK_IMPLEMENT_MODEL(COleRkTavoBarcodeReport, COleRkTavoObjects, "COleRkTavoBarcodeReport")

namespace {

using automation::Guid;
using automation::Method;
using automation::Property;

// These two limits serve both the argument check in ReadBarcode and the range of the item's Type
// property, so a new type outside them must move a limit as well as join the enumeration.
constexpr short kFirstBarcodeType = kTavoBarcodeCodabar;
constexpr short kLastBarcodeType = kTavoBarcodeRSSLimited;

using ItemFace = COleRkTavoBarcodeReportItem;
using ReportFace = COleRkTavoBarcodeReport;

// The output characters: one byte each, 0 for none.
template <char Priv_BarcodeReport::*Member>
std::string GetOutputCharacter(ItemFace& face) {
    // The zero test keeps a string holding a single null character from reaching the client. Other
    // bytes are converted from the ANSI code page: '*' gives "*", while a byte above 127 may
    // become several bytes of UTF-8.
    const char c = face.Model().Data().*Member;
    return c ? Utf8FromAnsi(std::string(1, c)) : std::string();
}
// Accepts a string, or another value that has a text form, directly or through nested variant
// references, and keeps only the first ANSI byte. "AB" stores 'A', and an empty string stores 0,
// which the getter returns as an empty string again.
template <char Priv_BarcodeReport::*Member>
void SetOutputCharacter(ItemFace& face, const VARIANT* value) {
    while (value && value->vt == (VT_BYREF | VT_VARIANT)) value = value->pvarVal;
    // Catches both a null argument and a chain of references that ends in a null pointer, since
    // the loop above stops at either.
    if (!value) RaiseIllegal();
    std::string ansi;
    if (value->vt == VT_BSTR || value->vt == (VT_BYREF | VT_BSTR)) {
        const BSTR text = value->vt == VT_BSTR ? value->bstrVal : *value->pbstrVal;
        // A null string is refused here, while a string of length zero is accepted and clears the
        // character. This is why strings do not take the general conversion below.
        if (!text) RaiseIllegal();
        ansi = AnsiFromUtf8(Utf8FromBstr(text));
    } else {
        ansi = AnsiFromUtf8(CVariantHolder(*value).GetText());
    }
    // The record is opened only after the value has been converted, so a refused value leaves the
    // old character in place.
    StructDataAccess<Priv_BarcodeReport> access(&face.Model());
    access.Get()->*Member = ansi.empty() ? '\0' : ansi[0];
}

// Reads barcodes of the given type into the client's report. The type is checked before the image
// is opened, so a value out of range costs no image access. The library's status is kept until the
// records have been closed, and only then turned into an error or 0.
long ReadBarcode(CTavoVisionCtrl& vision, IDispatch* sourceImage, short barcodeType, IDispatch* barcodeReport,
                 Optional regions, Optional validate) {
    CheckEnumeration(barcodeType, kFirstBarcodeType, kLastBarcodeType);
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* from = source.OpenForReading();
    CallRegions roi(regions);
    CRkTavoBarcodeReport& report =
        static_cast<ReportFace*>(
            ObjectFromDispatchArg(barcodeReport, RuntimeClassOf<ReportFace>(), "RkTavoBarcodeReport", TRUE))
            ->Report();
    // Declared outside the block so that it outlives the accessor. The block ends the access to
    // the report's records before HandleError runs.
    long status = 0;
    {
        ArrayDataAccess records(&report);
        if (!records.Get()) RaiseCantAccessItem();
        // A missing argument counts as FALSE. True is sent as -1, the value of VARIANT_TRUE, and
        // false as 0.
        const int32_t check = validate.GetBool(FALSE) ? -1 : 0;
        status = CallStatus(tavoPrivReadBarcode(from, barcodeType, roi.roi, check, records.Get()));
    }
    // A status of 0 means success and skips the error handling; a non-zero status returns whatever
    // HandleError makes of it.
    return status ? vision.HandleError(status) : 0;
}

// The same numbers serve as the argument of ReadBarcode and as the Type of an item, and they go to
// the library unchanged.
const automation::Enumeration kBarcodeTypes("RkTavoBarcodeTypes",
                                            {{"rktavoBarcodeTypeCODABAR", kTavoBarcodeCodabar, "Codabar."},
                                             {"rktavoBarcodeTypeCODE39", kTavoBarcodeCode39, "Code 39."},
                                             {"rktavoBarcodeTypeCODE93", kTavoBarcodeCode93, "Code 93."},
                                             {"rktavoBarcodeTypeCODE128", kTavoBarcodeCode128, "Code 128."},
                                             {"rktavoBarcodeTypeEAN8", kTavoBarcodeEAN8, "EAN-8."},
                                             {"rktavoBarcodeTypeEAN13", kTavoBarcodeEAN13, "EAN-13."},
                                             {"rktavoBarcodeType2_OF_5", kTavoBarcode2Of5, "Interleaved 2 of 5."},
                                             {"rktavoBarcodeTypeMSI", kTavoBarcodeMSI, "MSI."},
                                             {"rktavoBarcodeTypeUPCA", kTavoBarcodeUPCA, "UPC-A."},
                                             {"rktavoBarcodeTypePHARMACODE", kTavoBarcodePharmacode, "Pharmacode."},
                                             {"rktavoBarcodeTypeRSSLIMITED", kTavoBarcodeRSSLimited,
                                              "RSS Limited (GS1 DataBar Limited)."}},
                                            "Kinds of one-dimensional barcode, one bit each.");

// The interface identifier is fixed here because compiled clients find the interface by it, so it
// must stay the same while the members keep their meaning. The two output characters use
// hand-written accessors, since a single byte must be shown to clients as text.
const automation::AutomationClass kBarcodeItemClass = automation::Interface<ItemFace>(
    "RkTavoBarcodeReportItem",
    {.iid = Guid(0xF4C68035, 0xFEBA, 0x4005, 0x8FF3D51AA405D3D3ull), .help = "One barcode read."},
    {
        Property(1, "OutputCharacter1", &GetOutputCharacter<&Priv_BarcodeReport::outputCharacter1>,
                 &SetOutputCharacter<&Priv_BarcodeReport::outputCharacter1>, "",
                 "The start character of a code that has one."),
        Property(2, "OutputCharacter2", &GetOutputCharacter<&Priv_BarcodeReport::outputCharacter2>,
                 &SetOutputCharacter<&Priv_BarcodeReport::outputCharacter2>, "",
                 "The stop character of a code that has one."),
        RecordEnum<ItemFace, &Priv_BarcodeReport::type, kFirstBarcodeType, kLastBarcodeType, long>(
            3, "Type", "The kind of barcode read.")
            .Returns("RkTavoBarcodeTypes"),
        RecordField<ItemFace, &Priv_BarcodeReport::confidence>(4, "ConfidenceLevel",
                                                               "How sure the read is, from 0 to 1000."),
        RecordText<ItemFace, &Priv_BarcodeReport::text>(5, "Text", "The text read."),
    });

// The class and interface identifiers differ only in the last digit of their first part, 92 and
// 93, so take care not to swap them. Clients create the report by the first and query it by the
// second.
const automation::AutomationClass kBarcodeReportClass = automation::Creatable<ReportFace>(
    "RkTavoBarcodeReport",
    {.clsid = Guid(0x5C626B92, 0xB718, 0x11D3, 0xB04D00A024D8324Dull),
     .iid = Guid(0x5C626B93, 0xB718, 0x11D3, 0xB04D00A024D8324Dull),
     .interfaceName = "_RkTavoBarcodeReport",
     .help = "The barcodes that a read found."},
    {
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Item", "Returns the specified object from the collection.")
            .Returns("RkTavoBarcodeReportItem"),
    },
    &kTavoObjectsClass);

// Validate is shown to clients as optional because ReadBarcode gives it a default. The method
// numbers must stay unique among the members contributed to the same control.
const automation::MemberContribution kBarcodeMethods(
    kVisionControlName,
    {
        Method(132, "ReadBarcode", &ReadBarcode,
               "SourceImage As RkTavoImage, BarcodeType As RkTavoBarcodeTypes, BarcodeReport As RkTavoBarcodeReport, "
               "[Regions], [Validate]",
               "Reads the one-dimensional barcodes of an image."),
        Method(241, "CreateRkTavoBarcodeReport", &CreateObjectMethod<ReportFace>, "",
               "Creates a new RkTavoBarcodeReport object.")
            .Returns("RkTavoBarcodeReport"),
    });

}  // namespace
