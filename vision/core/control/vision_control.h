// The vision control RkTavoVision: an invisible control that carries the vision methods. Its only
// state is its two properties; the methods live with their subjects, each file registering its own
// (automation::MemberContribution on kVisionControlName).
#pragma once

#include "framework/automation/variant.h"
#include "framework/controls/simple_control.h"

constexpr const char* kVisionControlName = "RkTavoVision";
constexpr UINT kUserTypeNameString = 109;

class CTavoVisionCtrl : public CRkSimpleOleControl {
    RK_DECLARE_CLASS(CTavoVisionCtrl)
  public:
    CTavoVisionCtrl();
    // The one page: the framework's simple About page.
    std::vector<CLSID> GetPropPageIDs() override;
    // String 109, the name that containers show for the control.
    UINT GetUserTypeNameID() override { return kUserTypeNameString; }

    // The single error exit of every vision method: raises a library failure when ExceptionOnError
    // is TRUE, and returns the status in the module's own numbering.
    long HandleError(long status);
    // The result of a method whose one library call returned `succeeded` (nonzero on success): the
    // library's error is taken once, straight after the call.
    long Finish(long succeeded);
    // A failure of the module's own (such as -30003): raised or returned as ExceptionOnError says.
    long OwnError(long number);
    BOOL ExceptionOnError() const { return m_exceptionOnError; }

    int GetExceptionOnError() { return m_exceptionOnError; }
    void SetExceptionOnError(int value);
    long GetCoreUtilization() { return m_coreUtilization; }
    void SetCoreUtilization(long count);
    void RaiseError(long errorCode, Optional source);
    std::string GetErrorText(long errorCode);

  private:
    BOOL m_exceptionOnError = TRUE;
    long m_coreUtilization = 0;
};
