/*
 * Runs the binary screen's byte-sequence search. ConfirmSequenceSearch stores the pattern,
 * ClearSequenceResults wipes earlier results, FindSequence scans the data piece by piece, and
 * ShowSequenceResults marks each occurrence and stores its offset. RunSequenceSearch chains the
 * last three on the calling thread, and the line functions format the stored offsets.
 */
#include "search/sequence_search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "search/byte_finder.h"
#include "search/hex_text.h"
#include "search/mark_ops.h"

namespace tyld::search {

std::int32_t StepPatternLength(std::int32_t count, bool up) {
  if (up && count < kPatternBytes) ++count;
  if (!up && count > 1) --count;
  // A count that is already out of range is clamped too: 12 stepped down gives 11, then 8.
  return count < 1 ? 1 : count > kPatternBytes ? kPatternBytes : count;
}

std::optional<Notice> ConfirmSequenceSearch(const SequenceSearchRequest& request,
                                            SequenceSearchState& state) {
  if (request.text[0].empty()) return kFirstByteEmpty;
  // All eight texts are parsed before the count is checked, so a rejected count still leaves the
  // new bytes in PatternByte while PatternLength keeps its old value.
  for (int i = 0; i < kPatternBytes; ++i) state.PatternByte[i] = ParseHexByte(request.text[i]);
  if (request.count < 1 || request.count > kPatternBytes) return kInvalidByteCount;
  state.PatternLength = request.count;
  return std::nullopt;
}

void ClearSequenceResults(Highlights& marks, SequenceSearchState& state) {
  state.ResultAddress.clear();
  marks.ranges.clear();
  marks.sequenceCleared = true;
}

std::optional<std::vector<std::int64_t>> FindSequence(std::span<const std::uint8_t> pattern, const ByteReader& read,
                                                      const NextDataFinder& nextData, std::int64_t length,
                                                      CountProgress& progress) {
  std::vector<std::int64_t> found;
  const std::size_t n = pattern.size();
  if (n < 1 || n > static_cast<std::size_t>(kPatternBytes)) return found;
  const ByteFinder finder(pattern);
  // Skipping happens only when a zero-run finder is given and no pattern byte is 0, so
  // RunSequenceSearch, which passes an empty one, reads everything.
  const bool skipZeros = nextData && std::find(pattern.begin(), pattern.end(), 0) == pattern.end();
  // A piece at a time; each piece starts with the last n - 1 bytes of the one before, so an
  // occurrence across the seam is found once, in the later piece.
  constexpr std::size_t kPiece = std::size_t{4} << 20;
  std::vector<std::uint8_t> buffer(kPiece + n);
  std::size_t kept = 0;
  std::int64_t base = 0;  // data offset of buffer[0]
  for (std::int64_t at = 0; at < length;) {
    if (progress.stop.load(std::memory_order_relaxed)) return std::nullopt;
    if (skipZeros) {
      const std::int64_t data = std::min(nextData(at), length);
      if (data > at) {
        kept = 0;  // the bytes kept end in a zero run no occurrence reaches into
        // After a jump nothing is kept, so buffer[0] is the first byte read at the new offset and
        // base moves with it.
        at = data;
        base = at;
        if (at >= length) break;
      }
    }
    const std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(kPiece), length - at);
    const std::int64_t got = read(at, std::span(buffer.data() + kept, static_cast<std::size_t>(want)));
    // A failed or empty read ends the scan with what was found so far, not with nullopt.
    if (got <= 0) break;
    const std::span<const std::uint8_t> data(buffer.data(), kept + static_cast<std::size_t>(got));
    // Each search restarts one byte past the last hit, so overlapping occurrences all count: AA AA
    // in AA AA AA gives offsets 0 and 1.
    for (std::size_t p = finder.Find(data, 0); p != ByteFinder::npos; p = finder.Find(data, p + 1)) {
      found.push_back(base + static_cast<std::int64_t>(p));
      if (static_cast<int>(found.size()) >= SequenceSearchState::ResultLimit) return found;
    }
    at += got;
    progress.scanned.store(at, std::memory_order_relaxed);
    // Fewer than n bytes can hold no whole occurrence, so nothing is found twice. With at at 4 MiB
    // and 7 bytes kept, buffer[0] is offset 4 MiB - 7.
    kept = std::min(n - 1, data.size());
    std::memmove(buffer.data(), data.data() + data.size() - kept, kept);
    base = at - static_cast<std::int64_t>(kept);
    if (got < want) break;
  }
  return found;
}

std::optional<Notice> ShowSequenceResults(const std::vector<std::int64_t>& found, std::int32_t patternLength,
                                          Highlights& marks, SequenceSearchState& state) {
  // found is ascending and the results were cleared first, which keeps ResultAddress ascending.
  for (const std::int64_t at : found) {
    marks.AddRange(at, at + patternLength);
    state.ResultAddress.push_back(at);
  }
  // The limit is checked first, since a full list is also non-empty; with exactly 200 found, the
  // limit notice shows even if no more existed.
  if (state.ResultCount() >= SequenceSearchState::ResultLimit) return ResultLimitNotice(SequenceSearchState::ResultLimit);
  if (state.ResultAddress.empty()) return kNoOccurrence;
  return std::nullopt;
}

std::optional<Notice> RunSequenceSearch(const ByteReader& read, std::int64_t length, Highlights& marks,
                                        SequenceSearchState& state) {
  ClearSequenceResults(marks, state);
  const std::int32_t count = state.PatternLength;
  if (count < 1 || count > kPatternBytes) return kNoOccurrence;
  CountProgress progress;
  const std::optional<std::vector<std::int64_t>> found = FindSequence(
      std::span(state.PatternByte).first(static_cast<std::size_t>(count)), read, {}, length, progress);
  return ShowSequenceResults(found.value_or(std::vector<std::int64_t>{}), count, marks, state);
}

Notice ResultLimitNotice(int limit) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "該当数が想定数(%d) に達しましたので途中で打ち切りました", limit);
  return {buf, kCaptionConfirm};
}

namespace {
std::string ResultLine(const char* format, int index, std::int64_t address) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, index, static_cast<unsigned long long>(address));
  return buf;
}
}  // namespace

std::string ResultListLine(int index, std::int64_t address) {
  return ResultLine("Sr=%3d  Adr= 0x%06llX", index, address);
}

std::string ResultFileText(const SequenceSearchState& state) {
  std::string text;
  for (int i = 0; i < state.ResultCount(); ++i) {
    // The file numbers its results from 0.
    text += ResultLine("Sr=%3d Adr= 0x%06llX\r\n", i, state.ResultAddress[i]);
  }
  return text;
}

}  // namespace tyld::search
