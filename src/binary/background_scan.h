#pragma once
// A scan of the data made on a worker thread over a snapshot, so the window answers
// meanwhile: its progress is read by polling, and it can be given up at once.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "search/hit_scan.h"

namespace tyld::binary {

template <typename Result>
class BackgroundScan {
 public:
  // The scan itself: looks at `progress.stop` between pieces and gives nothing when stopped.
  using Job = std::function<std::optional<Result>(search::CountProgress& progress)>;

  BackgroundScan() = default;
  BackgroundScan(const BackgroundScan&) = delete;
  BackgroundScan& operator=(const BackgroundScan&) = delete;
  ~BackgroundScan() { Stop(); }

  // Gives up a scan still running, then runs `job` over `length` bytes.
  void Start(std::int64_t length, Job job) {
    Stop();
    progress_.stop = false;
    progress_.scanned = 0;
    finished_ = false;
    result_.reset();
    length_ = length;
    worker_ = std::thread([this, job = std::move(job)] {
      result_ = job(progress_);
      finished_.store(true, std::memory_order_release);
    });
  }
  // Gives the scan up (the worker ends within a piece of the data) and forgets it.
  void Stop() {
    if (!worker_.joinable()) return;
    progress_.stop = true;
    worker_.join();
    result_.reset();
    finished_ = false;
  }
  // Waits for the scan to end: for data small enough that waiting costs less than showing
  // progress would.
  void Wait() {
    while (Running()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }

  // Started and neither given up nor taken by Stop: running, or finished with its outcome.
  [[nodiscard]] bool Started() const { return worker_.joinable(); }
  [[nodiscard]] bool Running() const { return worker_.joinable() && !finished_.load(); }
  // Share of the data looked at, 0..100, while running.
  [[nodiscard]] int Percent() const {
    if (length_ <= 0) return 100;
    return static_cast<int>(progress_.scanned.load(std::memory_order_relaxed) * 100 / length_);
  }
  // The result once finished; nothing while running, after Stop or when the data could not
  // be read.
  [[nodiscard]] std::optional<Result> Outcome() const {
    if (!worker_.joinable() || !finished_.load(std::memory_order_acquire)) return std::nullopt;
    return result_;
  }

 private:
  std::thread worker_;
  search::CountProgress progress_;
  std::atomic<bool> finished_{false};
  std::optional<Result> result_;  // written by the worker before `finished_`
  std::int64_t length_ = 0;
};

}  // namespace tyld::binary
