#pragma once
// The byte search's hit count, made on a worker over a snapshot of the data.
#include <cstdint>
#include <optional>

#include "binary/background_scan.h"
#include "document/document_buffer.h"
#include "search/hit_scan.h"

namespace tyld::binary {

class HitCount : public BackgroundScan<std::int64_t> {
 public:
  // Gives up a count still running, then counts `values` in `data`.
  void Start(document::DocumentBuffer::Snapshot data, const search::MarkedValues& values);
  // The count once finished; nothing while running, after Stop or when the data could not
  // be read.
  [[nodiscard]] std::optional<std::int64_t> Result() const { return Outcome(); }
};

}  // namespace tyld::binary
