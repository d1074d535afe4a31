#include "ascii/document_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ascii/text_model.h"

namespace tyld::ascii {
namespace {

struct CheckedText {
  bool complete = false;      // every piece was read and looked at (not stopped)
  std::int64_t refused = -1;  // the refused byte, or -1
};

CheckedText CheckDocument(const document::DocumentBuffer& doc, const std::atomic<bool>* stop) {
  constexpr document::Offset kPiece = document::Offset{1} << 20;
  const document::Offset length = doc.Length();
  auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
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

DocumentText TextOfDocument(const document::DocumentBuffer& doc, const std::atomic<bool>* stop) {
  const CheckedText checked = CheckDocument(doc, stop);
  if (!checked.complete) return {};
  if (checked.refused >= 0) return {doc.Contiguous(checked.refused + 1), false};
  const document::Offset length = doc.Length();
  if (static_cast<std::uint64_t>(length) > kMaxTextBytes) return {{}, true};
  return {doc.Contiguous(length), false, true};
}

DocumentReading ReadForModel(const document::DocumentBuffer& doc, const TextModelOptions& options) {
  const document::Offset length = doc.Length();
  const auto size = static_cast<std::size_t>(length);
  const std::size_t headBytes = length > 0 && static_cast<std::uint64_t>(length) <= kMaxTextBytes
                                    ? DisplayChoiceBytes(size, options)
                                    : size;
  if (headBytes < size) {
    const std::vector<std::uint8_t> head = doc.ReadRange(0, static_cast<document::Offset>(headBytes));
    const DisplayChoice choice = head.size() == headBytes ? ChooseDisplay(head, options) : DisplayChoice{DisplayChoice::Kind::Mail, {}};
    if (choice.kind != DisplayChoice::Kind::Mail) {
      const CheckedText checked = CheckDocument(doc, options.Stop);
      const bool utf8 = choice.kind == DisplayChoice::Kind::Utf8;
      const auto from = utf8 ? static_cast<document::Offset>(choice.utf8.data() - head.data()) : 0;
      if (checked.complete && checked.refused < 0) return {true, utf8, from, {}};
    }
  }
  return {false, false, 0, TextOfDocument(doc, options.Stop)};
}

bool BuildModelFromReading(TextModel& model, const document::DocumentBuffer& doc, const DocumentReading& reading,
                           const TextModelOptions& options, std::size_t partBytes) {
  TextModelOptions checkedOptions = options;
  if (!reading.inParts) {
    if (reading.text.tooLarge) {
      RefuseOversizedText(model);
      return false;
    }
    checkedOptions.TextChecked = reading.text.checked;
    return BuildTextModel(model, reading.text.bytes, checkedOptions);
  }
  const document::Offset length = doc.Length();
  // Parts end after an LF, as a row never runs over one (nor does a UTF-8 sequence); a
  // line longer than a part is read on to its end.
  std::vector<std::uint8_t> buffer;
  std::string converted;
  document::Offset at = reading.from;
  const auto next = [&](std::span<const std::uint8_t>& part, bool& last) {
    document::Offset want = std::min(static_cast<document::Offset>(std::max<std::size_t>(partBytes, 1)), length - at);
    for (;;) {
      buffer.resize(static_cast<std::size_t>(want));
      if (doc.Read(at, buffer) != want) return false;
      last = at + want >= length;
      const auto lf = std::find(buffer.rbegin(), buffer.rend(), std::uint8_t{'\n'});
      if (last || lf != buffer.rend()) {
        const auto used = last ? buffer.size() : static_cast<std::size_t>(buffer.rend() - lf);
        part = std::span<const std::uint8_t>(buffer).first(used);
        at += static_cast<document::Offset>(used);
        if (reading.utf8) {
          converted = Utf8ToDisplay(part);
          part = {reinterpret_cast<const std::uint8_t*>(converted.data()), converted.size()};
        }
        return true;
      }
      want = std::min(want * 2, length - at);
    }
  };
  checkedOptions.TextChecked = true;
  // The conversion is never longer than its UTF-8.
  return BuildTextModelInParts(model, static_cast<std::size_t>(length - reading.from), next, checkedOptions,
                               reading.utf8);
}

bool BuildModelOfDocument(TextModel& model, const document::DocumentBuffer& doc, const TextModelOptions& options,
                          std::size_t partBytes) {
  return BuildModelFromReading(model, doc, ReadForModel(doc, options), options, partBytes);
}

}  // namespace tyld::ascii
