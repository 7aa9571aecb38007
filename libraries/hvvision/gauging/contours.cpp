// The points on the contours of an image: chains of edge pixels found by the Canny detector, each with
// its mean gradient.
#include <cmath>
#include <cstddef>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/image/image.h"

using namespace hv;

int32_t HV_CALL tavoPrivGetPointsOnContour(const TavoImage* image, TavoHandle* segments) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(segments != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*segments);
        Require(source.type == kTavoImageU8 || source.type == kTavoImageI16 || source.type == kTavoImageU16 ||
                    source.type == kTavoImageSGL,
                kTavoErrorImageTypeNotSupported);
        Require(source.width > 0 && source.height > 0, kTavoErrorInvalidParameter);
        cv::Mat grey;
        source.View().convertTo(grey, CV_32F);
        cv::Mat dx, dy, magnitude, bytes, edges;
        cv::Sobel(grey, dx, CV_32F, 1, 0, 3);
        cv::Sobel(grey, dy, CV_32F, 0, 1, 3);
        cv::magnitude(dx, dy, magnitude);
        double low, high;
        cv::minMaxLoc(grey, &low, &high);
        grey.convertTo(bytes, CV_8U, high > low ? 255.0 / (high - low) : 1,
                       high > low ? -low * 255.0 / (high - low) : 0);
        cv::Canny(bytes, edges, 40, 100, 3, true);
        // Each chain of edge pixels is a component: its outer border is the chain; the borders of the
        // holes that a closed chain encloses are dropped.
        std::vector<std::vector<cv::Point>> borders, chains;
        std::vector<cv::Vec4i> hierarchy;
        cv::findContours(edges, borders, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
        for (size_t k = 0; k < borders.size(); ++k)
            if (hierarchy[k][3] < 0) chains.push_back(std::move(borders[k]));
        RefillReport(*segments, sizeof(Priv_ContourSegmentsReport), static_cast<int32_t>(chains.size()),
                     {static_cast<int32_t>(offsetof(Priv_ContourSegmentsReport, points))});
        for (size_t k = 0; k < chains.size(); ++k) {
            std::vector<cv::Point>& chain = chains[k];
            // A one-pixel-wide chain is traced out and back: its second half retraces the first.
            bool open = chain.size() > 2;
            for (size_t i = 0; open && i < chain.size() / 2; ++i) open = chain[i] == chain[chain.size() - 1 - i];
            if (open) chain.resize(chain.size() / 2 + 1);
            double sum = 0;
            for (const cv::Point& p : chain) sum += magnitude.at<float>(p) / 8;  // the Sobel kernel weighs 8
            auto& element = static_cast<Priv_ContourSegmentsReport*>(segments->data)[k];
            element.isOpen = open ? 1 : 0;
            element.weight = chain.empty() ? 0 : sum / chain.size();
            TavoHandle* points = nullptr;
            Require(tavoPrivHandleAllocate(&points) == kTavoHandleOk, kTavoErrorMemoryFull);
            element.points = points;
            ResizeHandle(*points, sizeof(TavoPoint), static_cast<int32_t>(chain.size()));
            auto* out = static_cast<TavoPoint*>(points->data);
            for (size_t i = 0; i < chain.size(); ++i)
                out[i] = {static_cast<float>(chain[i].x), static_cast<float>(chain[i].y)};
        }
        return 1;
    });
}
