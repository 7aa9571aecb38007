// Reading a folder of code photographs, set by set (see code_samples.cpp).
#pragma once

#include <string>

namespace bench {

// Prints how many pictures of each set were read and misread; nonzero when any was misread.
int RunCodeSamples(const std::string& folder);

}  // namespace bench
