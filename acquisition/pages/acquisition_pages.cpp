#include "acquisition/pages/acquisition_pages.h"

#include <cstdio>
#include <ctime>

#include "acquisition/board_registry.h"
#include "acquisition/task.h"
#include "framework/automation/variant.h"
#include "platform/automation/module_state.h"

RK_IMPLEMENT_CLASS(CTavoPropPage, CRkOlePropPage, "CTavoPropPage")
RK_IMPLEMENT_CLASS(CTavoSizePropPage, CRkOlePropPage, "CTavoSizePropPage")
RK_IMPLEMENT_CLASS(CTavoAcqPropPage, CRkOlePropPage, "CTavoAcqPropPage")
RK_IMPLEMENT_CLASS(CTavoDevicePropPage, CRkOlePropPage, "CTavoDevicePropPage")

const CLSID kTavoGeneralPageClsid = {0x8655EE94, 0xD864, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kTavoSizePageClsid = {0xAD7CB3F0, 0x4A20, 0x11D1, {0xB6, 0x06, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kTavoAcquisitionPageClsid = {0x549E2950, 0x7721, 0x11D1, {0xB6, 0x2F, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kTavoDevicePageClsid = {0x8D9F2887, 0x42D9, 0x44AB, {0xBB, 0xB8, 0xA6, 0xB1, 0xB6, 0xC8, 0x5F, 0x6C}};

namespace {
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
constexpr UINT kRowNameIds[] = {333, 341, 343, 346, 349, 351, 353};
constexpr UINT kRowValueIds[] = {340, 342, 344, 345, 348, 350, 352};
constexpr DWORD kGeneralHelp = 5108, kSizeHelp = 5104, kAcqHelp = 5103, kDeviceHelp = 5119;
constexpr size_t kInterfaceNameLimit = 256;

const COlePropertyPageFactory s_generalFactory(kTavoGeneralPageClsid, RuntimeClassOf<CTavoPropPage>(),
                                               "RkTavoControlsLib.TavoPropPage.1", kGeneralCaption);
const COlePropertyPageFactory s_sizeFactory(kTavoSizePageClsid, RuntimeClassOf<CTavoSizePropPage>(),
                                            "RkTavoControlsLib.TavoSizePropPage.1", kSizeCaption);
const COlePropertyPageFactory s_acqFactory(kTavoAcquisitionPageClsid, RuntimeClassOf<CTavoAcqPropPage>(),
                                           "RkTavoControlsLib.TavoAcqPropPage.1", kAcqCaption);
const COlePropertyPageFactory s_deviceFactory(kTavoDevicePageClsid, RuntimeClassOf<CTavoDevicePropPage>(),
                                              "RkTavoControlsLib.TavoDevicePropPage.1", kDeviceCaption);

std::string Format(const char* format, long value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
}  // namespace

// ---- Shared ----

CRkTavoTask* CTavoPageBase::Task() const { return dynamic_cast<CRkTavoTask*>(GetControlObject()); }

void CTavoPageBase::ShowLong(CRkValueEdit& edit, long value) {
    CVariantHolder holder;
    holder.SetLong(value);
    edit.SetValue(holder, 0);
}

// ---- General page ----

CTavoPropPage::CTavoPropPage() : CTavoPageBase(kGeneralDialog, kGeneralCaption) { SetHelpTopic(kGeneralHelp); }

void CTavoPropPage::AttachControls(BOOL attach) {
    AttachDialogControls(this, attach, {{&m_interface, kInterfaceId}, {&m_channel, kChannelId}});
}

void CTavoPropPage::SetupPage() {
    CTavoPageBase::SetupPage();
    std::vector<std::string> names;
    ListInterfaceNames(names);
    for (size_t i = 0; i < names.size(); ++i) m_interface.SetItemData(m_interface.AddString(names[i]), i);
}

void CTavoPropPage::LoadFromObject() {
    CRkTavoTask* task = Task();
    if (!task) return;
    m_interface.SetWindowText(task->m_interface);
    ShowLong(m_channel, task->m_channel);
}

void CTavoPropPage::SaveToObject() {
    CRkTavoTask* task = Task();
    if (!task) return;
    std::string name = m_interface.GetWindowText();
    if (name.size() > kInterfaceNameLimit) name.resize(kInterfaceNameLimit);
    task->SetInterface(name);
    if (m_defaultsRequested) task->LoadInterfaceDefaultsMethod();
    task->SetLongInRange(&task->m_channel, ReadLong(m_channel), 0, LONG_MAX, 0);
    m_defaultsRequested = FALSE;
}

BOOL CTavoPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) != kDefaultsId || HIWORD(wParam) != BN_CLICKED) return CTavoPageBase::OnCommand(wParam, lParam);
    m_defaultsRequested = TRUE;
    // The channel that the interface itself starts on.
    TavoInterfaceId interfaceId = 0;
    if (imgInterfaceOpen(m_interface.GetWindowText().c_str(), &interfaceId) == 0) {
        TavoSessionId session = 0;
        if (imgSessionOpen(interfaceId, &session) == 0) {
            uint32_t channel = 0;
            if (imgGetAttribute(session, kTavoAttrChannel, &channel) == 0) {
                const BOOL updating = SetUpdating(TRUE);
                ShowLong(m_channel, static_cast<long>(channel));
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
    for (CRkComboBox* list : {&m_hScale, &m_vScale}) list->AddItemsWithData({{115, 1}, {116, 2}, {117, 4}, {118, 8}});
}

void CTavoSizePropPage::LoadFromObject() {
    CRkTavoTask* task = Task();
    if (!task) return;
    ShowLong(m_top, task->m_roiTop);
    ShowLong(m_left, task->m_roiLeft);
    ShowLong(m_height, task->m_roiHeight);
    ShowLong(m_width, task->m_roiWidth);
    m_hScale.SelectByData(task->m_hScaleMode);
    m_vScale.SelectByData(task->m_vScaleMode);
    m_frameMode.SetCheck(task->m_frameFieldMode ? BST_CHECKED : BST_UNCHECKED);
    m_fieldMode.SetCheck(task->m_frameFieldMode ? BST_UNCHECKED : BST_CHECKED);
}

void CTavoSizePropPage::SaveToObject() {
    CRkTavoTask* task = Task();
    if (!task) return;
    task->SetLongInRange(&task->m_roiTop, ReadLong(m_top), 0, LONG_MAX, kStrValueMustBeNonNegative);
    task->SetLongInRange(&task->m_roiLeft, ReadLong(m_left), 0, LONG_MAX, kStrValueMustBeNonNegative);
    task->SetLongInRange(&task->m_roiHeight, ReadLong(m_height), 0, LONG_MAX, kStrValueMustBeNonNegative);
    task->SetLongInRange(&task->m_roiWidth, ReadLong(m_width), 0, LONG_MAX, kStrValueMustBeNonNegative);
    task->SetUShortInRange(&task->m_hScaleMode, static_cast<long>(m_hScale.GetSelectedData()), 1, 8);
    task->SetUShortInRange(&task->m_vScaleMode, static_cast<long>(m_vScale.GetSelectedData()), 1, 8);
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

void CTavoAcqPropPage::SplitTimeout(long milliseconds, long* value, long* unit) {
    *value = milliseconds;
    *unit = 0;
    if (*value >= 1000 && *value % 1000 == 0) *value /= 1000, *unit = 1;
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
    ShowLong(m_imageCount, task->Images() ? task->Images()->GetCount() : 0);
    long value, unit;
    SplitTimeout(task->m_frameTimeout, &value, &unit);
    ShowLong(m_timeout, value);
    m_unit.SelectByData(static_cast<DWORD_PTR>(unit));
    m_type.SelectByData(static_cast<DWORD_PTR>(task->m_acquisitionType));
    m_eventEnabled.SetCheck(task->m_acquiredImageEnabled ? BST_CHECKED : BST_UNCHECKED);
    ShowLong(m_interval, task->m_imagesPerEvent);
    RefreshControls();
}

void CTavoAcqPropPage::SaveToObject() {
    CRkTavoTask* task = Task();
    if (!task) return;
    // The images are made anew only for another count, so that each keeps its own settings.
    const long count = ReadLong(m_imageCount);
    if (count > 0 && task->Images() && count != task->Images()->GetCount()) {
        task->Images()->RemoveAll();
        task->AddBufferHolders(count);  // the list holds them
    }
    long timeout = ReadLong(m_timeout);
    const long unit = static_cast<long>(m_unit.GetSelectedData());
    if (unit >= 1) timeout *= 1000;
    if (unit == 2) timeout *= 60;
    task->SetLongInRange(&task->m_frameTimeout, timeout, 1, LONG_MAX, kStrValueMustBePositive);
    task->SetAcquisitionType(static_cast<long>(m_type.GetSelectedData()));
    long enabled = task->m_acquiredImageEnabled;
    if (task->SetLongProp(&enabled, m_eventEnabled.GetCheck() == BST_CHECKED)) task->m_acquiredImageEnabled = enabled;
    task->SetLongInRange(&task->m_imagesPerEvent, ReadLong(m_interval), 1, LONG_MAX, kStrValueMustBePositive);
}

void CTavoAcqPropPage::UpdateControls() {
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
    for (int i = 0; i < kRows; ++i)
        AttachDialogControls(this, attach, {{&m_names[i], kRowNameIds[i]}, {&m_values[i], kRowValueIds[i]}});
}

std::string CTavoDevicePropPage::FormatMemory(uint32_t bytes) {
    constexpr uint32_t kMega = 1048576, kKilo = 1024;
    if (bytes >= kMega) return Format("%d MBytes", static_cast<long>(bytes / kMega));
    if (bytes >= kKilo) return Format("%d KBytes", static_cast<long>(bytes / kKilo));
    return Format("%d", static_cast<long>(bytes));
}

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
    if (info.name.empty()) {
        char text[512];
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
    if (info.clockFrequency)
        AddRow("Clock Frequency :", Format("%d MHz", static_cast<long>(info.clockFrequency / kHertzPerMegahertz)));
    if (info.onboardMemory) AddRow("Onboard Memory :", FormatMemory(info.onboardMemorySize));
    if (!info.connector.empty()) AddRow("Interface :", info.connector);
    if (info.calibrationTime) {
        const time_t when = static_cast<time_t>(info.calibrationTime);
        char date[64] = {};
        if (const tm* local = localtime(&when)) strftime(date, sizeof date, "%b %d, %Y", local);
        AddRow("Calibration Date :", date);
    }
    for (int i = m_rows; i < kRows; ++i) m_names[i].ShowWindow(SW_HIDE), m_values[i].ShowWindow(SW_HIDE);
    m_rows = 0;
}
