/*
 * Implements the acquisition control's property pages and the advanced colour dialog.
 * AttachControls binds members to dialog controls, and SetupPage fills the lists through them, so
 * the binding has to come first. Most pages show the task's values in LoadFromObject and write
 * them back in SaveToObject; the signal page instead edits the signals and pulses as the user
 * types and redraws in UpdateControls. Several pages remember the last interface name, so that the
 * board is queried again only for another one. Task() can be null, and the page methods check for
 * that before they touch the model.
 */
#include "acquisition/pages/acquisition_pages.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <tuple>

#include "acquisition/board_registry.h"
#include "acquisition/color.h"
#include "acquisition/pulses.h"
#include "acquisition/signals.h"
#include "acquisition/task.h"
#include "framework/automation/variant.h"
#include "platform/automation/module_state.h"

RK_IMPLEMENT_CLASS(CTavoPropPage, CRkOlePropPage, "CTavoPropPage")
RK_IMPLEMENT_CLASS(CTavoSizePropPage, CRkOlePropPage, "CTavoSizePropPage")
RK_IMPLEMENT_CLASS(CTavoAcqPropPage, CRkOlePropPage, "CTavoAcqPropPage")
RK_IMPLEMENT_CLASS(CTavoDevicePropPage, CRkOlePropPage, "CTavoDevicePropPage")
RK_IMPLEMENT_CLASS(CTavoAttrPropPage, CRkOlePropPage, "CTavoAttrPropPage")

