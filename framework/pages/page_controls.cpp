#include "framework/pages/page_controls.h"

#include <charconv>
#include <cstdlib>

#include "framework/automation/decimal_separator.h"
#include "framework/automation/variant.h"
#include "platform/automation/module_state.h"
#include "rksrc/rkuicore/dc_drawable.h"

const char* const kFloatValueFormat = "% #1.4g";
const char* const kIntegerValueFormat = "%d";

namespace {
constexpr OLE_COLOR kFaceColor = 0x8000000F, kShadowColor = 0x80000010, kButtonTextColor = 0x80000012,
                    kHighlightColor = 0x80000014, kBlack = 0;

void Line(CDrawable* d, int x0, int y0, int x1, int y1) {
    d->MoveTo(x0, y0);
    d->LineTo(x1, y1);
}

BOOL IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
int HexValue(char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10); }
}  // namespace

// ---- CRkValueEdit ----

CRkValueEdit::CRkValueEdit()
    : m_textColor(GetSysColor(COLOR_WINDOWTEXT)), m_backColor(GetSysColor(COLOR_WINDOW)), m_brushColor(m_backColor) {
    m_brush = CreateSolidBrush(m_backColor);
}

CRkValueEdit::~CRkValueEdit() {
    if (m_brush) DeleteObject(m_brush);
}

void CRkValueEdit::SetValue(const CVariantHolder& value, const char* format, int selection) {
    m_setting = TRUE;
    m_lastSelection = selection;
    std::string text;
    FormatVariant(value.Get(), &text, format);
    SetWindowText(text);
    SetSel(selection, 0);
    m_setting = FALSE;
}

void CRkValueEdit::ShowLong(long value) {
    CVariantHolder holder;
    holder.SetLong(value);
    SetValue(holder, 0);
}

void CRkValueEdit::Clear() {
    SetWindowText("");
    SetSel(0, 0);
}

void CRkValueEdit::GetText(std::string* out, int selection) {
    *out = GetWindowText();
    SetSel(selection, 0);
}

namespace {
// A number in the C form ('.' as the decimal point) after leading blanks, whatever the process's C
// locale; with `whole`, nothing but blanks may follow it.
bool ParsePlainNumber(const std::string& text, BOOL whole, double* value) {
    const char* at = text.c_str();
    const char* end = at + text.size();
    while (at < end && std::isspace(static_cast<unsigned char>(*at))) ++at;
    if (at < end && *at == '+') ++at;
    const auto [rest, error] = std::from_chars(at, end, *value, std::chars_format::general);
    if (error != std::errc()) return false;
    if (!whole) return true;
    for (const char* p = rest; p < end; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p))) return false;
    return true;
}
}  // namespace

double CRkValueEdit::ParseDouble(const std::string& text) {
    // The form in which the pages show numbers: the user's decimal separator is the point. A '.' counts
    // as the point as well, as programs write numbers.
    std::string plain = text;
    CDecimalSeparator::ForThread().DelocalizeDecimal(plain);
    double value = 0;
    if (ParsePlainNumber(plain, TRUE, &value)) return value;
    // Otherwise as the automation layer reads the user's numbers (digit grouping, say), else the
    // leading number.
    CVariantHolder holder(text);
    if (SUCCEEDED(holder.ChangeType(VT_R8))) return holder.Get()->dblVal;
    return ParsePlainNumber(plain, FALSE, &value) ? value : 0.0;
}

long CRkValueEdit::ParseLong(const std::string& text) {
    CVariantHolder holder(text);
    if (SUCCEEDED(holder.ChangeType(VT_I4))) return holder.Get()->lVal;
    return std::atol(text.c_str());
}

double CRkValueEdit::GetDouble(int selection) {
    std::string text;
    GetText(&text, selection);
    return ParseDouble(text);
}

long CRkValueEdit::GetLong(int selection) {
    std::string text;
    GetText(&text, selection);
    return ParseLong(text);
}

