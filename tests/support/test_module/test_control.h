// A control that exists only in the test module: its model is a test item, it fills its area with the
// model's colour, and it fires an event whose by-reference argument the sinks answer.
#pragma once

#include "framework/controls/model_control.h"
#include "framework/errors/errors.h"
#include "tests/support/test_module/test_classes.h"

class CRkTestControl : public CRkOleControl {
    RK_DECLARE_CLASS(CRkTestControl)
  public:
    static constexpr unsigned long kDefaultColor = 0x0000FF;  // red
    static constexpr DISPID kAskEvent = 1;

    CRkTestControl();
    BOOL ExchangeModel(CPropExchange* exchange, CPersistContext* context, CRkObject** model) override;
    CRkObject* CreateDefaultModel() override;
    void OnDraw(CDC* dc, const CRect& bounds, const CRect& invalid) override;
    void OnModelChanged(BOOL persistent, long value) override { InvalidateControl(); }

    CRkTestItem& Root();
    IDispatch* GetModel();
    long GetValue() { return Root().m_value; }
    void SetValue(long value) { Root().SetLongProp(&Root().m_value, value); }
    unsigned long GetColor() { return Root().m_color; }
    void SetColor(unsigned long color);
    std::string GetText() { return Root().m_text; }
    void SetText(const std::string& text) { Root().SetStringProp(&Root().m_text, text); }
    long Ask(const std::string& question);
    void FireErrorEvent(const std::string& text) { FireErrorLocked(kScodeLoadError, text.c_str(), 0); }
    void Fail() { RaiseError(kScodeInvalidArgument, kStrInvalidIndex, -1); }
    long PendingConnects();
    int GetUserMode() { return AmbientUserMode(); }
    int GetModified() { return IsModified(); }
    int GetCanFire() { return CanFireEvents(); }
    int Owns(IDispatch* object) { return ControlFromDispatch(object, nullptr, FALSE) == this; }
    int HoldsModelOf(IDispatch* object) { return GetModelFromDispatch(object, nullptr, TRUE) != nullptr; }
    void UseDesignTimeImage() {
        m_designTime = TRUE;
        SetDesignTimeImage(kDesignTimeBitmap, TRUE);
    }
    static constexpr UINT kDesignTimeBitmap = 1;
    long GetSafeties() { return static_cast<long>(GetEnabledSafetyOptions()); }

    // What a property page does with a running control: edit a run-time copy, then apply or drop it.
    void EditRuntimeCopy(long value);
    void ApplyRuntimeCopy() { ApplyRuntimeToDesign(nullptr); }
    void DropRuntime() {
        if (GetRuntimeRootObject(FALSE)) DropRuntimeCopy();
    }
    long GetRuntimeValue();
    // A model that cannot be saved, as one whose parts fail to write.
    void SetFailSaves(int fail) { m_failSaves = fail; }
    int GetFailSaves() { return m_failSaves; }

  private:
    BOOL m_failSaves = FALSE;
    BOOL m_designTime = FALSE;  // draws the design-time picture rather than the model
};