const CLSID kTavoGeneralPageClsid = {0x8655EE94, 0xD864, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kTavoSizePageClsid = {0xAD7CB3F0, 0x4A20, 0x11D1, {0xB6, 0x06, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kTavoAcquisitionPageClsid = {0x549E2950, 0x7721, 0x11D1, {0xB6, 0x2F, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kTavoAttributesPageClsid = {0x1116E510, 0x4B16, 0x11D1, {0xB6, 0x06, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kTavoDevicePageClsid = {0x8D9F2887, 0x42D9, 0x44AB, {0xBB, 0xB8, 0xA6, 0xB1, 0xB6, 0xC8, 0x5F, 0x6C}};

namespace {
// Dialog templates and strings are numbered separately in Win32 resources, so a dialog and its
// caption may share a number, as 100 and 101 do here.
enum : UINT {
    kGeneralDialog = 100,
    kGeneralCaption = 100,
    kSizeDialog = 101,
    kSizeCaption = 101,
    kAcqDialog = 103,
    kAcqCaption = 163,
    kDeviceDialog = 220,
    kDeviceCaption = 192,
    kStrNoDevice = 193,
};
enum : UINT { kInterfaceId = 209, kChannelId = 210, kDefaultsId = 243 };
enum : UINT {
    kTopId = 215,
    kLeftId = 216,
    kHeightId = 217,
    kWidthId = 218,
    kHScaleId = 219,
    kVScaleId = 220,
    kFrameModeId = 221,
    kFieldModeId = 222
};
enum : UINT {
    kEventId = 211,
    kIntervalId = 212,
    kIntervalLabelId = 213,
    kUnitId = 241,
    kImageCountId = 242,
    kTimeoutId = 281,
    kTypeId = 292,
    kAcquireToId = 293
};
enum : UINT { kNoDeviceId = 338 };
// Parallel arrays: entry i of both makes row i of the device page, so row 2 is the pair 343 and
// 344. They have to keep the same length and order.
constexpr UINT kRowNameIds[] = {333, 341, 343, 346, 349, 351, 353};
constexpr UINT kRowValueIds[] = {340, 342, 344, 345, 348, 350, 352};
constexpr DWORD kGeneralHelp = 5108, kSizeHelp = 5104, kAcqHelp = 5103, kDeviceHelp = 5119;
constexpr size_t kInterfaceNameLimit = 256;

// These objects have namespace scope, so each page class is tied to its CLSID, program id and
// caption during static initialisation, before a page can be asked for.
const COlePropertyPageFactory s_generalFactory(kTavoGeneralPageClsid, RuntimeClassOf<CTavoPropPage>(),
                                               "RkTavoControlsLib.TavoPropPage.1", kGeneralCaption);
const COlePropertyPageFactory s_sizeFactory(kTavoSizePageClsid, RuntimeClassOf<CTavoSizePropPage>(),
                                            "RkTavoControlsLib.TavoSizePropPage.1", kSizeCaption);
const COlePropertyPageFactory s_acqFactory(kTavoAcquisitionPageClsid, RuntimeClassOf<CTavoAcqPropPage>(),
                                           "RkTavoControlsLib.TavoAcqPropPage.1", kAcqCaption);
const COlePropertyPageFactory s_attributesFactory(kTavoAttributesPageClsid, RuntimeClassOf<CTavoAttrPropPage>(),
                                                  "RkTavoControlsLib.TavoAttrPropPage.1", 106);
const COlePropertyPageFactory s_deviceFactory(kTavoDevicePageClsid, RuntimeClassOf<CTavoDevicePropPage>(),
                                              "RkTavoControlsLib.TavoDevicePropPage.1", kDeviceCaption);

// Takes a format with one integer conversion; the text is cut at 63 characters.
std::string Format(const char* format, long value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A number as the pages show numbers: printed with `format`, with the user's decimal separator.
std::string FormatNumber(const char* format, double value) {
    CVariantHolder holder;
    holder.SetDouble(value);
    std::string text;
    FormatVariant(holder.Get(), &text, format);
    return text;
}
}  // namespace

// ---- Shared ----

CRkTavoTask* CTavoPageBase::Task() const { return dynamic_cast<CRkTavoTask*>(GetControlObject()); }

// ---- General page ----

CTavoPropPage::CTavoPropPage() : CTavoPageBase(kGeneralDialog, kGeneralCaption) { SetHelpTopic(kGeneralHelp); }

void CTavoPropPage::AttachControls(BOOL attach) {
    AttachDialogControls(this, attach, {{&m_interface, kInterfaceId}, {&m_channel, kChannelId}});
}

void CTavoPropPage::SetupPage() {
    CTavoPageBase::SetupPage();
    std::vector<std::string> names;
    ListInterfaceNames(names);
    // AddString returns the position where the name landed, which in a sorted list need not be i.
    // The item data therefore goes to the returned position and keeps the index in the unsorted
    // names.
    for (size_t i = 0; i < names.size(); ++i) m_interface.SetItemData(m_interface.AddString(names[i]), i);
}

void CTavoPropPage::LoadFromObject() {
    CRkTavoTask* task = Task();
    if (!task) return;
    m_interface.SetWindowText(task->m_interface);
    m_channel.ShowLong(task->m_channel);
}

void CTavoPropPage::SaveToObject() {
    CRkTavoTask* task = Task();
    if (!task) return;
    std::string name = m_interface.GetWindowText();
    // A name of more than 256 characters is cut, not refused.
    if (name.size() > kInterfaceNameLimit) name.resize(kInterfaceNameLimit);
    // The order counts: the defaults are loaded for the interface just set, and the channel is set
    // last, so that the number shown on the page is the one the task ends up with.
    task->SetInterface(name);
    if (m_defaultsRequested) task->LoadInterfaceDefaultsMethod();
    task->SetChannel(m_channel.TextAsLong());
    // Cleared so that the next apply does not load the defaults a second time over later changes.
    m_defaultsRequested = FALSE;
}

BOOL CTavoPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) != kDefaultsId || HIWORD(wParam) != BN_CLICKED) return CTavoPageBase::OnCommand(wParam, lParam);
    // The click only notes the request; the task's defaults are loaded when SaveToObject runs.
    // Until then the page just shows the channel that goes with them.
    m_defaultsRequested = TRUE;
    // The channel that the interface itself starts on.
    TavoInterfaceId interfaceId = 0;
    // Opened by the name in the edit, not the task's, because the user may not have applied the
    // new name yet. When a call fails, the channel field keeps its number, and whatever was opened
    // is closed again, the session before its interface.
    if (imgInterfaceOpen(m_interface.GetWindowText().c_str(), &interfaceId) == 0) {
        TavoSessionId session = 0;
        if (imgSessionOpen(interfaceId, &session) == 0) {
            uint32_t channel = 0;
            if (imgGetAttribute(session, kTavoAttrChannel, &channel) == 0) {
                // Marks the change as the page's own while the number is shown. The earlier state
                // is put back instead of FALSE, so this also works inside an update that is
                // already running.
                const BOOL updating = SetUpdating(TRUE);
                m_channel.ShowLong(static_cast<long>(channel));
                SetUpdating(updating);
            }
            imgClose(session, TRUE);
        }
        imgClose(interfaceId, TRUE);
    }
    RefreshControls();
    return TRUE;
}

// ---- Size page ----

CTavoSizePropPage::CTavoSizePropPage() : CTavoPageBase(kSizeDialog, kSizeCaption) { SetHelpTopic(kSizeHelp); }

void CTavoSizePropPage::AttachControls(BOOL attach) {
    AttachDialogControls(this, attach,
                         {{&m_left, kLeftId},
                          {&m_top, kTopId},
                          {&m_width, kWidthId},
                          {&m_height, kHeightId},
                          {&m_hScale, kHScaleId},
                          {&m_vScale, kVScaleId},
                          {&m_frameMode, kFrameModeId},
                          {&m_fieldMode, kFieldModeId}});
}

void CTavoSizePropPage::SetupPage() {
    CTavoPageBase::SetupPage();
    // The second number of a pair is the scale that the task stores. The range check in
    // SaveToObject accepts everything from 1 to 8, so it is these lists that limit the page to 1,
    // 2, 4 and 8.
    for (CRkComboBox* list : {&m_hScale, &m_vScale}) list->AddItemsWithData({{115, 1}, {116, 2}, {117, 4}, {118, 8}});
}

void CTavoSizePropPage::LoadFromObject() {
    CRkTavoTask* task = Task();
    if (!task) return;
    m_top.ShowLong(task->m_roiTop);
    m_left.ShowLong(task->m_roiLeft);
    m_height.ShowLong(task->m_roiHeight);
    m_width.ShowLong(task->m_roiWidth);
    m_hScale.SelectByData(task->m_hScaleMode);
    m_vScale.SelectByData(task->m_vScaleMode);
    // One task field drives two radio buttons: non-zero checks the frame button, 0 the field
    // button.
    m_frameMode.SetCheck(task->m_frameFieldMode ? BST_CHECKED : BST_UNCHECKED);
    m_fieldMode.SetCheck(task->m_frameFieldMode ? BST_UNCHECKED : BST_CHECKED);
}

void CTavoSizePropPage::SaveToObject() {
    CRkTavoTask* task = Task();
    if (!task) return;
    task->SetROITop(m_top.TextAsLong());
    task->SetROILeft(m_left.TextAsLong());
    task->SetROIHeight(m_height.TextAsLong());
    task->SetROIWidth(m_width.TextAsLong());
    // The selected entry's data is saved, not its position: the third entry stands for 4, not 2.
    task->SetUShortInRange(&task->m_hScaleMode, static_cast<long>(m_hScale.GetSelectedData()), 1, 8);
    task->SetUShortInRange(&task->m_vScaleMode, static_cast<long>(m_vScale.GetSelectedData()), 1, 8);
    // Reading the frame button is enough, since the field button is its opposite.
    task->SetUShortInRange(&task->m_frameFieldMode, m_frameMode.GetCheck() == BST_CHECKED ? 1 : 0, 0, 1);
}

// ---- Acquisition page ----

CTavoAcqPropPage::CTavoAcqPropPage() : CTavoPageBase(kAcqDialog, kAcqCaption) { SetHelpTopic(kAcqHelp); }

void CTavoAcqPropPage::AttachControls(BOOL attach) {
    AttachDialogControls(this, attach,
                         {{&m_imageCount, kImageCountId},
                          {&m_type, kTypeId},
                          {&m_eventEnabled, kEventId},
                          {&m_intervalLabel, kIntervalLabelId},
                          {&m_interval, kIntervalId},
                          {&m_timeout, kTimeoutId},
                          {&m_unit, kUnitId},
                          {&m_acquireTo, kAcquireToId}});
}

void CTavoAcqPropPage::SetupPage() {
    CTavoPageBase::SetupPage();
    m_type.AddItemsWithData({{166, 0}, {167, 1}});
    m_unit.AddItemsWithData({{211, 0}, {212, 1}, {213, 2}});
    m_acquireTo.AddItemsWithData({{168, 0}, {165, 1}});
    m_acquireTo.ShowWindow(SW_HIDE);
}

// Picks the largest unit that shows the time as a whole number, so that SaveToObject can turn it
// back without loss: 120000 ms become 2 minutes, 90000 become 90 seconds and 1500 stay
// milliseconds. Units are 0 for milliseconds, 1 for seconds and 2 for minutes. Zero and negative
// times stay in milliseconds.
void CTavoAcqPropPage::SplitTimeout(long milliseconds, long* value, long* unit) {
    *value = milliseconds;
    *unit = 0;
    if (*value >= 1000 && *value % 1000 == 0) *value /= 1000, *unit = 1;
    // Minutes are tried only once the value is in whole seconds, so 60 milliseconds are not taken
    // for a minute.
    if (*unit == 1 && *value >= 60 && *value % 60 == 0) *value /= 60, *unit = 2;
}

void CTavoAcqPropPage::LoadFromObject() {
    CRkTavoTask* task = Task();
    if (!task) return;
    if (task->m_interface != m_lastInterface) {
        m_lastInterface = task->m_interface;
        m_acquireTo.SetCurSel(0);
        m_acquireTo.EnableWindow(CRkTavoTask::QueryAcquisitionPageCapability(m_lastInterface, 0));
    }
    // Without an image collection the page shows 0, a count that SaveToObject ignores.
    m_imageCount.ShowLong(task->Images() ? task->Images()->GetCount() : 0);
    long value, unit;
    SplitTimeout(task->m_frameTimeout, &value, &unit);
    m_timeout.ShowLong(value);
    m_unit.SelectByData(static_cast<DWORD_PTR>(unit));
    m_type.SelectByData(static_cast<DWORD_PTR>(task->m_acquisitionType));
    m_eventEnabled.SetCheck(task->m_acquiredImageEnabled ? BST_CHECKED : BST_UNCHECKED);
    m_interval.ShowLong(task->m_imagesPerEvent);
    // The interval's enabled state follows the check box, which was only just set from the task.
    RefreshControls();
}

void CTavoAcqPropPage::SaveToObject() {
    CRkTavoTask* task = Task();
    if (!task) return;
    // The images are made anew only for another count, so that each keeps its own settings.
    const long count = m_imageCount.TextAsLong();
    // A count of 0 or less leaves the existing images alone.
    if (count > 0 && task->Images() && count != task->Images()->GetCount()) {
        task->Images()->RemoveAll();
        task->AddBufferHolders(count);  // the list holds them
    }
    // In milliseconds, as the property takes it; a time beyond what a long holds is the longest.
    long long timeout = m_timeout.TextAsLong();
    const long unit = static_cast<long>(m_unit.GetSelectedData());
    // Minutes take both factors: 3 minutes become 3 * 1000 * 60 = 180000. The product is formed in
    // a long long because 40000 minutes are 2400000000 ms, more than a 32-bit long holds.
    if (unit >= 1) timeout *= 1000;
    if (unit == 2) timeout *= 60;
    task->SetFrameTimeout(static_cast<long>(std::min<long long>(timeout, LONG_MAX)));
    task->SetAcquisitionType(static_cast<long>(m_type.GetSelectedData()));
    long enabled = task->m_acquiredImageEnabled;
    // SetLongProp works through a long pointer, so a local copy is handed in and the member is
    // written only when a change is reported.
    if (task->SetLongProp(&enabled, m_eventEnabled.GetCheck() == BST_CHECKED)) task->m_acquiredImageEnabled = enabled;
    task->SetImagesPerEvent(m_interval.TextAsLong());
}

void CTavoAcqPropPage::UpdateControls() {
    // The interval counts images per event, so it can be edited only while the event is on.
    EnableDialogControls(this, m_eventEnabled.GetCheck() == BST_CHECKED, {&m_interval, &m_intervalLabel});
}

BOOL CTavoAcqPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kEventId && HIWORD(wParam) == BN_CLICKED) {
        RefreshControls();
        return TRUE;
    }
    return CTavoPageBase::OnCommand(wParam, lParam);
}

// ---- Device page ----

CTavoDevicePropPage::CTavoDevicePropPage() : CTavoPageBase(kDeviceDialog, kDeviceCaption) { SetHelpTopic(kDeviceHelp); }

void CTavoDevicePropPage::AttachControls(BOOL attach) {
    AttachDialogControls(this, attach, {{&m_noDevice, kNoDeviceId}});
    // Names and values are bound in pairs, row by row, so AddRow can address both with one index.
    for (int i = 0; i < kRows; ++i)
        AttachDialogControls(this, attach, {{&m_names[i], kRowNameIds[i]}, {&m_values[i], kRowValueIds[i]}});
}

// Whole units, rounded down: 524288 gives "512 KBytes" and 1572864 gives "1 MBytes". Below 1024
// the bare number is shown.
std::string CTavoDevicePropPage::FormatMemory(uint32_t bytes) {
    constexpr uint32_t kMega = 1048576, kKilo = 1024;
    if (bytes >= kMega) return Format("%d MBytes", static_cast<long>(bytes / kMega));
    if (bytes >= kKilo) return Format("%d KBytes", static_cast<long>(bytes / kKilo));
    return Format("%d", static_cast<long>(bytes));
}

// Fills the next free row, so a value that is left out leaves no gap between the others. Once all
// rows are used, further ones are dropped. LoadFromObject has seven AddRow calls, as many as there
// are id pairs; another call needs another pair of controls.
void CTavoDevicePropPage::AddRow(const std::string& name, const std::string& value) {
    if (m_rows >= kRows) return;
    m_names[m_rows].ShowWindow(SW_SHOW);
    m_values[m_rows].ShowWindow(SW_SHOW);
    m_names[m_rows].SetWindowText(name);
    m_values[m_rows].SetWindowText(value);
    ++m_rows;
}

void CTavoDevicePropPage::LoadFromObject() {
    CRkTavoTask* task = Task();
    // m_seen is needed for the first load: a task without an interface name would otherwise equal
    // the empty m_lastInterface, and the page would never be filled.
    if (!task || (m_seen && task->m_interface == m_lastInterface)) return;
    m_seen = TRUE;
    m_lastInterface = task->m_interface;
    CRkTavoTask::DeviceInformation info;
    try {
        CRkTavoTask::GetDeviceInformation(m_lastInterface, 0, &info);
    } catch (const CRkTavoTask::DriverStatusError&) {
        // A board whose identity cannot be read counts as none.
        info = {};
    }
    // An empty name stands for no board, whether the query left it empty or the handler above
    // cleared the information. The method then returns before any AddRow, so m_rows is still 0 for
    // the next load.
    if (info.name.empty()) {
        char text[512];
        // The resource string is itself the printf format and the interface name its argument, so
        // an edited or translated string has to keep matching conversions.
        std::snprintf(text, sizeof text, module::LoadResString(kStrNoDevice).c_str(), m_lastInterface.c_str());
        m_noDevice.SetWindowText(text);
        m_noDevice.ShowWindow(SW_SHOW);
        for (int i = 0; i < kRows; ++i) m_names[i].ShowWindow(SW_HIDE), m_values[i].ShowWindow(SW_HIDE);
        return;
    }
    m_noDevice.ShowWindow(SW_HIDE);
    AddRow("Type :", info.name);
    AddRow("Revision :", info.revision);
    AddRow("Serial Number :", Format("0x%X", static_cast<long>(info.serialNumber)));
    // The driver gives the pixel clock in Hz.
    constexpr uint32_t kHertzPerMegahertz = 1000000;
    // From here on a row appears only when the board gave a value; 0 or an empty text means that
    // it did not. The clock is cut to whole megahertz, so 14318180 Hz shows as 14 MHz.
    if (info.clockFrequency)
        AddRow("Clock Frequency :", Format("%d MHz", static_cast<long>(info.clockFrequency / kHertzPerMegahertz)));
    if (info.onboardMemory) AddRow("Onboard Memory :", FormatMemory(info.onboardMemorySize));
    if (!info.connector.empty()) AddRow("Interface :", info.connector);
    if (info.calibrationTime) {
        const time_t when = static_cast<time_t>(info.calibrationTime);
        char date[64] = {};
        // localtime returns null for a time it cannot represent; the zeroed buffer then gives an
        // empty date.
        if (const tm* local = localtime(&when)) strftime(date, sizeof date, "%b %d, %Y", local);
        AddRow("Calibration Date :", date);
    }
    // Hides the rows that this board did not fill, which may still show the previous board's
    // values. Resetting the counter lets the next load start again at the top.
    for (int i = m_rows; i < kRows; ++i) m_names[i].ShowWindow(SW_HIDE), m_values[i].ShowWindow(SW_HIDE);
    m_rows = 0;
}

// ---- Attributes page ----

namespace {
enum : UINT {
    kAttrDialog = 102,
    kAttrCaption = 106,
    kImageRepId = 230,
    kImageRepLabelId = 235,
    kBrightnessId = 227,
    kContrastId = 228,
    kSaturationId = 229,
    kAverageCountId = 226,
    kBrightnessLabelId = 233,
    kContrastLabelId = 232,
    kSaturationLabelId = 234,
    kAverageLabelId = 231,
    kSnapGroupId = 321,
    kColorGroupId = 329,
    kNoneId = 280,
    kRgbId = 281,
    kCompositeId = 282,
    kAdvancedId = 294,
};
constexpr DWORD kAttrHelp = 5118;
constexpr long kSnapNone = 0, kSnapRgb = 1, kSnapComposite = 2;

// The advanced dialog's lists: id, first strings (0 ends), in the order of the working values.
struct AdvancedList {
    UINT id;
    UINT strings[4];
};
// Entry i belongs to m_lists[i], in the order that CopyFrom and CopyTo use. A string's position is
// the property's value, so moving a string, or giving a combo box the sort style, would change
// what gets stored. Rows with four strings have no closing 0; the loop in OnInitDialog visits all
// four places and skips zeros.
constexpr AdvancedList kAdvancedLists[CTavoAdvancedColorDialog::kLists] = {
    {1200, {235, 233, 236, 234}}, {1201, {237, 238, 239, 0}},   {1202, {247, 248, 0, 0}},
    {1203, {247, 248, 0, 0}},     {1204, {244, 245, 246, 0}},   {1205, {233, 234, 0, 0}},
    {1206, {237, 238, 239, 0}},   {1300, {240, 241, 242, 243}}, {1106, {247, 248, 0, 0}},
};
enum : UINT {
    kChromaPhaseSlider = 1301,
    kChromaPhaseEdit = 1302,
    kHueSlider = 1303,
    kHueEdit = 1304,
    kHslCoringEdit = 1305,
    kCoringReplaceEdit = 1307
};
// The sliders move in half degrees: 360 steps are 180 degrees, and a tick every 72 steps is one
// every 36 degrees.
constexpr int kSliderRange = 360, kSliderTicks = 72, kCoringLimit = 255;

// Reads at most 63 characters; the zeroed buffer makes the result empty when there is no text to
// read.
std::string ItemText(HWND dialog, UINT id) {
    char text[64] = {};
    GetDlgItemTextA(dialog, static_cast<int>(id), text, sizeof text);
    return text;
}
}  // namespace

CTavoAttrPropPage::CTavoAttrPropPage() : CTavoPageBase(kAttrDialog, kAttrCaption) { SetHelpTopic(kAttrHelp); }

void CTavoAttrPropPage::AttachControls(BOOL attach) {
    AttachDialogControls(this, attach,
                         {{&m_imageRep, kImageRepId},
                          {&m_brightness, kBrightnessId},
                          {&m_contrast, kContrastId},
                          {&m_saturation, kSaturationId},
                          {&m_averageCount, kAverageCountId},
                          {&m_none, kNoneId},
                          {&m_composite, kCompositeId},
                          {&m_rgb, kRgbId}});
}

void CTavoAttrPropPage::SetupPage() {
    CTavoPageBase::SetupPage();
    // Entries are chosen by their data, because the values jump from 11 to 15: the thirteenth
    // pair, at position 12, stands for 15.
    m_imageRep.AddItemsWithData({{137, 0},
                                 {125, 1},
                                 {126, 2},
                                 {127, 3},
                                 {128, 4},
                                 {129, 5},
                                 {130, 6},
                                 {138, 7},
                                 {131, 8},
                                 {132, 9},
                                 {133, 10},
                                 {134, 11},
                                 {135, 15},
                                 {136, 16},
                                 {232, 17},
                                 {255, 18}});
}

void CTavoAttrPropPage::LoadFromObject() {
    CRkTavoTask* task = Task();
    if (!task || !task->Color()) return;
    // The colour values are read once per interface, so that unapplied edits stay while it stands.
    if (!task->m_interface.empty() && task->m_interface == m_lastInterface) return;
    m_lastInterface = task->m_interface;
    // Two separate abilities: a board may lack colour decoding and still take colour snaps.
    // UpdateControls combines them.
    m_colorBoard = CRkTavoTask::IsColorInterface(m_lastInterface, 0);
    m_snapColorBoard = CRkTavoTask::SupportsCompositeSnapColor(m_lastInterface, 0);
    const CRkTavoColor& color = *task->Color();
    m_imageRep.SelectByData(static_cast<DWORD_PTR>(task->m_imageRep));
    for (CButton* radio : {&m_none, &m_composite, &m_rgb}) radio->SetCheck(BST_UNCHECKED);
    // A board without composite snaps shows None whatever mode is stored, and SaveToObject then
    // stores None. On the other boards a mode that is neither RGB nor composite also shows as
    // None.
    if (!m_snapColorBoard) {
        m_none.SetCheck(BST_CHECKED);
    } else {
        const long mode = color.GetSnapColorMode();
        (mode == kSnapRgb ? m_rgb : mode == kSnapComposite ? m_composite : m_none).SetCheck(BST_CHECKED);
    }
    m_averageCount.ShowLong(color.GetAverageCount());
    CVariantHolder value;
    value.SetDouble(color.GetBrightness());
    m_brightness.SetValue(value, kFloatValueFormat, 0);
    value.SetDouble(color.GetContrast());
    m_contrast.SetValue(value, kFloatValueFormat, 0);
    value.SetDouble(color.GetSaturation());
    m_saturation.SetValue(value, kFloatValueFormat, 0);
    m_imageRep.SelectByData(static_cast<DWORD_PTR>(task->m_imageRep));
    RefreshControls();
}

void CTavoAttrPropPage::SaveToObject() {
    CRkTavoTask* task = Task();
    if (!task || !task->Color()) return;
    CRkTavoColor& color = *task->Color();
    // LoadFromObject leaves exactly one of the three buttons checked, so RGB is what remains when
    // neither of the other two is.
    color.SetSnapColorMode(m_none.GetCheck() == BST_CHECKED        ? kSnapNone
                           : m_composite.GetCheck() == BST_CHECKED ? kSnapComposite
                                                                   : kSnapRgb);
    // A count outside 0 to 128 raises in the setter, and the settings after it are then not
    // written.
    color.SetAverageCount(m_averageCount.TextAsLong());
    // Read in the form the edits show them, with the user's decimal separator.
    color.SetBrightness(CRkValueEdit::ParseDouble(m_brightness.GetWindowText()));
    color.SetContrast(CRkValueEdit::ParseDouble(m_contrast.GetWindowText()));
    color.SetSaturation(CRkValueEdit::ParseDouble(m_saturation.GetWindowText()));
    task->SetImageRep(static_cast<short>(m_imageRep.GetSelectedData()));
}

void CTavoAttrPropPage::UpdateControls() {
    // The image settings can be used on a colour board, or on a snap-colour board once a mode
    // other than None is chosen. The mode buttons themselves depend on the board alone; otherwise
    // a user could not get away from None.
    const BOOL active = (m_snapColorBoard && m_none.GetCheck() != BST_CHECKED) || m_colorBoard;
    EnableDialogControls(this, active, {&m_imageRep, &m_brightness, &m_contrast, &m_saturation},
                         {kImageRepLabelId, kBrightnessLabelId, kContrastLabelId, kSaturationLabelId});
    EnableDialogControls(this, m_snapColorBoard, {&m_averageCount, &m_none, &m_composite, &m_rgb},
                         {kAverageLabelId, kSnapGroupId});
    EnableDialogControls(this, m_colorBoard, {}, {kColorGroupId, kAdvancedId});
}

BOOL CTavoAttrPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
            case kNoneId:
            case kCompositeId:
            case kRgbId:
                // The choice of mode decides whether the image settings are enabled.
                RefreshControls();
                return TRUE;
            case kAdvancedId:
                OnAdvanced();
                return TRUE;
            default:
                break;
        }
    }
    return CTavoPageBase::OnCommand(wParam, lParam);
}

