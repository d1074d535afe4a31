#pragma once
// A TrueType font cut down to the glyphs a document uses, for embedding in a PDF.
#include <QByteArray>
#include <QRawFont>
#include <set>

namespace tyld::platform {

// True when the font has the TrueType outline tables a subset is made from.
bool HasTrueTypeOutlines(const QRawFont& font);

// The font with the outlines of `keep`, glyph 0 and the parts of composite glyphs only:
// every glyph keeps its id (the others are empty), so a PDF can name glyphs by their ids
// in the font. The hinting tables stay. Empty when the font has no TrueType outlines.
QByteArray TrueTypeSubset(const QRawFont& font, std::set<quint32> keep);

}  // namespace tyld::platform
