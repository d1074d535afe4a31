#pragma once
// The glyph of each UTF-16 unit in a font, looked up in the font's character map once.
#include <QChar>
#include <QRawFont>
#include <utility>
#include <vector>

namespace tyld::platform {

class GlyphMap {
 public:
  GlyphMap() = default;
  explicit GlyphMap(QRawFont font) : font_(std::move(font)) {}

  // The font's glyph for u; 0 when it has none (or there is no font).
  quint32 operator()(char16_t u) {
    if (blocks_.empty()) blocks_.resize(256);
    std::vector<quint32>& block = blocks_[u >> 8];  // made on first use: a text uses few
    if (block.empty()) block.assign(256, kNotLooked);
    quint32& glyph = block[u & 0xFF];
    if (glyph == kNotLooked) {
      const QChar c(u);
      quint32 found = 0;
      int count = 1;
      glyph = font_.isValid() && font_.glyphIndexesForChars(&c, 1, &found, &count) && count == 1 ? found : 0;
    }
    return glyph;
  }

 private:
  static constexpr quint32 kNotLooked = 0xFFFFFFFF;
  QRawFont font_;
  std::vector<std::vector<quint32>> blocks_;
};

}  // namespace tyld::platform