std::vector<BYTE> CRkValueEdit::ParseBytes(const std::string& text) {
    // Escapes as in C, except that digits are decimal: \065 is 65, and a digit that would take the
    // value past 255 starts the ordinary text that follows.
    std::vector<BYTE> bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            bytes.push_back(static_cast<BYTE>(c));
            continue;
        }
        if (++i >= text.size()) break;  // a backslash at the end is dropped
        const char e = text[i];
        switch (e) {
            case 'a':
                bytes.push_back(7);
                continue;
            case 'b':
                bytes.push_back(8);
                continue;
            case 'f':
                bytes.push_back(12);
                continue;
            case 'n':
                bytes.push_back(10);
                continue;
            case 'r':
                bytes.push_back(13);
                continue;
            case 't':
                bytes.push_back(9);
                continue;
            case 'v':
                bytes.push_back(11);
                continue;
            case '\\':
                bytes.push_back(92);
                continue;
            default:
                break;
        }
        if (e == 'x') {
            int value = 0;
            for (int n = 0; n < 2 && i + 1 < text.size() && IsHexDigit(text[i + 1]); ++n)
                value = value * 16 + HexValue(text[++i]);
            bytes.push_back(static_cast<BYTE>(value));
        } else if (std::isdigit(static_cast<unsigned char>(e))) {
            int value = e - '0';
            for (int n = 1; n < 3 && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
                 ++n) {
                const int next = value * 10 + (text[i + 1] - '0');
                if (next > 255) break;
                value = next;
                ++i;
            }
            bytes.push_back(static_cast<BYTE>(value));
        } else {
            bytes.push_back(static_cast<BYTE>(e));  // the backslash goes, the character stays
        }
    }
    return bytes;
}

const BYTE* CRkValueEdit::GetBytes(int selection) {
    std::string text;
    GetText(&text, selection);
    m_bytes = ParseBytes(text);
    return m_bytes.data();
}

HBRUSH CRkValueEdit::BrushFor(COLORREF color) {
    if (!m_brush || color != m_brushColor) {
        if (m_brush) DeleteObject(m_brush);
        m_brush = CreateSolidBrush(color);
        m_brushColor = color;
    }
    return m_brush;
}

BOOL CRkValueEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (message != WM_CTLCOLOREDIT && message != WM_CTLCOLORSTATIC) return FALSE;
    const COLORREF back = IsWindowEnabled() ? m_backColor : GetSysColor(COLOR_BTNFACE);
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, m_textColor);
    SetBkColor(dc, back);
    *result = reinterpret_cast<LRESULT>(BrushFor(back));
    return TRUE;
}

// ---- CRkValueLabel ----

CRkValueLabel::CRkValueLabel() : m_textColor(GetSysColor(COLOR_WINDOWTEXT)) {}

CRkValueLabel::~CRkValueLabel() {
    if (m_brush) DeleteObject(m_brush);
}

void CRkValueLabel::SetValue(const CVariantHolder& value) { SetWindowText(FormatVariant(value.Get())); }

BOOL CRkValueLabel::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (message != WM_CTLCOLORSTATIC) return FALSE;
    const COLORREF back = GetSysColor(COLOR_BTNFACE);
    if (!m_brush || back != m_brushColor) {
        if (m_brush) DeleteObject(m_brush);
        m_brush = CreateSolidBrush(back);
        m_brushColor = back;
    }
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, m_textColor);
    SetBkColor(dc, back);
    *result = reinterpret_cast<LRESULT>(m_brush);
    return TRUE;
}

// ---- CRkComboBox ----

BOOL CRkComboBox::LoadItems(UINT firstStringId, int count, BOOL reset) {
    if (reset) ResetContent();
    for (int i = 0; i < count; ++i) {
        char text[256];
        if (!LoadStringA(module::Instance(), firstStringId + static_cast<UINT>(i), text, sizeof text)) return FALSE;
        if (AddString(text) == CB_ERR) return FALSE;
    }
    return TRUE;
}

BOOL CRkComboBox::GetSelectedText(std::string* out) { return GetLBText(GetCurSel(), out); }

void CRkComboBox::AddItemsWithData(std::initializer_list<Item> items) {
    for (const Item& item : items) {
        if (item.stringId < 1) break;
        const int index = AddString(module::LoadResString(item.stringId));
        if (index >= 0) SetItemData(index, item.data);
    }
}

void CRkComboBox::AddItems(std::initializer_list<UINT> stringIds) {
    for (UINT id : stringIds) {
        if (id < 1) break;
        AddString(module::LoadResString(id));
    }
}

int CRkComboBox::FindItemData(DWORD_PTR data) {
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (GetItemData(i) == data) return i;
    return -1;
}

DWORD_PTR CRkComboBox::GetSelectedData() { return GetItemData(GetCurSel()); }

void CRkComboBox::SelectByData(DWORD_PTR data) { SetCurSel(FindItemData(data)); }

int CRkComboBox::GetTextOfData(DWORD_PTR data, std::string* out) {
    const int index = FindItemData(data);
    if (index >= 0) GetLBText(index, out);
    return index;
}

// ---- CRkTreeCtrl ----

