// The user's decimal separator, read once for each thread, for numbers shown as text.
#pragma once

#include <string>

class CDecimalSeparator {
  public:
    CDecimalSeparator();
    const std::string& Separator() const { return m_separator; }
    bool Differs() const { return m_differs; }
    // Replaces the first '.' by the separator when the separator is not '.'.
    void LocalizeDecimal(std::string& text) const;
    // The other way: replaces the first separator by '.' when the separator is not '.'.
    void DelocalizeDecimal(std::string& text) const;
    static const CDecimalSeparator& ForThread();
    // For tests: the separator of this thread from now on.
    static void OverrideForThread(const std::string& separator);

  private:
    std::string m_separator;
    bool m_differs;
};
