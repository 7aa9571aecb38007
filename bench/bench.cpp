// Runs every registered figure as pairs of runs, one of each side back to back, so that both sides of a
// pair meet the same machine. A figure's ratio is the median of the pairs' ratios, printed with the
// lowest and the highest: a figure is missed only when its median is above the target.
#include "bench/bench.h"
#include "bench/code_samples.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {
namespace {

std::vector<Figure>& Figures() {
    static std::vector<Figure> figures;
    return figures;
}

double SecondsFor(const std::function<void(long)>& work, long count) {
    const auto start = std::chrono::steady_clock::now();
    work(count);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Spread(double lowest, double highest) {
    char text[40];
    std::snprintf(text, sizeof text, "%.2f-%.2f", lowest, highest);
    return text;
}

struct Pair {
    double ours = 0, reference = 0;
    double Ratio() const { return ours / reference; }
};

// Runs the pairs and returns them ordered by their ratio.
std::vector<Pair> RunPairs(const Figure& figure) {
    std::vector<Pair> pairs(static_cast<size_t>(std::max(figure.rounds, 1)));
    for (size_t round = 0; round < pairs.size(); ++round) {
        Pair& pair = pairs[round];
        if (round % 2 == 0) {
            pair.ours = SecondsFor(figure.ours, figure.count);
            pair.reference = SecondsFor(figure.reference, figure.count);
        } else {
            pair.reference = SecondsFor(figure.reference, figure.count);
            pair.ours = SecondsFor(figure.ours, figure.count);
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.Ratio() < b.Ratio(); });
    return pairs;
}

}  // namespace

Registration::Registration(Figure figure) { Figures().push_back(std::move(figure)); }

}  // namespace bench

// With an argument, only the figures whose names hold it are run; with --samples FOLDER, the code
// photographs of the folder are read instead.
int main(int argc, char** argv) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    if (argc > 2 && std::string(argv[1]) == "--samples") {
        const int status = bench::RunCodeSamples(argv[2]);
        CoUninitialize();
        return status;
    }
    const std::string only = argc > 1 ? argv[1] : "";
    std::printf("%-48s %12s %12s %8s %15s %8s\n", "figure", "ours", "reference", "ratio", "spread", "target");
    int missed = 0;
    for (const bench::Figure& figure : bench::Figures()) {
        if (figure.name.find(only) == std::string::npos) continue;
        figure.ours(figure.count / 10 + 1);  // warm up both sides
        figure.reference(figure.count / 10 + 1);
        const std::vector<bench::Pair> pairs = bench::RunPairs(figure);
        const bench::Pair& median = pairs[(pairs.size() - 1) / 2];
        const double ratio = median.Ratio();
        if (ratio > figure.target) ++missed;
        auto perItem = [&](double seconds) { return seconds / static_cast<double>(figure.count); };
        const std::string spread = bench::Spread(pairs.front().Ratio(), pairs.back().Ratio());
        std::printf("%-48s %10.3fus %10.3fus %8.2f %15s %8.2f\n", figure.name.c_str(), perItem(median.ours) * 1e6,
                    perItem(median.reference) * 1e6, ratio, spread.c_str(), figure.target);
        if (figure.check) {
            const std::string report = figure.check();
            if (report.rfind("FAILED", 0) == 0) ++missed;
            std::printf("    %s\n", report.c_str());
        }
    }
    CoUninitialize();
    return missed ? 1 : 0;
}
