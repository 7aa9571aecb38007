// The image file dialog: the settings a client makes, the library's dialog, and the chosen file.
#include <cstring>

#include "framework/errors/errors.h"
#include "platform/automation/fpu_guard.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/create_method.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/records/record_layout.h"

using automation::Method;
using automation::Property;

// One bit of the flags setting, which also goes whole to the library. The client's enumeration
// below uses the same constant, so the value a client sets and the bit ShowOpen tests stay equal.
constexpr long kAllowMultiselect = 512;
// An SCODE with the failure bit set, facility 10 and the code 0x7FF3, which is 32755 in decimal.
constexpr SCODE kScodeCancelled = static_cast<SCODE>(0x800A7FF3);
constexpr unsigned kStrCancelSelected = 372;

// Keeps the dialog's settings between calls. A client sets them through COleRkTavoImageDialog and
// then calls ShowOpen, which reads them afresh and writes back only fileName.
class CRkTavoImageDialog : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoImageDialog)
  public:
    std::string dialogTitle;
    std::string filter = "All files (*.*)|*.*||";
    long filterIndex = 1;
    // Goes both ways: ShowOpen passes it to the library and then overwrites it with the name that
    // comes back.
    std::string fileName;
    long flags = 0;
    std::string initDir;
    bool cancelError = false;
    std::string defaultExt;

    // The filter as the library takes it: ending in two bars.
    std::string TerminatedFilter() const {
        // The bars go onto a copy, so the Filter property still reads back exactly as the client
        // set it.
        std::string text = filter;
        const size_t n = text.size();
        // A text with no bar at its end takes both: "Images|*.png" becomes "Images|*.png||", and
        // an empty filter becomes "||".
        if (n == 0 || text[n - 1] != '|') {
            text += "||";
        } else if (n == 1 || text[n - 2] != '|') {
            // One bar is there already, so "Images|*.png|" gets one more. The n == 1 test keeps
            // text[n - 2] from reading before the start when the filter is a single bar.
            text += "|";
        }
        return text;
    }

    void ShowOpen() {
        CFpuGuard guard;
        const bool multiple = (flags & kAllowMultiselect) != 0;
        LocalLibraryArray scratch, chosenNames;
        // The names are taken from the library's second output array with multiple selection and
        // from its first without. Choosing the pointers here lets the code below read chosenNames
        // in both cases; scratch is never read.
        TavoHandle* a = multiple ? scratch.Get() : chosenNames.Get();
        TavoHandle* b = multiple ? chosenNames.Get() : scratch.Get();
        const std::string filters = TerminatedFilter();
        int32_t cancelled = 0;
        const int32_t shown =
            tavoPrivShowFileDialog(initDir.c_str(), multiple ? 1 : 0, fileName.c_str(), defaultExt.c_str(),
                                   filters.c_str(), filterIndex, dialogTitle.c_str(), flags, a, b, &cancelled, 0);
        // Raised before fileName is touched, so a failed call leaves the earlier name in place.
        if (!shown) RaiseLastVisionError();
        // The chosen file, without the zeros a library may end it with.
        void* data = nullptr;
        int32_t count = 0;
        tavoPrivHandleGetData(chosenNames.Get(), &data);
        tavoPrivHandleGetCount(chosenNames.Get(), &count);
        // A null data pointer gives an empty string, whatever the count says.
        std::string chosen(static_cast<const char*>(data), data ? static_cast<size_t>(count) : 0);
        while (!chosen.empty() && chosen.back() == '\0') chosen.pop_back();
        fileName = chosen;
        // fileName is already replaced when this error is raised. With cancelError off, Cancel
        // ends as a normal return.
        if (cancelError && cancelled) RaiseError(kScodeCancelled, kStrCancelSelected, kStrCancelSelected);
    }
};

class COleRkTavoImageDialog : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoImageDialog)
  public:
    RK_FACE_CONSTRUCTOR(COleRkTavoImageDialog, CRkTavoImageDialog)
#define RK_DIALOG_TEXT(Name, member)                    \
    std::string Get##Name() { return Dialog().member; } \
    void Set##Name(const std::string& value) {          \
        CFpuGuard guard;                                \
        Dialog().member = value;                        \
    }
    RK_DIALOG_TEXT(DialogTitle, dialogTitle)
    RK_DIALOG_TEXT(Filter, filter)
    RK_DIALOG_TEXT(FileName, fileName)
    RK_DIALOG_TEXT(InitDir, initDir)
    RK_DIALOG_TEXT(DefaultExt, defaultExt)