void CTavoAttrPropPage::OnAdvanced() {
    CRkTavoTask* task = Task();
    if (!task || !task->Color()) return;
    CTavoAdvancedColorDialog dialog(m_hWnd);
    // The dialog edits its own copy, so leaving it with Cancel changes nothing in the colour
    // object.
    dialog.CopyFrom(*task->Color());
    // The colour object changes at once, not at the page's apply.
    if (dialog.DoModal() == IDOK) dialog.CopyTo(task->Color());
}

// ---- Advanced colour dialog ----

void CTavoAdvancedColorDialog::CopyFrom(const CRkTavoColor& color) {
    // Each slot holds a list position, so flags are reduced to 0 or 1. The slot numbers have to
    // agree with kAdvancedLists and with CopyTo.
    m_lists[0] = color.GetLumaBandwidth();
    m_lists[1] = color.GetLumaComb();
    m_lists[2] = color.GetChromaTrap() ? 1 : 0;
    m_lists[3] = color.GetPeakingEnable() ? 1 : 0;
    m_lists[4] = color.GetChromaProcess();
    m_lists[5] = color.GetChromaBandwidth();
    m_lists[6] = color.GetChromaComb();
    m_lists[7] = color.GetRGBCoringLevel();
    m_lists[8] = color.GetNTSCSetupEnable() ? 1 : 0;
    m_coringReplace = color.GetHueCoringReplaceValue();
    m_hslCoring = color.GetHSLCoringLevel();
    m_chromaPhase = color.GetChromaPhase();
    m_hueOffset = color.GetHueOffsetAngle();
}

