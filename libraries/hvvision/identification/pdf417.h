// Reading PDF417 symbols.
#pragma once

#include <vector>

#include "hvvision/codes.h"
#include "hvvision/hvvision.h"
#include "libraries/hvvision/identification/code_common.h"

namespace hv {

// The PDF417 symbols in the picture (dark on bright), inside the region's bounds when there is one:
// the first found, or every one for the search modes 0 and -1.
std::vector<Code2D> ReadPDF417(const TavoImage& source, const TavoROI* roi, const Priv_DataMatrixOptions& options);

}  // namespace hv
