/*
 * Swaps the decimal point in number text for the thread's separator and back, returning at once
 * when the separator is itself a point.
 */
#include "framework/automation/decimal_separator.h"

#include "platform/automation/thread_slot.h"
#include "platform/windows_headers.h"

namespace {
const ThreadSlot<CDecimalSeparator> g_separator;
}

CDecimalSeparator::CDecimalSeparator() {
    char buffer[6] = {};
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer) > 0) {
        m_separator = buffer;
        m_differs = m_separator != ".";
    } else {
        m_separator = ".";
        m_differs = false;
    }
}

void CDecimalSeparator::LocalizeDecimal(std::string& text) const {
    if (!m_differs) return;
    // Only the first point changes: with "," as separator, "3.14" becomes "3,14".
    const size_t point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, m_separator);
}

void CDecimalSeparator::DelocalizeDecimal(std::string& text) const {
    if (!m_differs) return;
    const size_t at = text.find(m_separator);
    // The separator may be longer than one character, so its whole length is replaced.
    if (at != std::string::npos) text.replace(at, m_separator.size(), ".");
}

const CDecimalSeparator& CDecimalSeparator::ForThread() { return g_separator.Get(); }

void CDecimalSeparator::OverrideForThread(const std::string& separator) {
    CDecimalSeparator& mine = g_separator.Get();
    mine.m_separator = separator;
    // Both fields must change together, since the conversions test only m_differs.
    mine.m_differs = separator != ".";
}
