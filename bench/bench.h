// The benchmark: each figure times our way against a reference way of doing the same work, side by
// side in one process, and prints one line: name, ours, the reference, their ratio and the target.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Figure {
    std::string name;
    double target;  // the largest acceptable ratio of ours to the reference
    // Each runs the work `count` times.
    std::function<void(long count)> ours;
    std::function<void(long count)> reference;
    long count;
    // Pairs of runs, one of each side back to back, the side that goes first alternating.
    int rounds = 15;
    // After the rounds: a line on what the work did, which starts with "FAILED" when it went wrong (the
    // figure is then missed).
    std::function<std::string()> check;
};

// Figures register themselves from their files.
struct Registration {
    explicit Registration(Figure figure);
};

}  // namespace bench
