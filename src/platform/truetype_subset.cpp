/*
 * Builds a smaller TrueType font from a QRawFont's tables. The kept glyph ids are first grown by
 * the parts of composite glyphs. A new glyf then keeps those outlines at their old ids, a new loca
 * with long offsets points at them, and head is patched to match. The copied and rebuilt tables
 * are written, in tag order, after a directory whose checksums and offsets are computed here.
 */
#include "platform/truetype_subset.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace tyld::platform {
namespace {

std::uint16_t U16(const QByteArray& t, qsizetype at) {
  return static_cast<std::uint16_t>((static_cast<std::uint8_t>(t[at]) << 8) | static_cast<std::uint8_t>(t[at + 1]));
}
std::uint32_t U32(const QByteArray& t, qsizetype at) { return (std::uint32_t{U16(t, at)} << 16) | U16(t, at + 2); }
void Put16(QByteArray& t, std::uint32_t v) {
  t.append(static_cast<char>((v >> 8) & 0xFF));
  t.append(static_cast<char>(v & 0xFF));
}
void Put32(QByteArray& t, std::uint32_t v) {
  Put16(t, v >> 16);
  Put16(t, v & 0xFFFF);
}
void PadToFour(QByteArray& t) {
  while (t.size() % 4 != 0) t.append('\0');
}

// Takes its copy by value, so padding the last word leaves the caller's table alone; the sum wraps
// modulo 2^32.
std::uint32_t CheckSum(QByteArray t) {
  PadToFour(t);
  std::uint32_t sum = 0;
  for (qsizetype i = 0; i < t.size(); i += 4) sum += U32(t, i);
  return sum;
}

}  // namespace

// The outlines themselves (megabytes in a CJK font) are copied only to be cut: a font with
// an index of them has them.
bool HasTrueTypeOutlines(const QRawFont& font) {
  // These minimum sizes cover the fields read later: head up to its bytes 50-51, and maxp up to
  // its glyph count at byte 4.
  return font.fontTable("head").size() >= 54 && font.fontTable("maxp").size() >= 6 &&
         font.fontTable("hhea").size() >= 36 && !font.fontTable("hmtx").isEmpty() && !font.fontTable("loca").isEmpty();
}

QByteArray TrueTypeSubset(const QRawFont& font, std::set<quint32> keep) {
  if (!HasTrueTypeOutlines(font)) return {};
  const QByteArray glyf = font.fontTable("glyf");
  if (glyf.isEmpty()) return {};
  const QByteArray head = font.fontTable("head");
  const QByteArray maxp = font.fontTable("maxp");
  const QByteArray loca = font.fontTable("loca");
  const int count = U16(maxp, 4);
  const bool longOffsets = U16(head, 50) == 1;
  if (loca.size() < (count + 1) * (longOffsets ? 4 : 2)) return {};
  const auto offset = [&](int g) -> std::uint32_t {
    // Short entries store half the byte offset, so 0x0010 means byte 32. Every offset is clamped
    // to glyf's size, so an entry past it gives an empty glyph.
    const std::uint32_t at = longOffsets ? U32(loca, 4 * g) : std::uint32_t{U16(loca, 2 * g)} * 2;
    return std::min<std::uint32_t>(at, static_cast<std::uint32_t>(glyf.size()));
  };
  // A composite glyph is drawn from others: keep them too.
  keep.insert(0);
  // A depth-first walk over a stack. A part already in keep is not pushed again, so shared parts
  // and loops end.
  std::vector<quint32> todo(keep.begin(), keep.end());
  while (!todo.empty()) {
    const auto g = static_cast<int>(todo.back());
    todo.pop_back();
    if (g >= count) continue;
    const std::uint32_t end = offset(g + 1);
    std::uint32_t p = offset(g);
    // A glyph whose first field has its top bit set (a negative contour count) is composite, and
    // its components start after the 10-byte glyph header. A glyph too short for that header is
    // treated as simple.
    if (end < p + 10 || (U16(glyf, p) & 0x8000) == 0) continue;
    p += 10;
    for (;;) {
      if (p + 4 > end) break;
      const std::uint16_t flags = U16(glyf, p);
      const quint32 part = U16(glyf, p + 2);
      if (keep.insert(part).second) todo.push_back(part);
      // Flag 0x0001 makes the two arguments words rather than bytes. One of three transform forms
      // then adds 2, 4 or 8 bytes, and a clear 0x0020 ends the list.
      p += 4 + ((flags & 0x0001) ? 4 : 2);
      if (flags & 0x0008) p += 2;
      else if (flags & 0x0040) p += 4;
      else if (flags & 0x0080) p += 8;
      if ((flags & 0x0020) == 0) break;
    }
  }
  QByteArray newGlyf;
  QByteArray newLoca;
  for (int g = 0; g < count; ++g) {
    Put32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
    // A dropped glyph still gets an entry, equal to the next one, so its outline is empty and
    // every id stays where it was.
    if (keep.count(static_cast<quint32>(g)) == 0) continue;
    const std::uint32_t at = offset(g);
    const std::uint32_t end = offset(g + 1);
    if (end > at) newGlyf.append(glyf.constData() + at, static_cast<qsizetype>(end - at));
    PadToFour(newGlyf);
  }
  Put32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
  QByteArray newHead = head;
  for (int i = 8; i < 12; ++i) newHead[i] = 0;  // the whole font's checksum: left to readers
  newHead[50] = 0;
  newHead[51] = 1;  // long offsets in the new loca
  std::vector<std::pair<QByteArray, QByteArray>> tables = {
      {"cvt ", font.fontTable("cvt ")}, {"fpgm", font.fontTable("fpgm")}, {"glyf", newGlyf},
      {"head", newHead},                {"hhea", font.fontTable("hhea")}, {"hmtx", font.fontTable("hmtx")},
      {"loca", newLoca},                {"maxp", maxp},                   {"prep", font.fontTable("prep")}};
  tables.erase(std::remove_if(tables.begin(), tables.end(), [](const auto& t) { return t.second.isEmpty(); }),
               tables.end());
  const auto n = static_cast<std::uint32_t>(tables.size());
  std::uint32_t power = 1;
  std::uint32_t log = 0;
  // These are the directory header's search fields. For 9 tables, power is 8 and log is 3, giving
  // searchRange 128 and rangeShift 16.
  while (power * 2 <= n) {
    power *= 2;
    ++log;
  }
  QByteArray out;
  Put32(out, 0x00010000);
  Put16(out, n);
  Put16(out, power * 16);
  Put16(out, log);
  Put16(out, n * 16 - power * 16);
  // Tables start after the 12-byte header and one 16-byte entry per table. Each offset advances by
  // the table's size rounded up to four, matching the padding written below.
  std::uint32_t at = 12 + 16 * n;
  for (const auto& [tag, data] : tables) {
    out.append(tag);
    Put32(out, CheckSum(data));
    Put32(out, at);
    Put32(out, static_cast<std::uint32_t>(data.size()));
    at += static_cast<std::uint32_t>((data.size() + 3) / 4 * 4);
  }
  for (const auto& table : tables) {
    out.append(table.second);
    PadToFour(out);
  }
  return out;
}

}  // namespace tyld::platform
