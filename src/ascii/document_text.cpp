#include "ascii/document_text.h"

#include <algorithm>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "ascii/row_scan.h"
#include "ascii/text_model.h"

namespace tyld::ascii {
namespace {

// Documents from this size on are checked on a second thread while their rows are cut.
constexpr document::Offset kCheckAsideFrom = document::Offset{4} << 20;

struct CheckedText {
  bool complete = false;      // every piece was read and looked at (not stopped)
  std::int64_t refused = -1;  // the refused byte, or -1
};

template <class Stopped>
CheckedText CheckDocument(const document::DocumentBuffer& doc, const Stopped& stopped) {
  constexpr document::Offset kPiece = document::Offset{1} << 20;
  const document::Offset length = doc.Length();
  std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(kPiece, length)));
  // Each piece in turn until `see` says stop; false when a piece cannot be read.
  auto walk = [&](auto&& see) {
    for (document::Offset at = 0; at < length;) {
      if (stopped()) return false;
      const document::Offset n = std::min(kPiece, length - at);
      const std::span<std::uint8_t> bytes(piece.data(), static_cast<std::size_t>(n));
      if (doc.Read(at, bytes) != n) return false;
      if (!see(bytes)) return true;
      at += n;
    }
    return true;
  };
  // As FindNonTextByte: most texts hold no byte that may refuse them, and a binary file
  // has one early; only then are the characters walked.
  bool mayRefuse = false;
  if (!walk([&](std::span<const std::uint8_t> bytes) { return !(mayRefuse = TextCheck::MayRefuse(bytes)); })) return {};
  std::int64_t refused = -1;
  if (mayRefuse) {
    TextCheck check;
    if (!walk([&](std::span<const std::uint8_t> bytes) { return (refused = check.Walk(bytes)) < 0; })) return {};
  }
  return {true, refused};
}

}  // namespace

RowIndex IndexDocument(const document::DocumentBuffer& doc, const TextModelOptions& options, DisplaySource& source,
                       const std::function<void(const RowIndex&)>& progress, std::size_t partBytes) {
  source = DisplaySource();
  RowIndex index;
  index.linesPerPage = std::max<std::int32_t>(1, options.AscLinesPerPage);
  const auto done = [&index](bool text) {
    index.complete = true;
    index.wasText = text;
    return index;
  };
  const document::Offset length = doc.Length();
  if (length == 0) return done(true);
  const auto userStopped = [&options] { return options.Stop != nullptr && options.Stop->load(std::memory_order_relaxed); };
  // The text check and the row cut read a big document side by side, the check on a thread
  // of its own; the cut is given up (`halt`) as soon as the check refuses the document, and
  // the check when the cut is left.
  std::atomic<bool> halt{false};
  std::atomic<bool> leave{false};
  CheckedText checked;
  std::future<CheckedText> checking;
  if (length >= kCheckAsideFrom) {
    checking = std::async(std::launch::async, [&] {
      const CheckedText c = CheckDocument(doc, [&] { return userStopped() || leave.load(std::memory_order_relaxed); });
      if (!c.complete || c.refused >= 0) halt.store(true, std::memory_order_relaxed);
      return c;
    });
  } else {
    checked = CheckDocument(doc, userStopped);
  }
  struct Leave {
    std::atomic<bool>& flag;
    ~Leave() { flag.store(true, std::memory_order_relaxed); }  // before the check is waited for
  } leaving{leave};
  // What the check found, once it is done: the index of a refused or unreadable document.
  const auto checkedIndex = [&]() -> std::optional<RowIndex> {
    if (checking.valid()) checked = checking.get();
    if (userStopped()) return index;
    if (!checked.complete) return done(true);  // unreadable bytes show as no text
    if (checked.refused >= 0) {
      index.rejected = true;
      index.nonAsciiPos = checked.refused;
      return done(false);
    }
    return std::nullopt;
  };
  if (!checking.valid())
    if (auto refused = checkedIndex()) return *refused;
  // An HTML file may declare its charset anywhere: all of it is read when it can be held.
  const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(length), SIZE_MAX));
  std::size_t headBytes = DisplayChoiceBytes(size, options);
  if (headBytes > kMaxTextBytes) headBytes = std::min(size, kUtf8ProbeBytes + 1);
  const std::vector<std::uint8_t> head = doc.ReadRange(0, static_cast<document::Offset>(headBytes));
  if (head.size() != headBytes) {
    if (auto refused = checkedIndex()) return *refused;
    return done(true);
  }
  const DisplayChoice choice = ChooseDisplay(head, options);
  switch (choice.kind) {
    case DisplayChoice::Kind::AsIs:
      source = DisplaySource::OfDocument(doc, 0, false);
      break;
    case DisplayChoice::Kind::Utf8:
      source = DisplaySource::OfDocument(doc, static_cast<document::Offset>(choice.utf8.data() - head.data()), true);
      break;
    case DisplayChoice::Kind::Mail: {
      // Decoded from all of it: only a document the check passes.
      if (auto refused = checkedIndex()) return *refused;
      if (static_cast<std::uint64_t>(length) > kMaxTextBytes) {
        index.failures.push_back({"バッファの確保に失敗しました", "確認"});
        return done(false);
      }
      const std::span<const std::uint8_t> raw = doc.Contiguous(length);
      if (raw.size() != static_cast<std::size_t>(length)) return done(true);
      std::string decoded;
      ConvertDisplay(choice, raw, options, decoded);
      if (options.Stop != nullptr && options.Stop->load(std::memory_order_relaxed)) return index;
      source = DisplaySource::OfText(std::move(decoded));
      break;
    }
  }
  TextModelOptions cut = options;
  cut.Stop = &halt;
  RowIndex scanned = ScanRows(source, cut, [&](const RowIndex& so) {
    if (userStopped()) halt.store(true, std::memory_order_relaxed);
    if (progress) progress(so);
  }, partBytes);
  if (auto refused = checkedIndex()) {
    source = DisplaySource();
    return *refused;
  }
  scanned.utf8Applied = choice.kind == DisplayChoice::Kind::Utf8;
  return scanned;
}

}  // namespace tyld::ascii