void CTavoAdvancedColorDialog::CopyTo(CRkTavoColor* color) const {
    color->SetPeakingEnable(m_lists[3] != 0);
    color->SetLumaComb(m_lists[1]);
    color->SetLumaBandwidth(m_lists[0]);
    color->SetChromaTrap(m_lists[2] != 0);
    color->SetChromaProcess(m_lists[4]);
    color->SetChromaComb(m_lists[6]);
    color->SetChromaBandwidth(m_lists[5]);
    color->SetChromaPhase(m_chromaPhase);
    color->SetHueOffsetAngle(m_hueOffset);
    color->SetRGBCoringLevel(m_lists[7]);
    color->SetHueCoringReplaceValue(m_coringReplace);
    color->SetHSLCoringLevel(m_hslCoring);
    color->SetNTSCSetupEnable(m_lists[8] != 0);
}

// Shows an angle with one decimal, enough for the sliders' half degrees. Setting the text makes
// the edit send EN_UPDATE before the call returns; m_setting tells OnCommand that this is not the
// user typing, which would move the slider again. The former value is restored, not FALSE, so
// nested calls keep the mark.
void CTavoAdvancedColorDialog::ShowAngle(UINT editId, double degrees) {
    const std::string text = FormatNumber("%01.1f", degrees);
    const BOOL setting = std::exchange(m_setting, TRUE);
    SetDlgItemTextA(m_hWnd, static_cast<int>(editId), text.c_str());
    m_setting = setting;
}

