#pragma once
// The character column read in a text encoding other than Shift-JIS (EUC-JP, UTF-8,
// UTF-16): each character is drawn at the cell of its first byte, its other bytes are blank
// cells so the column stays under the bytes, and a byte that begins no character is ".".
#include <cstdint>
#include <optional>

#include "binary/block_window.h"
#include "platform/text_encoding.h"

namespace tyld::binary {

struct DumpLine;

// How the column reads the bytes as text.
struct ColumnText {
  platform::TextEncoding encoding = platform::TextEncoding::Utf8;
  // A byte shown as 0x1A that is the file's final 0x00 (the text reads the 0x00); -1: none.
  std::int64_t nulAt = -1;
};

// The encoding the column follows when it is asked to follow the text's: none where the
// plain Shift-JIS column already shows it, and for ISO-2022-JP, whose characters depend
// on every shift before them.
std::optional<ColumnText> ColumnEncoding(bool follow, platform::TextEncoding text, std::int64_t nulAt = -1);

// Bytes before a page that are read to find where the character holding its first byte
// begins, and bytes after it that the last character may run into.
inline constexpr int kTextLookBack = 256;
inline constexpr int kTextLookAhead = 3;

// Bytes of the character that holds byte `offset` which lie at or past it (0: a character
// begins there).
int TextCarryAt(const DataWindow& data, const ColumnText& text, std::int64_t offset);

// The cells of the line at `offset` (count bytes); carry bytes of a character begun before
// come in as blank cells, and those of a character running past the line go out.
void BuildTextCells(const DataWindow& data, const ColumnText& text, std::int64_t offset, int count,
                    std::int32_t crLfMark, int& carry, DumpLine& line);

}  // namespace tyld::binary
