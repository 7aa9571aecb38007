// The structuring element, the convolution kernel and the threshold-data table: parameter objects
// whose faces keep their data themselves, in the layout the vision library takes.
#pragma once

#include <vector>

#include "framework/automation/face.h"
#include "hvvision/types.h"

// ---- Structuring element ----

class COleRkTavoStructuringElement : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoStructuringElement)
  public:
    // Starts as a 3 x 3 matrix of ones, so the block from Element() has a valid matrix from the
    // start.
    COleRkTavoStructuringElement();
    // The library's block: width, height, processing mode and the element matrix.
    const TavoStructuringElement& Element() const { return m_element; }
    short GetProcessingMode() { return static_cast<short>(m_element.processingMode); }
    void SetProcessingMode(short mode);
    long GetWidth() { return m_element.width; }
    void SetWidth(long width);
    long GetHeight() { return m_element.height; }
    void SetHeight(long height);
    void SetSize(long width, long height);
    long GetElement(long row, long column);
    void SetElement(long row, long column, long value);

  private:
    // Owns the memory that m_element.elements points to. Anything that reallocates it must set
    // that pointer again, as SetSize does.
    std::vector<int32_t> m_values;
    TavoStructuringElement m_element;
};

// ---- Kernel ----

class COleRkTavoKernel : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoKernel)
  public:
    COleRkTavoKernel();
    // Row by row, GetWidth() * GetHeight() floats. The pointer holds until SetSize, SetWidth,
    // SetHeight or LoadKernel replaces the buffer.
    const float* Elements() const { return m_values.data(); }
    float GetDivider() { return m_divider; }
    // Takes any value, zero included, and lasts until an element changes, the size is set or a
    // kernel is loaded. Set it after the elements.
    void SetDivider(float divider) { m_divider = divider; }
    long GetWidth() { return m_width; }
    void SetWidth(long width);
    long GetHeight() { return m_height; }
    void SetHeight(long height);
    void SetSize(long width, long height);
    long LoadKernel(short family, long size, long number);
    float GetElement(long row, long column);
    void SetElement(long row, long column, float value);

  private:
    void RecomputeDivider();
    std::vector<float> m_values;
    // Their product equals m_values.size(); the offset calculation relies on it.
    int32_t m_width = 0, m_height = 0;
    float m_divider = 0;
};

// ---- Threshold data ----

class COleRkTavoThresholdData : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoThresholdData)
  public:
    const std::vector<TavoThresholdData>& Entries() const { return m_entries; }
    // Writes through this pointer bypass the index check, and SetCount makes it invalid.
    TavoThresholdData* MutableEntries() { return m_entries.data(); }
    long GetCount() { return static_cast<long>(m_entries.size()); }
    void SetCount(long count);
    float GetMaxValue(long index) { return Entry(index).maximum; }
    void SetMaxValue(long index, float value) { Entry(index).maximum = value; }
    float GetMinValue(long index) { return Entry(index).minimum; }
    void SetMinValue(long index, float value) { Entry(index).minimum = value; }
    float GetNewValue(long index) { return Entry(index).newValue; }
    void SetNewValue(long index, float value) { Entry(index).newValue = value; }
    BOOL GetDoReplacement(long index) { return Entry(index).replace != 0 ? TRUE : FALSE; }
    // Any non-zero value is stored as 1, so the library's field holds 0 or 1 after a write here.
    void SetDoReplacement(long index, BOOL value) { Entry(index).replace = value ? 1 : 0; }

  private:
    TavoThresholdData& Entry(long index);
    // Empty until SetCount; the constructor makes no entries.
    std::vector<TavoThresholdData> m_entries;
};
