// Runs every registered figure: the best of several rounds for each side, interleaved, so that both
// meet the same machine.
#include "bench/bench.h"
#include "bench/code_samples.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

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
    std::printf("%-48s %12s %12s %8s %8s\n", "figure", "ours", "reference", "ratio", "target");
    int missed = 0;
    for (const bench::Figure& figure : bench::Figures()) {
        if (figure.name.find(only) == std::string::npos) continue;
        figure.ours(figure.count / 10 + 1);  // warm up both sides
        figure.reference(figure.count / 10 + 1);
        double ours = 1e300, reference = 1e300;
        for (int round = 0; round < figure.rounds; ++round) {
            ours = std::min(ours, bench::SecondsFor(figure.ours, figure.count));
            reference = std::min(reference, bench::SecondsFor(figure.reference, figure.count));
        }
        const double ratio = ours / reference;
        if (ratio > figure.target) ++missed;
        auto perItem = [&](double seconds) { return seconds / static_cast<double>(figure.count); };
        std::printf("%-48s %10.3fus %10.3fus %8.2f %8.2f\n", figure.name.c_str(), perItem(ours) * 1e6,
                    perItem(reference) * 1e6, ratio, figure.target);
        if (figure.check) {
            const std::string report = figure.check();
            if (report.rfind("FAILED", 0) == 0) ++missed;
            std::printf("    %s\n", report.c_str());
        }
    }
    CoUninitialize();
    return missed ? 1 : 0;
}
