// Every core of the machine kept busy for as long as the object lives: a reader's result must not
// depend on how much of the machine it gets.
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace test {

class BusyMachine {
  public:
    BusyMachine() {
        for (unsigned k = 0; k < std::max(2u, std::thread::hardware_concurrency()); ++k)
            threads_.emplace_back([this] {
                volatile double x = 1;
                while (!stop_) x = x * 1.0000001 + 1e-9;
            });
    }
    ~BusyMachine() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace test
