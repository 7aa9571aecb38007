// What the analysis functions share: grey values, labels of a mask, histograms into records, and the
// arrays nested in report records.
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "hvvision/analysis.h"
#include "libraries/hvvision/image/image.h"

namespace hv {

// The pixels of a grey image (U8, I16, U16, SGL) as CV_32F values.
cv::Mat GreyValues(const TavoImage& image);

// The array a record holds at `field`, made when the record has none yet.
TavoHandle& NestedArray(TavoHandle*& field);

template <class T>
void FillArray(TavoHandle& handle, const std::vector<T>& values);

// The histogram of values (CV_8U or CV_32F) inside mask (empty: all) into a record: classes of equal
// width over minimum to maximum, 0 to 0 being 0 to 255 for U8 values and their own range otherwise.
// integer: the values are whole numbers (classes cover max - min + 1 of them).
void HistogramInto(Priv_HistogramReport& report, const cv::Mat& values, const cv::Mat& mask, int32_t classes,
                   float minimum, float maximum, bool integer);

// The range that 0 to 0 stands for: 0 to 255 for U8 values, else the smallest and largest inside mask.
TavoRange WholeRange(const cv::Mat& values, const cv::Mat& mask);

}  // namespace hv