BOOL CTavoAdvancedColorDialog::OnInitDialog() {
    for (int i = 0; i < kLists; ++i) {
        HWND list = GetDlgItem(static_cast<int>(kAdvancedLists[i].id));
        // The loaded string is a temporary that lives until SendMessageA returns; that is long
        // enough, as a combo box with strings keeps its own copy.
        for (UINT id : kAdvancedLists[i].strings)
            if (id) ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(module::LoadResString(id).c_str()));
        ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(m_lists[i]), 0);
    }
    for (const auto& [slider, edit, angle] : {std::tuple{kChromaPhaseSlider, kChromaPhaseEdit, m_chromaPhase},
                                              std::tuple{kHueSlider, kHueEdit, m_hueOffset}}) {
        // The position is twice the angle, so 45.5 degrees sit at 91 and the range -360 to 360
        // covers -180 to 180 degrees.
        HWND bar = GetDlgItem(static_cast<int>(slider));
        ::SendMessageA(bar, TBM_SETLINESIZE, 0, 1);
        ::SendMessageA(bar, TBM_SETPAGESIZE, 0, 4);
        ::SendMessageA(bar, TBM_SETRANGEMIN, FALSE, -kSliderRange);
        ::SendMessageA(bar, TBM_SETRANGEMAX, TRUE, kSliderRange);
        ::SendMessageA(bar, TBM_SETTICFREQ, kSliderTicks, 0);
        ::SendMessageA(bar, TBM_SETPOS, TRUE, static_cast<LPARAM>(2 * angle));  // half-degree steps
        ShowAngle(edit, angle);
    }
    // The same guard as in ShowAngle, since OnCommand also watches these two edits.
    const BOOL setting = std::exchange(m_setting, TRUE);
    SetDlgItemTextA(m_hWnd, kHslCoringEdit, Format("%i", m_hslCoring).c_str());
    SetDlgItemTextA(m_hWnd, kCoringReplaceEdit, Format("%i", m_coringReplace).c_str());
    m_setting = setting;
    return TRUE;
}

// Moves the slider after the user typed an angle. The value is doubled first and compared in
// slider steps: 200 gives 400, beyond 360, so the edit is rewritten to 180.0 and the slider goes
// to its end. An angle within range leaves the text alone, as rewriting it would disturb the
// typing.
void CTavoAdvancedColorDialog::OnAngleEdited(UINT editId, UINT sliderId) {
    const double v = 2 * CRkValueEdit::ParseDouble(ItemText(m_hWnd, editId));
    HWND bar = GetDlgItem(static_cast<int>(sliderId));
    // The limits are tested while the value is still a double, so a huge number never reaches the
    // cast to int. Within range the cast cuts towards zero: 30.3 degrees give 60.6 and slider
    // position 60.
    if (v < -kSliderRange) {
        ShowAngle(editId, -180.0);
        ::SendMessageA(bar, TBM_SETPOS, TRUE, -kSliderRange);
    } else if (v > kSliderRange) {
        ShowAngle(editId, 180.0);
        ::SendMessageA(bar, TBM_SETPOS, TRUE, kSliderRange);
    } else {
        ::SendMessageA(bar, TBM_SETPOS, TRUE, static_cast<LPARAM>(static_cast<int>(v)));
    }
}

