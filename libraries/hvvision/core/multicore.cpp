// The number of processor cores that the library's processing uses (OpenCV's thread count).
#include <algorithm>

#include <opencv2/core.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"

// Reads or sets OpenCV's thread count through one in-out integer: operation 0 reports it,
// operation 1 first applies the caller's number, and both leave the count then in force in *count.
extern "C" int32_t HV_CALL tavoMulticoreOptions(int32_t operation, int32_t* count) {
    return hv::Guarded(0, [&] {
        hv::Require(count != nullptr, kTavoErrorInvalidParameter);
        if (operation == 1) {
            const int32_t wanted = *count;
            if (wanted < 1) {
                *count = cv::getNumThreads();
                hv::Raise(kTavoErrorInvalidParameter);
            }
            // A request above the processor count is cut to it: 64 on an 8-processor machine asks
            // for 8.
            cv::setNumThreads(std::min(wanted, cv::getNumberOfCPUs()));
        } else {
            hv::Require(operation == 0, kTavoErrorInvalidParameter);
        }
        *count = cv::getNumThreads();
        return 1;
    });
}
