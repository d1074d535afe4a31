/*
 * Counts the byte search's hits on a worker. The snapshot is moved into the job, and the marked
 * values are copied into it. The snapshot's Read and NextData are adapted into the callbacks
 * CountMarkedBytes uses.
 */
#include "binary/hit_count.h"

#include <utility>

namespace tyld::binary {

void HitCount::Start(document::DocumentBuffer::Snapshot data, const search::MarkedValues& values) {
  const std::int64_t length = data.Length();
  BackgroundScan::Start(length, [data = std::move(data), values](search::CountProgress& progress) {
    const auto read = [&data](std::int64_t at, std::span<std::uint8_t> out) { return data.Read(at, out); };
    const auto next = [&data](std::int64_t at) { return data.NextData(at); };
    return search::CountMarkedBytes(values, read, next, data.Length(), progress);
  });
}

}  // namespace tyld::binary
