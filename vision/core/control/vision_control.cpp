/*
 * Implements the control that vision methods report their results through, and registers it for
 * automation. A library result goes to Finish, which on failure hands the last error to
 * HandleError; there ExceptionOnError decides between raising it and returning a number. Errors
 * that the module detects itself go through OwnError instead. The control also keeps a copy of the
 * library's core count, which is read back from the library after each change.
 */
#include "vision/core/control/vision_control.h"

#include "framework/errors/errors.h"
#include "framework/objects/rk_object.h"
#include "framework/pages/about.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/errors/vision_errors.h"

using automation::Method;
using automation::Property;

RK_IMPLEMENT_MODEL(CTavoVisionCtrl, CRkSimpleOleControl, "CTavoVisionCtrl")

namespace {
// {ADBF7240-2B8D-11D1-B5C5-00A024D63828} and its dispatch and event interfaces.
const CLSID kVisionClsid = {0xADBF7240, 0x2B8D, 0x11D1, {0xB5, 0xC5, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const IID kVisionIid = {0xADBF7241, 0x2B8D, 0x11D1, {0xB5, 0xC5, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
// The constructor, the control's registration and the event interface at the end all use this one
// identifier and must keep agreeing.
const IID kVisionEventsIid = {0xADBF7242, 0x2B8D, 0x11D1, {0xB5, 0xC5, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
constexpr UINT kDesignTimeBitmap = 227;
constexpr UINT kToolboxBitmap = 202;
// Invisible at run time, given its site before it loads, activated inside out when visible, not
// linked inside, recomposed on resize.
constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INVISIBLEATRUNTIME | OLEMISC_ACTIVATEWHENVISIBLE |
                              OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
// Pins the combined flags, 0x20000 + 0x400 + 0x100 + 0x80 + 0x10 + 0x1, so that changing one fails
// to compile.
static_assert(kMiscStatus == 0x20591);
// MakeArc holds the number that the other controls give GetRkDispatch.
constexpr DISPID kGetRkDispatch = 1279;
constexpr int32_t kMulticoreRead = 0;
constexpr int32_t kMulticoreSet = 1;
}  // namespace

std::vector<CLSID> CTavoVisionCtrl::GetPropPageIDs() { return {kSimpleAboutPageClsid}; }

CTavoVisionCtrl::CTavoVisionCtrl() {
    InitializeIIDs(&kVisionIid, &kVisionEventsIid);
    SetDesignTimeImage(kDesignTimeBitmap);
    int32_t cores = 0;
    tavoMulticoreOptions(kMulticoreRead, &cores);
    // A failed read leaves 0, and its error must not wait for the next call.
    tavoClearError();
    // Stored directly, since SetCoreUtilization would write the count back to the library and mark
    // a new control as modified.
    m_coreUtilization = cores;
}

// Raising uses the library's number, while returning translates it to the module's own. With
// exceptions off, -5 reports a call failure and 5 does not, but both return their mapped number;
// with exceptions on, either is raised.
long CTavoVisionCtrl::HandleError(long status) {
    if (status != 0 && m_exceptionOnError) RaiseVisionError(status);
    if (status < 0) automation::ReportCallFailure();  // the caller's outputs keep their values; a warning is none
    return MapLibraryErrorToOwn(status);
}

// The library signals success with nonzero and the module with 0, so the sense is turned round
// here. Call it straight after the library function, before another library call can change the
// last error.
long CTavoVisionCtrl::Finish(long succeeded) { return succeeded ? 0 : HandleError(GetLastVisionError()); }

// The number is already the module's own, so it is returned unmapped. There is no test for zero or
// sign as in HandleError: whatever is passed counts as a failure.
long CTavoVisionCtrl::OwnError(long number) {
    if (m_exceptionOnError) RaiseVisionError(number);
    automation::ReportCallFailure();
    return number;
}

void CTavoVisionCtrl::SetExceptionOnError(int value) {
    // Values are compared as given, so going from 1 to -1 marks the control modified although both
    // turn exceptions on.
    if (value == m_exceptionOnError) return;
    m_exceptionOnError = value;
    SetModifiedFlag(TRUE);
}

void CTavoVisionCtrl::SetCoreUtilization(long count) {
    m_coreUtilization = count;
    int32_t cores = count;
    const int32_t succeeded = tavoMulticoreOptions(kMulticoreSet, &cores);
    // The library may write back a different count from the one asked for, and the property then
    // shows that one.
    m_coreUtilization = cores;
    SetModifiedFlag(TRUE);
    if (succeeded) return;
    // Refused: the error is taken in both modes, so that it does not surface at the next call.
    const long error = GetLastVisionError();
    // Reset so that a failed read leaves 0 and not the refused number. If 4 cores are in use and
    // 500 is refused, the property ends at 4 again, and this is settled before the error may be
    // raised below.
    cores = 0;
    tavoMulticoreOptions(kMulticoreRead, &cores);
    tavoClearError();
    m_coreUtilization = cores;
    // HandleError would report a call failure even with exceptions off, so it is skipped then and
    // the refusal shows only in the property's value.
    if (m_exceptionOnError) HandleError(error);
}

// Raises whatever ExceptionOnError says, because the caller asks for the error explicitly.
void CTavoVisionCtrl::RaiseError(long errorCode, Optional source) {
    const std::string operation = source.IsMissing() ? std::string() : FormatVariant(source.Get());
    const long code = MapOwnErrorToLibrary(errorCode, true);
    RaiseVisionError(code, 0, operation.c_str());
}

// Gets the text by raising the error and catching it here, so it matches what a failing method
// would show. Only dispatch exceptions are caught; another kind passes on to the caller.
std::string CTavoVisionCtrl::GetErrorText(long errorCode) {
    try {
        RaiseVisionError(MapOwnErrorToLibrary(errorCode, false), 0, nullptr);
    } catch (const COleDispatchException& exception) {
        return exception.m_description;
    }
    return {};
}

// The numbers are dispatch identifiers, which early-bound clients store, so an existing member
// must keep its number.
const automation::AutomationClass kVisionControlClass = automation::Creatable<CTavoVisionCtrl>(
    kVisionControlName,
    {.clsid = kVisionClsid,
     .iid = kVisionIid,
     .eventsIid = kVisionEventsIid,
     .progId = "RkTavoControlsLib.RkTavoVision.1",
     .interfaceName = "_DRkTavoVision",
     .help = "RkTavoVision Control",
     .isControl = true,
     .miscStatus = kMiscStatus,
     .toolboxBitmap = kToolboxBitmap,
     .userTypeName = "RkTavoVision Control (Halvorn)"},
    {
        Property(1, "ExceptionOnError", &CTavoVisionCtrl::GetExceptionOnError, &CTavoVisionCtrl::SetExceptionOnError,
                 "", "True: a failing vision method raises an error; False: it returns the error number."),
        Method(151, "GetErrorText", &CTavoVisionCtrl::GetErrorText, "ErrorCode", "The text of an error number.")
            .Hidden(),
        Method(231, "RaiseError", &CTavoVisionCtrl::RaiseError, "ErrorCode, [Source]",
               "Raises the error with that number."),
        Method(kGetRkDispatch, "GetRkDispatch", &CTavoVisionCtrl::GetRkDispatch).NotInTypeLib(),
        Property(418, "CoreUtilization", &CTavoVisionCtrl::GetCoreUtilization, &CTavoVisionCtrl::SetCoreUtilization, "",
                 "The number of processor cores that the vision methods use."),
    },
    &kSimpleControlClass);

// The control fires no events: its event interface has no members.
class CTavoVisionEvents : public CCmdTarget {
    RK_DECLARE_CLASS(CTavoVisionEvents)
};
RK_IMPLEMENT_ABSTRACT(CTavoVisionEvents, CCmdTarget, "CTavoVisionEvents")

const automation::AutomationClass kVisionEventsClass = automation::Interface<CTavoVisionEvents>(
    "_DRkTavoVisionEvents", {.iid = kVisionEventsIid, .help = "Events of the RkTavoVision control."}, {});