#undef RK_DIALOG_TEXT
    long GetFilterIndex() { return Dialog().filterIndex; }
    void SetFilterIndex(long value) {
        CFpuGuard guard;
        Dialog().filterIndex = value;
    }
    long GetFlags() { return Dialog().flags; }
    void SetFlags(long value) {
        CFpuGuard guard;
        Dialog().flags = value;
    }
    BOOL GetCancelError() { return Dialog().cancelError ? TRUE : FALSE; }
    // Any nonzero value counts as true, so automation's -1 is stored as true and GetCancelError
    // then returns it as TRUE, which is 1.
    void SetCancelError(BOOL value) {
        CFpuGuard guard;
        Dialog().cancelError = value != 0;
    }
    void ShowOpen() {
        CFpuGuard guard;
        Dialog().ShowOpen();
    }

  private:
    // Fetches the model on each call; this class keeps no settings of its own.
    CRkTavoImageDialog& Dialog() { return ModelOf<CRkTavoImageDialog>(*this); }
};

RK_IMPLEMENT_MODEL(CRkTavoImageDialog, CRkObject, "CRkTavoImageDialog")
RK_IMPLEMENT_MODEL(COleRkTavoImageDialog, COleDisp, "COleRkTavoImageDialog")

namespace {
using D = COleRkTavoImageDialog;
// The two values are different bits and can be combined: 8 + 512 = 520 still passes ShowOpen's
// test for 512.
const automation::Enumeration kImageDialogFlags(
    "RkTavoImageDialogFlags",
    {{"rktavoNoChangeDir", 8,
      "Forces the dialog box to set the current directory to what it was when the dialog box was opened."},
     {"rktavoAllowMultiselect", kAllowMultiselect, "Allow the user to select more than one file."}},
    "Constants for the Flags property on the RkTavoImageDialog object.");
const automation::MemberContribution kImageDialogCreateMethod(
    kVisionControlName,
    {Method(315, "CreateRkTavoImageDialog", &CreateObjectMethod<D>, "", "Creates an RkTavoImageDialog object.")
         .Returns("RkTavoImageDialog")});
}  // namespace

const automation::AutomationClass kImageDialogClass = automation::Creatable<D>(
    "RkTavoImageDialog",
    {.clsid = GUID{0xF093DB4C, 0xF0C0, 0x4E63, {0xB9, 0x0F, 0x70, 0xFB, 0x9D, 0x90, 0x6C, 0xFB}},
     .iid = GUID{0xBC204547, 0xA2EF, 0x4B1F, {0x90, 0x65, 0x6C, 0x4E, 0x30, 0xF7, 0x5E, 0x31}},
     .help = "a dialog box for selecting images that shows previews of the images"},
    {
        Property(1, "DialogTitle", &D::GetDialogTitle, &D::SetDialogTitle, "",
                 "The string displayed in the title bar of the dialog box."),
        Property(2, "Filter", &D::GetFilter, &D::SetFilter, "",
                 "The filters that are displayed in the type list box of a dialog box."),
        Property(3, "FilterIndex", &D::GetFilterIndex, &D::SetFilterIndex, "",
                 "The default filter for the dialog box."),
        Property(4, "FileName", &D::GetFileName, &D::SetFileName, "", "The path and filename of the selected file."),
        Method(5, "ShowOpen", &D::ShowOpen, "", "Displays the dialog box."),
        Property(6, "Flags", &D::GetFlags, &D::SetFlags, "", "The options for the dialog box.")
            .Returns("RkTavoImageDialogFlags"),
        Property(7, "InitDir", &D::GetInitDir, &D::SetInitDir, "",
                 "The initial file directory for the dialog.  If this property is not set, the current directory "
                 "is used."),
        Property(8, "CancelError", &D::GetCancelError, &D::SetCancelError, "",
                 "Boolean that determines if an error is generated when the user chooses the Cancel button."),
        Property(9, "DefaultExt", &D::GetDefaultExt, &D::SetDefaultExt, "",
                 "The default filename extension for the dialog box."),
    });
