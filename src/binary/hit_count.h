#pragma once
// The byte search's hit count, made on a worker thread over a snapshot of the data so the
// window answers meanwhile: its progress is read by polling, and it can be given up at once.
#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>

#include "document/document_buffer.h"
#include "search/hit_scan.h"

namespace tyld::binary {

class HitCount {
 public:
  HitCount() = default;
  HitCount(const HitCount&) = delete;
  HitCount& operator=(const HitCount&) = delete;
  ~HitCount() { Stop(); }

  // Gives up a count still running, then counts `values` in `data`.
  void Start(document::DocumentBuffer::Snapshot data, const search::MarkedValues& values);
  // Gives the count up (the worker ends within a piece of the data) and forgets it.
  void Stop();

  [[nodiscard]] bool Running() const { return worker_.joinable() && !finished_.load(); }
  // Share of the data looked at, 0..100, while running.
  [[nodiscard]] int Percent() const;
  // The count once finished; nothing while running, after Stop or when the data could not
  // be read.
  [[nodiscard]] std::optional<std::int64_t> Result() const;

 private:
  std::thread worker_;
  search::CountProgress progress_;
  std::atomic<bool> finished_{false};
  std::optional<std::int64_t> result_;  // written by the worker before `finished_`
  std::int64_t length_ = 0;
};

}  // namespace tyld::binary
