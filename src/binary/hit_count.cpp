#include "binary/hit_count.h"

#include <utility>

namespace tyld::binary {

void HitCount::Start(document::DocumentBuffer::Snapshot data, const search::MarkedValues& values) {
  Stop();
  progress_.stop = false;
  progress_.scanned = 0;
  finished_ = false;
  result_.reset();
  length_ = data.Length();
  worker_ = std::thread([this, data = std::move(data), values] {
    const auto read = [&data](std::int64_t at, std::span<std::uint8_t> out) { return data.Read(at, out); };
    const auto next = [&data](std::int64_t at) { return data.NextData(at); };
    result_ = search::CountMarkedBytes(values, read, next, data.Length(), progress_);
    finished_.store(true, std::memory_order_release);
  });
}

void HitCount::Stop() {
  if (!worker_.joinable()) return;
  progress_.stop = true;
  worker_.join();
  result_.reset();
  finished_ = false;
}

int HitCount::Percent() const {
  if (length_ <= 0) return 100;
  return static_cast<int>(progress_.scanned.load(std::memory_order_relaxed) * 100 / length_);
}

std::optional<std::int64_t> HitCount::Result() const {
  if (!worker_.joinable() || !finished_.load(std::memory_order_acquire)) return std::nullopt;
  return result_;
}

}  // namespace tyld::binary
