#pragma once
// What a text model build is asked for: the document's kind, the display switches, the
// sheet's row geometry, and the hooks of a build on another thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_encoding.h"

namespace tyld::ascii {

// Turns the bytes of a mail file into displayable Shift-JIS text; when `stop` (may be
// null) turns true meanwhile it gives up soon, its result unused.
using MailDecoder = std::function<std::string(std::string_view, const std::atomic<bool>* stop)>;

// How a mail file is shown.
enum class MailView : std::int32_t { NotMail, Raw, Decoded };

struct TextModelOptions {
  std::string_view DocExt;          // extension of the loaded file, with the dot
  std::int32_t ColourTagMode = 0;   // 1: a print file, FONT COLOR tags colour the text
  MailView EmlMode = MailView::NotMail;
  // The encoding the document is read in, converted to Shift-JIS for display (Shift-JIS:
  // its bytes as they are, whatever they look like); none: detected from its start.
  std::optional<platform::TextEncoding> Encoding;
  std::int32_t AscCharsPerLine = 80;
  std::int32_t AscLinesPerPage = 80;
  std::int32_t AscTabWidth = 8;
  // No row starts with closing punctuation or small kana nor ends with an opening bracket.
  bool LineBreakRules = false;
  // A proportional font: rows are cut where their measured width would pass RowWidth
  // (device units of TextWidth, which measures Shift-JIS text). Null keeps the cut by
  // AscCharsPerLine, which is exact for a fixed pitch.
  std::function<int(std::string_view sjis)> TextWidth;
  int RowWidth = 0;
  MailDecoder DecodeMail;           // null: a decoded mail view shows the raw bytes
  // The caller's text check found no refusing byte in these very bytes: not run again.
  bool TextChecked = false;
  // Set from another thread to give a build up: it returns false soon after, with an empty
  // model and no failures, as its rows are no longer wanted.
  const std::atomic<bool>* Stop = nullptr;
};

}  // namespace tyld::ascii
