// A classifier session inside the library: its samples and the engine it was trained with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hvvision/classification.h"
#include "libraries/hvvision/image/image.h"

namespace hv {

struct ClassifierSample {
    std::string name;
    std::vector<double> features;
    std::unique_ptr<TavoImage> thumbnail;  // the image it was taken from, when there was one
};

struct ClassifierSession {
    int32_t type = kTavoClassifierCustom;
    std::vector<ClassifierSample> samples;
    size_t length = 0;  // of every feature vector
    bool trained = false;
    Priv_NearestNeighborOptions engine = {kTavoNearestNeighbor, kTavoMetricSum, 3};
    Priv_ParticlePreprocessingOptions preprocessing = {1, {1.0f, 255.0f}, 0, {0.0f, 255.0f}, 0, 0, 0};
    Priv_ParticleOptions particle = {0.0f, 0.0f};
};

// Checks a session argument (kTavoErrorInvalidParameter for anything else).
ClassifierSession& SessionArgument(void* session);

}  // namespace hv
