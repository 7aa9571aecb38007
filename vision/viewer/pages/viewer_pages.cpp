/*
 * Moves values between the controls of three property pages and a viewer, in both directions.
 * LoadFromObject fills the controls, OnCommand sends back the one control the user has just used,
 * and SaveToObject sends the whole page through a Steps object, so that one refused value does not
 * stop the others. The OnCommand handlers do nothing while IsUpdating is set; code that fills an
 * edit from inside a handler sets that flag first, so that its own notifications are not applied
 * again. The mapping page also remembers a range for each of its two range policies.
 */
#include "vision/viewer/pages/viewer_pages.h"

#include <cstdlib>

#include "framework/automation/variant.h"
#include "platform/automation/module_state.h"
#include "framework/errors/errors.h"
#include "vision/viewer/viewer.h"

RK_IMPLEMENT_CLASS(CTavoViewerPropPage, CRkOlePropPage, "CTavoViewerPropPage")
RK_IMPLEMENT_CLASS(CTavoStatusBarPropPage, CRkOlePropPage, "CTavoStatusBarPropPage")
RK_IMPLEMENT_CLASS(CTavoDisplayMappingPropPage, CRkOlePropPage, "CTavoDisplayMappingPropPage")

const CLSID kViewerGeneralPageClsid = {0x9EBAA9D0, 0x860B, 0x11D1, {0xB6, 0x3A, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kViewerMenuPageClsid = {0x0C9D7A60, 0x86B3, 0x11D1, {0xB6, 0x3A, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kDisplayMappingPageClsid = {0x2B75DF67, 0x58D5, 0x47C1, {0xBB, 0xC2, 0xC3, 0x16, 0xF3, 0xDC, 0x12, 0x5E}};
const CLSID kStatusBarPageClsid = {0x2566E7B0, 0x785C, 0x11D3, {0xB0, 0x38, 0x00, 0xA0, 0x24, 0xD8, 0x32, 0x4D}};

namespace {
// Each number is used twice: AttachControls ties a member to the control with this id, and
// OnCommand recognises the control's notifications by it. The dialog resource has to carry the
// same numbers.
enum : UINT {
    // General page.
    kFrameColorId = 244,
    kImageAreaColorId = 245,
    kRegionColorId = 246,
    kFrameWidthId = 249,
    kZoomScaleId = 250,
    kImmediateId = 251,
    kContextToolsId = 252,
    kFrame3DId = 253,
    kScrollbarsId = 328,
    // Status-bar page.
    kToolInfoId = 285,
    kImageInfoId = 286,
    kTextColorId = 287,
    // Display-mapping page.
    kMinId = 339,
    kMaxId = 341,
    kPolicyId = 342,
    kShiftsId = 343,
    kRangeGroupId = 344,
};
enum : UINT {
    kGeneralDialog = 104,
    kGeneralCaption = 179,
    kGeneralDescription = 178,
    kStatusDialog = 214,
    kStatusCaption = 215,
    kStatusDescription = 216,
    kMappingDialog = 221,
    kMappingCaption = 219,
    kMappingDescription = 220,
    kStrRange = 279,
    kStrPercentRange = 280,
    // Starts a run of consecutive strings, one for each shift count: shift 0 uses 265 and shift 8
    // uses 273. The policy names begin right after, at 274, so a tenth shift count would show a
    // policy's name.
    kStrFirstShift = 265,
};
constexpr DWORD kGeneralHelp = 5106, kStatusHelp = 5120, kMappingHelp = 5127;
constexpr long kShiftCounts = 9;
// The numbers are kept as item data in the policy box and handed to the mapping unchanged; they
// equal the values published to automation clients in viewer.cpp. UpdateControls counts on them
// running from 0 to 4 without a gap.
constexpr long kPolicyFull = 0, kPolicyDownShift = 1, kPolicyGiven = 2, kPolicy90Percent = 3, kPolicyPercent = 4;

const COlePropertyPageFactory s_generalFactory(kViewerGeneralPageClsid, RuntimeClassOf<CTavoViewerPropPage>(),
                                               "RkTavoControlsLib.TavoViewerPropPage.1", kGeneralDescription);
const COlePropertyPageFactory s_statusFactory(kStatusBarPageClsid, RuntimeClassOf<CTavoStatusBarPropPage>(),
                                              "RkTavoControlsLib.TavoStausBarPropPage.1", kStatusDescription);
const COlePropertyPageFactory s_mappingFactory(kDisplayMappingPageClsid, RuntimeClassOf<CTavoDisplayMappingPropPage>(),
                                               "RkTavoControlsLib.TavoDisplayMappingPropPage.1", kMappingDescription);

UINT CommandId(WPARAM wParam) { return LOWORD(wParam); }
UINT CommandCode(WPARAM wParam) { return HIWORD(wParam); }
}  // namespace

// ---- Shared ----

CRkTavoViewer* CTavoViewerPageBase::Viewer() const { return dynamic_cast<CRkTavoViewer*>(GetControlObject()); }

// ---- General page ----

CTavoViewerPropPage::CTavoViewerPropPage() : CTavoViewerPageBase(kGeneralDialog, kGeneralCaption) {
    SetHelpTopic(kGeneralHelp);
}

// The one table is used for attaching and for detaching, as `attach` says, so a control added here
// is covered both ways.
void CTavoViewerPropPage::AttachControls(BOOL attach) {
    AttachDialogControls(this, attach,
                         {{&m_frameWidth, kFrameWidthId},
                          {&m_zoomScale, kZoomScaleId},
                          {&m_scrollbars, kScrollbarsId},
                          {&m_immediate, kImmediateId},
                          {&m_contextTools, kContextToolsId},
                          {&m_frame3D, kFrame3DId},
                          {&m_frameColor, kFrameColorId},
                          {&m_imageAreaColor, kImageAreaColorId},
                          {&m_regionColor, kRegionColorId}});
}

void CTavoViewerPropPage::LoadFromObject() {
    CRkTavoViewer* viewer = Viewer();
    // Without a viewer the controls keep what they show.
    if (!viewer) return;
    OLE_COLOR color;
    viewer->GetColor(&color, 0);
    m_frameColor.SetColor(color);
    viewer->GetColor(&color, 1);
    m_imageAreaColor.SetColor(color);
    // The region colour is read from the regions collection, not through GetColor, whose index 0
    // is the frame and 1 the image area.
    m_regionColor.SetColor(viewer->Regions()->m_defaultRegionColor);
    m_frameWidth.ShowLong(viewer->GetFrameWidth());
    m_zoomScale.ShowLong(viewer->Window().GetZoomScale());
    SetCheck(m_immediate, (viewer->GetOptions() & CRkTavoViewer::kOptionImmediateUpdates) != 0);
    SetCheck(m_scrollbars, viewer->Window().GetShowScrollbars());
    SetCheck(m_contextTools, viewer->Window().GetContextSensitiveTools());
    SetCheck(m_frame3D, viewer->GetViewerFrameStyle() == 1);
}

namespace {
// Two steps are needed: the assignment changes only the model's field, and the display window
// takes the new colour when it is told to read the field again.
void ApplyRegionColor(CRkTavoViewer* viewer, OLE_COLOR color) {
    viewer->Regions()->m_defaultRegionColor = color;
    viewer->Window().UpdateDefaultRegionColor();
}
}  // namespace

// Every setting is tried even when an earlier one is refused; the first refusal is raised at the
// end. With a refused frame width, for example, the zoom and the check boxes are still applied
// before Finish throws.
void CTavoViewerPropPage::SaveToObject() {
    CRkTavoViewer* viewer = Viewer();
    if (!viewer) return;
    Steps steps;
    steps([&] { viewer->SetColor(0, m_frameColor.GetColor()); });
    steps([&] { viewer->SetColor(1, m_imageAreaColor.GetColor()); });
    steps([&] { ApplyRegionColor(viewer, m_regionColor.GetColor()); });
    steps([&] { viewer->SetFrameWidth(m_frameWidth.TextAsLong()); });
    steps([&] { viewer->Window().SetZoomScale(m_zoomScale.TextAsLong()); });
    steps([&] { viewer->SetOption(CRkTavoViewer::kOptionImmediateUpdates, IsChecked(m_immediate)); });
    steps([&] { viewer->Window().SetShowScrollbars(IsChecked(m_scrollbars)); });
    steps([&] { viewer->Window().SetContextSensitiveTools(IsChecked(m_contextTools)); });
    steps([&] { viewer->SetViewerFrameStyle(IsChecked(m_frame3D) ? 1 : 0); });
    steps.Finish();
}

BOOL CTavoViewerPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    CRkTavoViewer* viewer = Viewer();
    // Filling a control sends the same notifications as typing into it. The IsUpdating test keeps
    // those from being written back to the viewer.
    if (!viewer || IsUpdating()) return FALSE;
    const UINT id = CommandId(wParam), code = CommandCode(wParam);
    // Each control applies itself at once; a refusal reaches the user through the page framework.
    switch (id) {
        case kFrameColorId:
            viewer->SetColor(0, m_frameColor.GetColor());
            return TRUE;
        case kImageAreaColorId:
            viewer->SetColor(1, m_imageAreaColor.GetColor());
            return TRUE;
        case kRegionColorId:
            ApplyRegionColor(viewer, m_regionColor.GetColor());
            return TRUE;
        case kFrameWidthId:
            // EN_CHANGE comes with each keystroke, so typing 12 into an empty edit sets the width
            // to 1 and then to 12.
            if (code == EN_CHANGE) viewer->SetFrameWidth(m_frameWidth.TextAsLong());
            return TRUE;
        case kZoomScaleId:
            // The zoom waits until the edit loses the focus, so half-typed numbers are not
            // applied. The edit then shows the scale really in force, also after a refusal; the
            // refusal is held in `steps` until the display is right again.
            if (code == EN_KILLFOCUS) {
                Steps steps;
                steps([&] { viewer->Window().SetZoomScale(m_zoomScale.TextAsLong()); });
                // SetUpdating gives back the former state, which is restored afterwards instead of
                // a plain FALSE, so that a caller which had already set it keeps it.
                const BOOL updating = SetUpdating(TRUE);
                m_zoomScale.ShowLong(viewer->Window().GetZoomScale());
                SetUpdating(updating);
                RefreshControls();
                steps.Finish();
            }
            return TRUE;
        case kImmediateId:
            if (code == BN_CLICKED) viewer->SetOption(CRkTavoViewer::kOptionImmediateUpdates, IsChecked(m_immediate));
            return TRUE;
        case kScrollbarsId:
            if (code == BN_CLICKED) viewer->Window().SetShowScrollbars(IsChecked(m_scrollbars));
            return TRUE;
        case kContextToolsId:
            if (code == BN_CLICKED) viewer->Window().SetContextSensitiveTools(IsChecked(m_contextTools));
            return TRUE;
        case kFrame3DId:
            if (code == BN_CLICKED) viewer->SetViewerFrameStyle(IsChecked(m_frame3D) ? 1 : 0);
            return TRUE;
        default:
            return CTavoViewerPageBase::OnCommand(wParam, lParam);
    }
}

// ---- Status-bar page ----

CTavoStatusBarPropPage::CTavoStatusBarPropPage() : CTavoViewerPageBase(kStatusDialog, kStatusCaption) {
    SetHelpTopic(kStatusHelp);
}

void CTavoStatusBarPropPage::AttachControls(BOOL attach) {
    AttachDialogControls(this, attach,
                         {{&m_toolInfo, kToolInfoId}, {&m_imageInfo, kImageInfoId}, {&m_textColor, kTextColorId}});
}

void CTavoStatusBarPropPage::LoadFromObject() {
    CRkTavoViewer* viewer = Viewer();
    if (!viewer) return;
    SetCheck(m_toolInfo, viewer->Window().GetShowToolInfo());
    SetCheck(m_imageInfo, viewer->Window().GetShowImageInfo());
    m_textColor.SetColor(viewer->Window().GetStatusBarTextColor());
}

// Works as on the general page: three independent calls, then the first refusal, if there was one.
void CTavoStatusBarPropPage::SaveToObject() {
    CRkTavoViewer* viewer = Viewer();
    if (!viewer) return;
    Steps steps;
    steps([&] { viewer->Window().SetShowToolInfo(IsChecked(m_toolInfo)); });
    steps([&] { viewer->Window().SetShowImageInfo(IsChecked(m_imageInfo)); });
    steps([&] { viewer->Window().SetStatusBarTextColor(m_textColor.GetColor()); });
    steps.Finish();
}

// The two check boxes act on BN_CLICKED alone, while the colour button's notification is taken
// whatever its code is.
BOOL CTavoStatusBarPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    CRkTavoViewer* viewer = Viewer();
    if (!viewer || IsUpdating()) return FALSE;
    switch (CommandId(wParam)) {
        case kToolInfoId:
            if (CommandCode(wParam) == BN_CLICKED) viewer->Window().SetShowToolInfo(IsChecked(m_toolInfo));
            return TRUE;
        case kImageInfoId:
            if (CommandCode(wParam) == BN_CLICKED) viewer->Window().SetShowImageInfo(IsChecked(m_imageInfo));
            return TRUE;
        case kTextColorId:
            viewer->Window().SetStatusBarTextColor(m_textColor.GetColor());
            return TRUE;
        default:
            return CTavoViewerPageBase::OnCommand(wParam, lParam);
    }
}

// ---- Display-mapping page ----

CTavoDisplayMappingPropPage::CTavoDisplayMappingPropPage() : CTavoViewerPageBase(kMappingDialog, kMappingCaption) {
    SetHelpTopic(kMappingHelp);
}

void CTavoDisplayMappingPropPage::AttachControls(BOOL attach) {
    AttachDialogControls(this, attach,
                         {{&m_policy, kPolicyId},
                          {&m_max, kMaxId},
                          {&m_min, kMinId},
                          {&m_rangeGroup, kRangeGroupId},
                          {&m_shifts, kShiftsId}});
}

// Both lists are emptied before they are filled, so a second call does not double the entries.
// Each entry carries its shift or policy number as item data, which is what the other methods
// read.
void CTavoDisplayMappingPropPage::SetupPage() {
    CTavoViewerPageBase::SetupPage();
    m_shifts.ResetContent();
    for (long shift = 0; shift < kShiftCounts; ++shift)
        m_shifts.AddItemsWithData({{kStrFirstShift + static_cast<UINT>(shift), static_cast<DWORD_PTR>(shift)}});
    m_policy.ResetContent();
    // The text ids do not follow the policy numbers: policy 1 has text 278 and policy 3 has text
    // 275. The pairs must therefore be changed together.
    m_policy.AddItemsWithData({{274, kPolicyFull},
                               {278, kPolicyDownShift},
                               {276, kPolicyGiven},
                               {275, kPolicy90Percent},
                               {277, kPolicyPercent}});
}

void CTavoDisplayMappingPropPage::LoadFromObject() {
    CRkTavoViewer* viewer = Viewer();
    if (!viewer) return;
    CRkTavoDisplayMapping* mapping = viewer->DisplayMapping();
    // A viewer without a mapping is an error here, while Apply and OnRangeEditLeft just return in
    // that case.
    if (!mapping) RaiseError(kScodeInvalidArgument, kStrCantAccessItem, -1);
    const Priv_DisplayMapping& data = mapping->Data();
    m_policy.SelectByData(static_cast<DWORD_PTR>(data.policy));
    m_min.ShowLong(static_cast<long>(data.minimum));
    m_max.ShowLong(static_cast<long>(data.maximum));
    // SetupPage adds the shifts from 0 upwards, so the position in the list is used as the shift
    // count itself.
    m_shifts.SetCurSel(data.shiftCount);
    // Only the policy in force has a range to remember; the pair of the other range policy starts
    // again at 0, 0. For policy 2 with 10 to 200, m_givenRange becomes 10, 200 and m_percentRange
    // stays 0, 0.
    m_givenRange[0] = m_givenRange[1] = m_percentRange[0] = m_percentRange[1] = 0;
    long* remembered = data.policy == kPolicyGiven     ? m_givenRange
                       : data.policy == kPolicyPercent ? m_percentRange
                                                       : nullptr;
    if (remembered) {
        remembered[0] = static_cast<long>(data.minimum);
        remembered[1] = static_cast<long>(data.maximum);
    }
    RefreshControls();
}

// The range edits are open for the two range policies and the shift list for the down-shift. A
// policy number outside 0 to 4 opens both groups, so that nothing is locked by a value this page
// does not know.
void CTavoDisplayMappingPropPage::UpdateControls() {
    const long policy = static_cast<long>(m_policy.GetSelectedData());
    const BOOL range = policy == kPolicyGiven || policy == kPolicyPercent;
    const BOOL shift = policy == kPolicyDownShift;
    const BOOL known = policy >= kPolicyFull && policy <= kPolicyPercent;
    EnableDialogControls(this, range || !known, {&m_min, &m_max});
    EnableDialogControls(this, shift || !known, {&m_shifts});
}

void CTavoDisplayMappingPropPage::Apply(long policy, long minimum, long maximum, long shift) {
    CRkTavoViewer* viewer = Viewer();
    if (!viewer || !viewer->DisplayMapping()) return;
    viewer->DisplayMapping()->Apply(policy, minimum, maximum, shift);
}

void CTavoDisplayMappingPropPage::SaveToObject() { ApplySelection(TRUE); }

// The page is marked modified and its controls are refreshed even when the mapping refuses the
// values. With `raise` FALSE the refusal is dropped together with `steps`.
void CTavoDisplayMappingPropPage::ApplySelection(BOOL raise) {
    const long policy = static_cast<long>(m_policy.GetSelectedData());
    Steps steps;
    steps([&] {
        switch (policy) {
            case kPolicyDownShift:
                Apply(policy, 0, 0, static_cast<long>(m_shifts.GetSelectedData()));
                break;
            case kPolicyGiven:
            case kPolicyPercent:
                Apply(policy, m_min.TextAsLong(), m_max.TextAsLong(), 0);
                break;
            // The full-range and 90-percent policies take no parameters, so zeros go with them and
            // the contents of the disabled controls do not matter.
            default:
                Apply(policy, 0, 0, 0);
                break;
        }
    });
    SetModified(TRUE);
    RefreshControls();
    if (raise) steps.Finish();
}

// Shows the range last remembered for the chosen policy and the matching group title, then applies
// the selection. The updating flag covers only the filling of the controls; ApplySelection runs
// after it has been restored.
void CTavoDisplayMappingPropPage::OnPolicySelected() {
    const long policy = static_cast<long>(m_policy.GetSelectedData());
    const BOOL updating = SetUpdating(TRUE);
    if (policy == kPolicyGiven || policy == kPolicyPercent) {
        const long* pair = policy == kPolicyGiven ? m_givenRange : m_percentRange;
        m_min.ShowLong(pair[0]);
        m_max.ShowLong(pair[1]);
    }
    m_rangeGroup.SetWindowText(module::LoadResString(policy == kPolicyPercent ? kStrPercentRange : kStrRange));
    SetUpdating(updating);
    // A policy that takes a range is chosen before its range is typed: a refusal of the range shown
    // now is not told yet. The page is modified, so Apply tries the whole page again and tells it.
    ApplySelection(FALSE);
}

void CTavoDisplayMappingPropPage::OnRangeEditLeft() {
    CRkTavoViewer* viewer = Viewer();
    if (!viewer || !viewer->DisplayMapping()) return;
    const long low = m_min.TextAsLong(), high = m_max.TextAsLong();
    const Priv_DisplayMapping& data = viewer->DisplayMapping()->Data();
    // The mapping keeps its limits as floats, so the typed numbers are converted before they are
    // compared. Leaving an edit without a change then neither applies anything nor marks the page
    // modified.
    if (static_cast<float>(low) == data.minimum && static_cast<float>(high) == data.maximum) return;
    const long policy = static_cast<long>(m_policy.GetSelectedData());
    long* remembered = policy == kPolicyGiven ? m_givenRange : policy == kPolicyPercent ? m_percentRange : nullptr;
    Steps steps;
    if (remembered) {
        steps([&] { Apply(policy, low, high, 0); });
        // `data` refers to the mapping's own record, not to a copy, so after Apply it holds the
        // limits now in force. If 300 was refused and 200 stayed, 200 is remembered and shown.
        remembered[0] = static_cast<long>(data.minimum);
        remembered[1] = static_cast<long>(data.maximum);
    }
    // A refused range shows the values still in force, and the user is told why.
    const BOOL updating = SetUpdating(TRUE);
    m_min.ShowLong(static_cast<long>(data.minimum));
    m_max.ShowLong(static_cast<long>(data.maximum));
    SetUpdating(updating);
    SetModified(TRUE);
    RefreshControls();
    steps.Finish();
}

BOOL CTavoDisplayMappingPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (!Viewer() || IsUpdating()) return FALSE;
    const UINT id = CommandId(wParam), code = CommandCode(wParam);
    if (id == kPolicyId && code == CBN_SELCHANGE) {
        OnPolicySelected();
        return TRUE;
    }
    if (id == kShiftsId && code == CBN_SELCHANGE) {
        Steps steps;
        // Choosing a shift applies the down-shift policy directly, without reading the policy box.
        steps([&] { Apply(kPolicyDownShift, 0, 0, static_cast<long>(m_shifts.GetSelectedData())); });
        SetModified(TRUE);
        steps.Finish();
        return TRUE;
    }
    if ((id == kMinId || id == kMaxId) && code == EN_KILLFOCUS) {
        OnRangeEditLeft();
        return TRUE;
    }
    return CTavoViewerPageBase::OnCommand(wParam, lParam);
}
