#pragma once
// Text in any of the readable encodings converted, a piece at a time, to the Shift-JIS
// (code page 932) bytes the screens show.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/text_encoding.h"

namespace tyld::platform {

// Converts a text piece by piece: a character or escape sequence cut by a piece's end is
// finished with the next piece, and the ISO-2022-JP shift state carries over, so a
// document never has to be held whole. Every bad sequence and every character code page
// 932 lacks becomes one "・"; conversion never stops. Shift-JIS passes through unchanged
// (its bytes are shown as they are, good or bad).
class TextDecoder {
 public:
  explicit TextDecoder(TextEncoding encoding);
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  TextEncoding Encoding() const { return encoding_; }

  // Appends the converted piece to out.
  void Append(std::string& out, std::span<const std::uint8_t> piece);
  // Ends the text: a sequence left unfinished becomes "・". The decoder starts afresh.
  void Finish(std::string& out);

 private:
  enum class JisMode : std::uint8_t { Ascii, DoubleByte, Kana, Supplementary };
  // Converts the sequence at the start of s (not empty); returns the bytes used, 0 when s
  // ends inside the sequence and more text may follow (`last` false).
  std::size_t Step(std::string& out, std::span<const std::uint8_t> s, bool last);
  std::size_t StepUtf8(std::string& out, std::span<const std::uint8_t> s, bool last);
  std::size_t StepUtf16(std::string& out, std::span<const std::uint8_t> s, bool last);
  std::size_t StepEuc(std::string& out, std::span<const std::uint8_t> s, bool last);
  std::size_t StepJis(std::string& out, std::span<const std::uint8_t> s, bool last);
  // A JIS X 0212 character (row and cell bytes 0x21..0x7E) through iconv.
  void PutSupplementary(std::string& out, std::uint8_t row, std::uint8_t cell);

  TextEncoding encoding_;
  std::uint8_t pending_[4] = {};
  std::size_t pendingSize_ = 0;
  JisMode mode_ = JisMode::Ascii;
  JisMode beforeShiftOut_ = JisMode::Ascii;
  void* supplementary_ = nullptr;  // iconv descriptor, opened on first use
};

// The whole of a text converted at once (small texts and tests).
std::string DecodeText(TextEncoding encoding, std::span<const std::uint8_t> text);

}  // namespace tyld::platform