BOOL CTavoAdvancedColorDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // EN_UPDATE comes for every change of an edit's text; with m_setting on, it was the dialog
    // that wrote it.
    if (code == EN_UPDATE && !m_setting) {
        if (id == kHueEdit) OnAngleEdited(kHueEdit, kHueSlider);
        if (id == kChromaPhaseEdit) OnAngleEdited(kChromaPhaseEdit, kChromaPhaseSlider);
        // The coring edits are held to 255 while typing: 256 is replaced at once, under the guard
        // so that the replacement does not come back here.
        if ((id == kHslCoringEdit || id == kCoringReplaceEdit) &&
            std::atol(ItemText(m_hWnd, id).c_str()) > kCoringLimit) {
            const BOOL setting = std::exchange(m_setting, TRUE);
            SetDlgItemTextA(m_hWnd, static_cast<int>(id), "255");
            m_setting = setting;
        }
        return TRUE;
    }
    if (id == IDOK && code == BN_CLICKED) {
        // Everything is read before EndDialog, while the controls still exist. The values only
        // reach the members here; OnAdvanced passes them on with CopyTo after IDOK.
        for (int i = 0; i < kLists; ++i)
            m_lists[i] = static_cast<long>(
                ::SendMessageA(GetDlgItem(static_cast<int>(kAdvancedLists[i].id)), CB_GETCURSEL, 0, 0));
        m_hslCoring = std::atoi(ItemText(m_hWnd, kHslCoringEdit).c_str());
        m_coringReplace = std::atoi(ItemText(m_hWnd, kCoringReplaceEdit).c_str());
        // Taken from the edit, not the slider, which knows half degrees only: a typed 30.3 is
        // stored as 30.3 although the slider stands at 60.
        m_chromaPhase = CRkValueEdit::ParseDouble(ItemText(m_hWnd, kChromaPhaseEdit));
        m_hueOffset = CRkValueEdit::ParseDouble(ItemText(m_hWnd, kHueEdit));
        EndDialog(IDOK);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CTavoAdvancedColorDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The other direction of the link between slider and edit. A non-zero lParam is the handle of
    // the control that scrolled.
    if (message == WM_HSCROLL && lParam) {
        const UINT code = LOWORD(wParam);
        if (code == TB_LINEUP || code == TB_LINEDOWN || code == TB_PAGEUP || code == TB_PAGEDOWN ||
            code == TB_THUMBPOSITION || code == TB_THUMBTRACK) {
            HWND bar = reinterpret_cast<HWND>(lParam);
            // The position is asked from the slider because the message carries it only for the
            // thumb codes. Position 91 shows as 45.5 degrees, and the guard in ShowAngle keeps the
            // edit from moving the slider in return.
            const long position = static_cast<long>(::SendMessageA(bar, TBM_GETPOS, 0, 0));
            const int id = ::GetDlgCtrlID(bar);
            if (id == static_cast<int>(kHueSlider)) ShowAngle(kHueEdit, position * 0.5);
            if (id == static_cast<int>(kChromaPhaseSlider)) ShowAngle(kChromaPhaseEdit, position * 0.5);
        }
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---- Signal I/O page ----

RK_IMPLEMENT_CLASS(CTavoSigIOPropPage, CRkOlePropPage, "CTavoSigIOPropPage")

const CLSID kTavoSignalIoPageClsid = {0x70BFA217, 0xA772, 0x11D3, {0x82, 0x1A, 0x00, 0xC0, 0x4F, 0x6B, 0x8C, 0xEB}};

namespace {
enum : UINT { kSigIoDialog = 99, kSigIoCaption = 99 };
constexpr DWORD kSigIoHelp = 5151;
enum : UINT {
    kSignalListId = 406,
    kSignalAddId = 368,
    kSignalDelId = 369,
    kSignalUpId = 299,
    kSignalDownId = 300,
    kSignalNameLabelId = 322,
    kSignalNameId = 327,
    kLineLabelId = 321,
    kLineId = 310,
    kActionLabelId = 312,
    kActionId = 304,
    kPolarityLabelId = 313,
    kPolarityId = 301,
    kDestLabelId = 323,
    kDestId = 324,
    kPulseListId = 403,
    kPulseAddId = 366,
    kPulseDelId = 367,
    kPulseUpId = 297,
    kPulseDownId = 298,
    kPulseNameLabelId = 314,
    kPulseNameId = 302,
    kDelayLabelId = 315,
    kDelayId = 303,
    kPulseWidthLabelId = 316,
    kPulseWidthId = 305,
    kPulseActionLabelId = 317,
    kPulseActionId = 306,
    kSourceLabelId = 318,
    kSourceId = 307,
    kPulsePolarityLabelId = 319,
    kPulsePolarityId = 308,
    kLineNumberLabelId = 320,
    kLineNumberId = 309,
};
// The fixed entries of the signal action list, by entry: the action's string.
constexpr UINT kActionStrings[] = {197, 198, 194, 196, 195, 201, 202, 199, 200, 190, 191, 204, 203, 205, 286, 287, 288};
// Has to equal the number of entries in kActionStrings. Action list entries from 17 on stand for
// the task's pulses: entry 17 is pulse 0 and entry 19 is pulse 2.
constexpr int kFixedActions = 17;
enum : long {
    kSourceExternalLine = 6,
    kSourceSyncBusLine = 7,
    kSourceIsoInLine = 8,
    kSourceImmediate = 5,
};
constexpr UINT kIsoInSourceString = 263;

const COlePropertyPageFactory s_signalIoFactory(kTavoSignalIoPageClsid, RuntimeClassOf<CTavoSigIOPropPage>(),
                                                "RkTavoControlsLib.TavoSigIOPropPage.1", kSigIoCaption);

// Only these three sources carry a line number; for the others the page leaves the number field
// empty and disabled.
BOOL IsLineSource(long source) {
    return source == kSourceExternalLine || source == kSourceSyncBusLine || source == kSourceIsoInLine;
}

std::string FormatDouble(double value) { return FormatNumber("%f", value); }
}  // namespace

// Asks the page to refresh one line's text. The page has two managers, so the id in lParam tells
// its WindowProc which one is meant. Nothing is sent while the page has no window.
void CTavoArrayManager::UpdateLine(int line) {
    if (m_page && m_page->GetSafeHwnd())
        m_page->SendMessage(kUpdateLine, static_cast<WPARAM>(line), static_cast<LPARAM>(m_id));
}

void CTavoArrayManager::Enable(BOOL enable) {
    CArrayManager::Enable(enable);
    // Done after the base call, so that the button states worked out here are the ones that stand.
    if (enable) UpdateButtons();
}

CTavoSigIOPropPage::CTavoSigIOPropPage() : CTavoPageBase(kSigIoDialog, kSigIoCaption) { SetHelpTopic(kSigIoHelp); }

void CTavoSigIOPropPage::AttachControls(BOOL attach) {
    AttachDialogControls(this, attach,
                         {{&m_line, kLineId},
                          {&m_action, kActionId},
                          {&m_polarity, kPolarityId},
                          {&m_destination, kDestId},
                          {&m_pulseAction, kPulseActionId},
                          {&m_source, kSourceId},
                          {&m_pulsePolarity, kPulsePolarityId},
                          {&m_name, kSignalNameId},
                          {&m_pulseName, kPulseNameId},
                          {&m_delay, kDelayId},
                          {&m_width, kPulseWidthId},
                          {&m_lineNumber, kLineNumberId}});
}

void CTavoSigIOPropPage::SetupPage() {
    CTavoPageBase::SetupPage();
    m_pulses.Init(kPulseListId, kPulseAddId, kPulseDelId, kPulseUpId, kPulseDownId, this);
    m_signals.Init(kSignalListId, kSignalAddId, kSignalDelId, kSignalUpId, kSignalDownId, this);
    ShowFields(FALSE);
    FillActionList();
    // In the polarity and pulse action lists an entry's position equals its data, and later code
    // relies on it by passing model values to SetCurSel and storing GetCurSel. The source list can
    // lose its isolated input entry, so it is read and set through the item data.
    m_polarity.AddItemsWithData({{206, 0}, {207, 1}});
    m_pulsePolarity.AddItemsWithData({{206, 0}, {207, 1}});
    m_pulseAction.AddItemsWithData({{227, 0}, {226, 1}, {228, 2}});
    m_source.AddItemsWithData({{217, 0},
                               {230, 1},
                               {231, 2},
                               {229, 3},
                               {218, 4},
                               {223, kSourceImmediate},
                               {224, kSourceExternalLine},
                               {225, kSourceSyncBusLine},
                               {kIsoInSourceString, kSourceIsoInLine}});
}

// An index of -1 asks for the selected item; the result is null when there is none, and callers
// check it.
CRkTavoSignal* CTavoSigIOPropPage::Signal() { return dynamic_cast<CRkTavoSignal*>(m_signals.GetItem(-1)); }

CRkTavoPulse* CTavoSigIOPropPage::Pulse() { return dynamic_cast<CRkTavoPulse*>(m_pulses.GetItem(-1)); }

long CTavoSigIOPropPage::LineCount(long kind) const {
    switch (kind) {
        case kLineExternal:
            return m_numExternal;
        case kLineSyncBus:
            return m_numSyncBus;
        case kLineIsoIn:
            return m_numIsoIn;
        case kLineIsoOut:
            return m_numIsoOut;
        default:
            return 0;
    }
}

// Turns a line into its position in the line or destination list, or -1 when the interface has no
// such line. With 4 external, 8 SyncBus, 2 isolated input and 2 isolated output lines, SyncBus 3
// is at 4 + 3 = 7. Isolated output 0 is at 14 in the line list but at 12 among the destinations,
// which leave out the isolated inputs. The order of kinds must match LineAt and RebuildLineLists.
int CTavoSigIOPropPage::LineIndex(long kind, long number, BOOL destination) const {
    int base = 0;
    for (long listed : {kLineExternal, kLineSyncBus, kLineIsoIn, kLineIsoOut}) {
        if (destination && listed == kLineIsoIn) continue;
        const long count = LineCount(listed);
        if (listed == kind) return number >= 0 && number < count ? base + static_cast<int>(number) : -1;
        base += static_cast<int>(count);
    }
    // The scaled encoder follows all the real lines, so its position is their total, 16 in that
    // example. It cannot be a destination.
    return !destination && kind == kLineScaledEncoder ? base : -1;
}

// The reverse of LineIndex: it walks the same kinds until the index falls within one. With the
// counts used there, index 14 lies past 4 + 8 + 2 lines and gives isolated output 0. An index
// beyond all lines means the scaled encoder, or External 0 in the destination list.
void CTavoSigIOPropPage::LineAt(int index, BOOL destination, long* kind, long* number) const {
    int base = 0;
    for (long listed : {kLineExternal, kLineSyncBus, kLineIsoIn, kLineIsoOut}) {
        if (destination && listed == kLineIsoIn) continue;
        const long count = LineCount(listed);
        if (index < base + count) {
            *kind = listed;
            *number = index - base;
            return;
        }
        base += static_cast<int>(count);
    }
    *kind = destination ? kLineExternal : kLineScaledEncoder;
    *number = 0;
}

void CTavoSigIOPropPage::RebuildLineLists() {
    m_line.ResetContent();
    m_destination.ResetContent();
    const std::pair<long, const char*> kinds[] = {
        {kLineExternal, "External "}, {kLineSyncBus, "SyncBus "}, {kLineIsoIn, "Iso In "}, {kLineIsoOut, "Iso Out "}};
    // Adds the entries in the order that LineIndex and LineAt count them; a change here has to be
    // made in both.
    for (const auto& [kind, prefix] : kinds) {
        for (long n = 0; n < LineCount(kind); ++n) {
            const std::string text = prefix + std::to_string(n);
            m_line.AddString(text);
            if (kind != kLineIsoIn) m_destination.AddString(text);
        }
    }
    m_line.AddString("Scaled Encoder");
    // The isolated input source is offered only by an interface that has isolated inputs.
    const int isoIn = m_source.FindItemData(kSourceIsoInLine);
    // Both branches test whether the entry is there, so repeated rebuilds neither add it twice nor
    // delete another one.
    if (m_numIsoIn == 0 && isoIn >= 0) {
        m_source.SendMessage(CB_DELETESTRING, static_cast<WPARAM>(isoIn));
    } else if (m_numIsoIn > 0 && isoIn < 0) {
        const int entry = m_source.AddString(LoadResString(kIsoInSourceString));
        m_source.SetItemData(entry, kSourceIsoInLine);
    }
}

void CTavoSigIOPropPage::FillActionList() {
    // ResetContent drops the selection, so it is remembered and put back. When the new list is too
    // short for it, because pulses are gone, nothing is selected until the caller chooses.
    const int selection = m_action.GetCurSel();
    m_action.ResetContent();
    for (UINT id : kActionStrings) m_action.AddString(LoadResString(id));
    CRkTavoTask* task = Task();
    // Pulse names follow the fixed actions directly, which makes entry minus kFixedActions the
    // pulse's index.
    if (m_canPulse && task && task->Pulses()) {
        for (long i = 0; i < task->Pulses()->GetCount(); ++i) m_action.AddString(task->Pulses()->GetAt(i)->GetName());
    }
    if (selection >= 0 && selection < m_action.GetCount()) m_action.SetCurSel(selection);
}

void CTavoSigIOPropPage::UpdateControls() {
    CRkTavoTask* task = Task();
    if (!task || !task->Signals() || !task->Pulses()) return;
    // An empty name counts as new every time, so without an interface the counts and lists are
    // always taken afresh.
    const BOOL newInterface = task->m_interface.empty() || task->m_interface != m_lastInterface;
    if (newInterface) {
        m_lastInterface = task->m_interface;
        const CRkTavoSignals& signals = *task->Signals();
        m_numExternal = static_cast<short>(signals.m_numExternalLines);
        m_numSyncBus = static_cast<short>(signals.m_numSyncBusLines);
        m_numIsoIn = static_cast<short>(signals.m_numIsoInLines);
        m_numIsoOut = static_cast<short>(signals.m_numIsoOutLines);
        m_numLines = static_cast<short>(m_numExternal + m_numSyncBus + m_numIsoIn + m_numIsoOut);
        // Comes before UpdateEnables, which selects lines by positions worked out from the new
        // counts.
        RebuildLineLists();
        m_canPulse = CRkTavoTask::QuerySignalPageCapability(m_lastInterface, 0);
    }
    // The lists stand for the collections of the page's copy of the model, which is made anew each
    // time the page is shown again.
    if (newInterface || m_signals.GetArray() != task->Signals()) m_signals.SetArray(task->Signals());
    if (newInterface || m_pulses.GetArray() != task->Pulses()) m_pulses.SetArray(task->Pulses());
    UpdateEnables();
}

void CTavoSigIOPropPage::OnDetach() {
    // With the pointers dropped, the comparison in UpdateControls finds a difference and hands the
    // managers the next model's collections, even if one of them happens to lie at the old
    // address.
    m_signals.ForgetArray();
    m_pulses.ForgetArray();
}

// Counts active signals on the bus. It runs only while the selected signal is None, so that signal
// does not count against itself.
void CTavoSigIOPropPage::CountSyncBusLinesInUse() {
    m_syncBusInUse = 0;
    const CRkTavoSignals& signals = *Task()->Signals();
    for (long i = 0; i < signals.GetCount(); ++i) {
        const CRkTavoSignal* signal = signals.GetAt(i);
        if (signal->GetLine() == kLineSyncBus && signal->GetAction() != kActionNoSignal) ++m_syncBusInUse;
    }
}

void CTavoSigIOPropPage::UpdateEnables() {
    CRkTavoTask* task = Task();
    CRkTavoSignal* signal = Signal();
    // Refilled first, since pulses may have been added, renamed or moved since the last update and
    // the entry chosen below depends on their order.
    FillActionList();
    BOOL actionEnabled = FALSE;
    if (!signal) {
        m_line.SetCurSel(0);
        m_polarity.SetCurSel(0);
        m_action.SetCurSel(0);
        m_name.SetWindowText("");
    } else {
        int line = LineIndex(signal->GetLine(), signal->GetLineNumber(), FALSE);
        // The interface has no such line, for instance after a change to a smaller board. The
        // signal itself is changed, to an inactive one on External 0.
        if (line < 0) {
            line = 0;
            // The number goes to 0 before the kind changes, so that the old number is never paired
            // with the new kind.
            signal->SetLineNumber(0);
            signal->SetLine(kLineExternal);
            signal->SetAction(kActionNoSignal);
        }
        m_line.SetCurSel(line);
        if (signal->GetAction() == kActionRouteSignal) {
            const int destination = LineIndex(signal->GetDestinationLine(), signal->GetDestinationLineNumber(), TRUE);
            // A route to a line that does not exist cannot be kept: the whole signal goes back to
            // None on External 0, with External 1 as its destination.
            if (destination < 0) {
                m_destination.SetCurSel(0);
                signal->SetLineNumber(0);
                signal->SetLine(kLineExternal);
                signal->SetDestinationLine(kLineExternal);
                signal->SetDestinationLineNumber(1);
                signal->SetAction(kActionNoSignal);
                m_line.SetCurSel(0);
            } else {
                m_destination.SetCurSel(destination);
            }
        } else {
            // Only a routed signal uses its destination. The others are put back to External 1,
            // which differs from External 0, the line that a reset signal gets.
            m_destination.SetCurSel(1);
            signal->SetDestinationLine(kLineExternal);
            signal->SetDestinationLineNumber(1);
        }
        m_polarity.SetCurSel(static_cast<int>(signal->GetPolarity()));
        m_name.SetWindowText(signal->GetName());

        // The action entry: pulse-generating signals show their pulse's entry.
        const long action = signal->GetAction();
        int entry = 0;
        if (action == kActionGeneratePulse) {
            const CRkTavoPulses* pulses = task->Pulses();
            long found = -1;
            // The pulse is found by its address, so pulses with equal names are not confused. When
            // the interface cannot pulse or the pulse was deleted, nothing is found and the signal
            // becomes None.
            for (long i = 0; m_canPulse && i < pulses->GetCount(); ++i)
                if (pulses->GetAt(i) == signal->GetPulse()) found = i;
            if (found < 0) {
                signal->SetAction(kActionNoSignal);
            } else {
                entry = kFixedActions + static_cast<int>(found);
            }
        } else if (action > kActionGeneratePulse) {
            entry = static_cast<int>(action - 1);
        } else {
            entry = static_cast<int>(action);
        }
        m_action.SetCurSel(entry);

        // A "None" signal may become active only on a line that no active signal uses, and only while
        // fewer than four SyncBus lines are in use.
        actionEnabled = TRUE;
        // Only the step from None to an action is restricted. An active signal keeps its list
        // enabled, so that it can be changed or switched off.
        if (entry == 0) {
            // Counted anew each time: a signal that moves off the bus, or is deleted, frees its line too.
            CountSyncBusLinesInUse();
            const CRkTavoSignals& signals = *task->Signals();
            for (long i = 0; i < signals.GetCount(); ++i) {
                const CRkTavoSignal* other = signals.GetAt(i);
                if (other != signal && other->GetAction() != kActionNoSignal && other->GetLine() == signal->GetLine() &&
                    other->GetLineNumber() == signal->GetLineNumber())
                    actionEnabled = FALSE;
            }
            if (signal->GetLine() == kLineSyncBus && m_syncBusInUse >= kMaxSyncBusLinesInUse) actionEnabled = FALSE;
        }
    }
    EnableDialogControls(this, signal != nullptr, {&m_line, &m_name}, {kLineLabelId, kSignalNameLabelId});
    EnableDialogControls(this, actionEnabled, {&m_action}, {kActionLabelId});
    // The action list's selection was set above, so position 0 here means None, for which a
    // polarity has no use.
    EnableDialogControls(this, actionEnabled && m_action.GetCurSel() != 0, {&m_polarity}, {kPolarityLabelId});
    EnableDialogControls(this, signal && signal->GetAction() == kActionRouteSignal, {&m_destination}, {kDestLabelId});
    UpdatePulseControls();
}

void CTavoSigIOPropPage::UpdatePulseControls() {
    CRkTavoPulse* pulse = Pulse();
    if (pulse) {
        m_source.SelectByData(static_cast<DWORD_PTR>(pulse->GetSignalSource()));
        m_pulseAction.SetCurSel(pulse->GetAction());
        m_pulsePolarity.SetCurSel(pulse->GetSignalPolarity());
        m_delay.SetWindowText(FormatDouble(pulse->GetDelay()));
        m_width.SetWindowText(FormatDouble(pulse->GetWidth()));
        m_pulseName.SetWindowText(pulse->GetName());
        // The number is shown only where the source has one; an empty text matches the disabled
        // field.
        m_lineNumber.SetWindowText(IsLineSource(pulse->GetSignalSource()) ? std::to_string(pulse->GetSignalLineNumber())
                                                                          : std::string());
    } else {
        // Values for an empty page only; no pulse is changed by them.
        m_width.SetWindowText(FormatDouble(1.0));
        m_delay.SetWindowText(FormatDouble(1.0));
        m_lineNumber.SetWindowText("0");
        m_pulseAction.SetCurSel(0);
        m_pulsePolarity.SetCurSel(0);
        m_source.SelectByData(kSourceImmediate);
        m_pulseName.SetWindowText("");
    }
    m_pulses.Enable(m_canPulse);
    EnableDialogControls(this, pulse && m_canPulse,
                         {&m_pulseName, &m_delay, &m_width, &m_pulseAction, &m_source, &m_pulsePolarity},
                         {kPulseNameLabelId, kDelayLabelId, kPulseWidthLabelId, kPulseActionLabelId, kSourceLabelId,
                          kPulsePolarityLabelId});
    EnableDialogControls(this, pulse && m_canPulse && IsLineSource(pulse->GetSignalSource()), {&m_lineNumber},
                         {kLineNumberLabelId});
}

// Brings the line number down to the last line of the pulse's source: with 4 external lines,
// number 7 becomes 3. When the interface has no lines of that kind, last is -1 and the number is
// left as it is.
void CTavoSigIOPropPage::CheckPulseLineNumber() {
    CRkTavoPulse* pulse = Pulse();
    if (!pulse) return;
    const long source = pulse->GetSignalSource();
    if (!IsLineSource(source)) return;
    const long kind = source == kSourceExternalLine  ? kLineExternal
                      : source == kSourceSyncBusLine ? kLineSyncBus
                                                     : kLineIsoIn;
    const long last = LineCount(kind) - 1;
    if (pulse->GetSignalLineNumber() > last && last >= 0) {
        pulse->SetSignalLineNumber(last);
        RefreshControls();
    }
}

// Shows one set of fields and hides the other, labels included. OnCommand compares m_pulseFields
// to avoid switching to the set that is already visible.
void CTavoSigIOPropPage::ShowFields(BOOL pulses) {
    m_pulseFields = pulses;
    static constexpr UINT kSignalFields[] = {kSignalNameLabelId, kSignalNameId, kLineLabelId,     kLineId,
                                             kActionLabelId,     kActionId,     kPolarityLabelId, kPolarityId,
                                             kDestLabelId,       kDestId};
    static constexpr UINT kPulseFields[] = {kPulseNameLabelId,  kPulseNameId,  kDelayLabelId,         kDelayId,
                                            kPulseWidthLabelId, kPulseWidthId, kPulseActionLabelId,   kPulseActionId,
                                            kSourceLabelId,     kSourceId,     kPulsePolarityLabelId, kPulsePolarityId,
                                            kLineNumberLabelId, kLineNumberId};
    for (UINT field : kSignalFields) ::ShowWindow(GetDlgItem(static_cast<int>(field)), pulses ? SW_HIDE : SW_SHOW);
    for (UINT field : kPulseFields) ::ShowWindow(GetDlgItem(static_cast<int>(field)), pulses ? SW_SHOW : SW_HIDE);
}

BOOL CTavoSigIOPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // The fields on the right follow the list that the user works in: a click on one of its buttons,
    // or the list taking the focus or a new selection.
    const BOOL signalSide =
        id == kSignalListId || id == kSignalAddId || id == kSignalDelId || id == kSignalUpId || id == kSignalDownId;
    const BOOL pulseSide =
        id == kPulseListId || id == kPulseAddId || id == kPulseDelId || id == kPulseUpId || id == kPulseDownId;
    const BOOL fromList = id == kSignalListId || id == kPulseListId;
    if ((signalSide || pulseSide) && (fromList ? code == LBN_SETFOCUS || code == LBN_SELCHANGE : code == BN_CLICKED) &&
        m_pulseFields != pulseSide)
        ShowFields(pulseSide);
    // Adding, deleting and moving items changes the collections without any edit field being
    // touched, so the page is marked as modified here.
    if (code == BN_CLICKED && (signalSide || pulseSide) && !fromList) SetModified(TRUE);
    // The managers see the message first. Signal() and Pulse() are read after them and so already
    // reflect an item that this click added or removed.
    m_pulses.OnCommand(WM_COMMAND, wParam, lParam);
    m_signals.OnCommand(WM_COMMAND, wParam, lParam);
    // While the page fills its own controls, their notifications stop here; otherwise the shown
    // texts would be written back to the model.
    if (IsUpdating()) return CTavoPageBase::OnCommand(wParam, lParam);
    CRkTavoSignal* signal = Signal();
    CRkTavoPulse* pulse = Pulse();
    // LBN_SELCHANGE has the same value as CBN_SELCHANGE, so selections in the two list boxes get
    // here too; no case has their ids.
    if (code == CBN_SELCHANGE) {
        switch (id) {
            case kLineId:
                if (signal) {
                    long kind = 0, number = 0;
                    LineAt(m_line.GetCurSel(), FALSE, &kind, &number);
                    // In the order used by UpdateEnables: number 0, then the kind, then the real
                    // number, so that the old number never stands beside the new kind.
                    signal->SetLineNumber(0);
                    signal->SetLine(kind);
                    signal->SetLineNumber(number);
                    RefreshControls();
                }
                break;
            case kActionId:
                if (signal) {
                    const int entry = m_action.GetCurSel();
                    if (entry >= kFixedActions) {
                        // The pulse is set before the action, so the signal never asks for a pulse
                        // that it has not been given yet.
                        signal->SetPulse(Task()->Pulses()->GetAt(entry - kFixedActions));
                        signal->SetAction(kActionGeneratePulse);
                    } else {
                        // Undoes the shift made in UpdateEnables: positions from
                        // kActionGeneratePulse on stand for the value one higher.
                        signal->SetAction(entry >= kActionGeneratePulse ? entry + 1 : entry);
                    }
                    RefreshControls();
                }
                break;
            case kPolarityId:
                if (signal) signal->SetPolarity(m_polarity.GetCurSel());
                break;
            case kDestId:
                if (signal) {
                    long kind = 0, number = 0;
                    LineAt(m_destination.GetCurSel(), TRUE, &kind, &number);
                    signal->SetDestinationLine(kind);
                    signal->SetDestinationLineNumber(number);
                    RefreshControls();
                }
                break;
            case kPulseActionId:
                if (pulse) pulse->SetAction(m_pulseAction.GetCurSel());
                break;
            case kSourceId:
                if (pulse) {
                    pulse->SetSignalSource(static_cast<long>(m_source.GetSelectedData()));
                    // The new source may have fewer lines than the old one, so the number is
                    // checked again.
                    CheckPulseLineNumber();
                    RefreshControls();
                }
                break;
            case kPulsePolarityId:
                if (pulse) pulse->SetSignalPolarity(m_pulsePolarity.GetCurSel());
                break;
            default:
                break;
        }
    } else if (code == EN_UPDATE) {
        switch (id) {
            case kSignalNameId:
                if (signal) {
                    signal->SetName(m_name.GetWindowText());
                    // The list shows the name read back from the signal, not the typed text, so it
                    // agrees with what the model holds.
                    m_signals.SetItemText(m_signals.GetCurSel(), signal->GetName());
                }
                break;
            case kPulseNameId:
                if (pulse) {
                    pulse->SetName(m_pulseName.GetWindowText());
                    m_pulses.SetItemText(m_pulses.GetCurSel(), pulse->GetName());
                    // The action list offers pulses by name and has to follow a rename.
                    FillActionList();
                }
                break;
            case kDelayId:
                // Stored at every change of the text. No refresh follows, because
                // UpdatePulseControls would reformat the field to its full decimals under the
                // user's cursor.
                if (pulse) pulse->SetDelay(CRkValueEdit::ParseDouble(m_delay.GetWindowText()));
                break;
            case kPulseWidthId:
                if (pulse) pulse->SetWidth(CRkValueEdit::ParseDouble(m_width.GetWindowText()));
                break;
            case kLineNumberId:
                if (pulse && IsLineSource(pulse->GetSignalSource())) {
                    pulse->SetSignalLineNumber(std::atoi(m_lineNumber.GetWindowText().c_str()));
                    // Refreshes only when the number was too high; a valid one leaves the user's
                    // text alone.
                    CheckPulseLineNumber();
                }
                break;
            default:
                break;
        }
    }
    return CTavoPageBase::OnCommand(wParam, lParam);
}

LRESULT CTavoSigIOPropPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A new selection in either list changes which item the fields stand for, so all of them are
    // filled again.
    if (message == CArrayManager::kSelectionChanged) {
        RefreshControls();
        return 0;
    }
    if (message == CArrayManager::kUpdateLine) {
        // lParam is the id that UpdateLine sent; an id other than the signal manager's means the
        // pulses.
        CTavoArrayManager& manager = lParam == kSignalManager ? m_signals : m_pulses;
        const int line = static_cast<int>(wParam);
        if (CRkObject* item = manager.GetItem(line)) {
            if (auto* named = dynamic_cast<CRkControlObject*>(item)) manager.SetItemText(line, named->GetName());
        }
        return 0;
    }
    return CTavoPageBase::WindowProc(message, wParam, lParam);
}