HTREEITEM CRkTreeCtrl::InsertItem(const CVariantHolder& value, LPARAM data, HTREEITEM parent, HTREEITEM after) {
    std::string text = value.GetText();
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
    insert.item.pszText = text.data();
    insert.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

BOOL CRkTreeCtrl::GetSelectionGroupItem(TVITEMA* item, UINT mask) {
    HTREEITEM selected = GetSelectedItem();
    if (!selected) return FALSE;
    HTREEITEM parent = GetNextItem(selected, TVGN_PARENT);
    item->hItem = parent ? parent : selected;
    item->mask = mask;
    GetItem(item);
    return TRUE;
}

// ---- Bevel ----

void GetBevelSwatchRect(RECT* out, BOOL pressed, RECT rect) {
    InflateRect(&rect, -3, -3);
    rect.right -= 1;
    rect.bottom -= 1;
    if (pressed) OffsetRect(&rect, 1, 1);
    *out = rect;
}

void DrawBevel(BOOL pressed, BOOL outerFrame, CDrawable* d, RECT r) {
    if (outerFrame) {
        d->SetPenColor(kBlack, kBlack);
        d->FrameRect(r);
        InflateRect(&r, -1, -1);
    }
    if (!pressed) {
        r.right -= 1;
        r.bottom -= 1;
    }
    RECT inner = r;
    InflateRect(&inner, -1, -1);
    d->SetPenColor(kFaceColor, kFaceColor);
    d->FrameRect(inner);
    if (!outerFrame) {
        RECT second = r;
        InflateRect(&second, -2, -2);
        d->FrameRect(second);
    }
    if (!pressed) {
        d->SetPenColor(kBlack, kBlack);
        Line(d, r.left, r.bottom, r.right, r.bottom);
        Line(d, r.right, r.bottom, r.right, r.top);
        const int right = r.right - 1, bottom = r.bottom - 1;
        d->SetPenColor(kShadowColor, kShadowColor);
        Line(d, right, r.top, right, bottom);
        Line(d, right, bottom, r.left + 1, bottom);
        d->SetPenColor(kHighlightColor, kHighlightColor);
        Line(d, r.left, bottom, r.left, r.top);
        Line(d, r.left, r.top, right, r.top);
    } else {
        RECT moved = inner;
        moved.left += 1;
        moved.top += 1;
        d->SetPenColor(kFaceColor, kFaceColor);
        d->FrameRect(moved);
        d->SetPenColor(kShadowColor, kShadowColor);
        d->FrameRect(r);
    }
}

// ---- CRkArrowButton ----

CRkArrowButton::CRkArrowButton(BOOL up) : m_up(up) {
    static constexpr POINT kUp[] = {{0, -6}, {4, -10}, {8, -6}, {5, -6}, {5, 0},  {3, 0}, {3, -6}, {0, -6},
                                    {2, -7}, {6, -7},  {5, -8}, {3, -8}, {4, -9}, {4, 0}, {4, -6}};
    const int sign = up ? 1 : -1;
    m_glyph.AddPoint(kUp[0].x, sign * kUp[0].y);
    for (size_t i = 1; i < std::size(kUp); ++i)
        m_glyph.AddRelativePoint(kUp[i].x - kUp[i - 1].x, sign * (kUp[i].y - kUp[i - 1].y));
}

CDCDrawable* BeginButtonFace(const DRAWITEMSTRUCT* item, RECT* swatch) {
    const RECT area = item->rcItem;
    CDCDrawable* d = CDrawableThreadState::Get().GetForDC(item->hDC, nullptr, &area, nullptr);
    if (!d) return nullptr;
    d->BeginOffscreen(area);
    d->SetPenColor(kFaceColor, kFaceColor);
    d->FillRect(area);
    const BOOL pressed = (item->itemState & ODS_SELECTED) != 0;
    DrawBevel(pressed, (item->itemState & ODS_FOCUS) != 0, d, area);
    GetBevelSwatchRect(swatch, pressed, area);
    return d;
}

void CRkArrowButton::DrawItem(const DRAWITEMSTRUCT* item) {
    constexpr int kBoxWidth = 8, kBoxHeight = 11;
    RECT swatch;
    CDCDrawable* d = BeginButtonFace(item, &swatch);
    if (!d) return;
    RECT box{0, 0, kBoxWidth, kBoxHeight};
    CenterRect(&box, swatch.left, swatch.top, swatch.right, swatch.bottom);
    const POINT origin{box.left, m_up ? box.bottom : box.top};
    auto drawGlyph = [&](int dx, int dy, OLE_COLOR color) {
        CPath moved;
        const POINT* points = m_glyph.Points();
        for (long i = 0; i < m_glyph.Count(); ++i)
            moved.AddPoint(points[i].x + origin.x + dx, points[i].y + origin.y + dy);
        d->SetPenColor(color, color);
        moved.Draw(d);
    };
    if (item->itemState & ODS_DISABLED) {
        drawGlyph(1, 1, kHighlightColor);
        drawGlyph(0, 0, kShadowColor);
    } else {
        drawGlyph(0, 0, kButtonTextColor);
    }
    d->EndOffscreen();
    d->Release();
}
