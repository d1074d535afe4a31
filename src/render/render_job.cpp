#include "render/render_job.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryFile>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "document/command_line.h"
#include "document/document_buffer.h"
#include "document/startup_state.h"
#include "ascii/ascii_layout.h"
#include "ascii/ascii_screen.h"
#include "ascii/display_encoding.h"
#include "ascii/document_text.h"
#include "ascii/text_model.h"
#include "ascii/sheet_painter.h"
#include "binary/binary_screen.h"
#include "binary/dump_lines.h"
#include "mail/mail_decoder.h"
#include "pages/paged_screen.h"
#include "platform/codepage.h"
#include "platform/encoding_detection.h"
#include "platform/output_file.h"
#include "platform/pdf_canvas.h"
#include "platform/print_job.h"
#include "platform/printer.h"
#include "platform/qt_canvas.h"
#include "render/find_hits.h"
#include "settings/settings_file.h"
#include "settings/side_options.h"

namespace tyld::render {
namespace {

using pages::PageIndex;
using DrawPage = std::function<void(platform::Canvas&, PageIndex page, PageIndex number)>;

// Reads the settings without ever creating or writing the file; a file the user named
// must be readable, the default one may be missing.
bool LoadSettings(const std::string& path, bool required, const pages::Workspace& workspace, std::ostream& err) {
  using Result = settings::ReadOnlyLoad::Result;
  const settings::ReadOnlyLoad load = settings::ReadSettingsReadOnly(path, workspace.record, workspace.live);
  if (load.result == Result::Read) return true;
  if (required && load.result == Result::Unreadable)
    err << "tyld-render: --settings: cannot read '" << path << "'\n";
  if (required && load.result == Result::WrongSize)
    err << "tyld-render: --settings: '" << path << "' is not a settings file (size " << load.size << ")\n";
  return !required;
}

// The number printed on page `page` (1-based) of a range from `first`; 0 prints none. It
// saturates: a huge --page-number must not wrap round.
PageIndex NumberOf(const RenderOptions& o, PageIndex first, PageIndex page) {
  if (o.pageNumber == 0) return 0;
  const PageIndex start = o.pageNumber == -1 ? first : o.pageNumber;
  const PageIndex limit = std::numeric_limits<PageIndex>::max();
  return start > limit - (page - first) ? limit : start + (page - first);
}

// The encoding the ASCII screen reads the document in (chosen, else detected from its
// start), without cutting its rows.
platform::TextEncoding TextEncodingOf(const ascii::AsciiScreen& screen, const document::DocumentBuffer& doc) {
  ascii::TextModelOptions options;
  options.DocExt = doc.Ext();
  options.EmlMode = screen.EmlMode;
  options.Encoding = screen.Encoding;
  std::vector<std::uint8_t> head;
  const ascii::DisplayChoice choice = ascii::ChooseDocumentDisplay(doc, options, head).value_or(ascii::DisplayChoice{});
  return choice.kind == ascii::DisplayChoice::Kind::Converted ? choice.encoding : platform::TextEncoding::ShiftJis;
}

// The bytes the ASCII screen shows, as UTF-8.
std::string DecodedText(const ascii::AsciiScreen& screen, const document::DocumentBuffer& doc) {
  ascii::TextModelOptions options;
  options.DocExt = doc.Ext();
  options.EmlMode = screen.EmlMode;
  options.Encoding = screen.Encoding;
  options.DecodeMail = [](std::string_view raw, const std::atomic<bool>* stop) { return mail::DecodeMail(raw, stop); };
  std::string converted;
  const std::span<const std::uint8_t> raw = doc.Contiguous(doc.Length());
  // A final 0x00 shown as 0x1A is half of a UTF-16 code unit: UTF-16 reads the 0x00 it is,
  // as the ASCII screen does.
  std::span<const std::uint8_t> text = raw;
  std::vector<std::uint8_t> real;
  if (const document::Offset nul = doc.ShownNulAt();
      nul >= 0 && !doc.ShownNulWritten() && static_cast<std::uint64_t>(nul) < raw.size()) {
    real.assign(raw.begin(), raw.end());
    real[static_cast<std::size_t>(nul)] = 0;
    if (ascii::ChooseDisplay(real, options).Utf16()) text = real;
  }
  if (ascii::ConvertForDisplay(text, options, converted)) return platform::codepage::ToUtf8(converted);
  return platform::codepage::ToUtf8(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
}

// Where one rendering's bytes go: standard output, or a file that appears only when every
// byte of it was written (a full disk leaves no truncated output behind).
class Sink {
 public:
  Sink(const RenderOptions& o, std::ostream& out) : path_(o.out), out_(out) {}
  [[nodiscard]] bool ToStandardOutput() const { return path_ == "-"; }
  // Made before the work, so an output that cannot be written stops it early.
  bool Open(std::ostream& err) {
    if (ToStandardOutput() || file_.Open(path_)) return true;
    Report(err);
    return false;
  }
  bool Write(const char* data, std::size_t size) {
    if (!ToStandardOutput()) return file_.Write(data, size);
    out_.write(data, static_cast<std::streamsize>(size));
    return static_cast<bool>(out_);
  }
  int Finish(std::ostream& err) {
    const bool ok = ToStandardOutput() ? static_cast<bool>(out_.flush()) : file_.Commit();
    if (ok) return kDone;
    Report(err);
    return kNotWritable;
  }

 private:
  void Report(std::ostream& err) const {
    if (ToStandardOutput()) err << "tyld-render: cannot write the standard output\n";
    else err << "tyld-render: cannot write '" << path_ << "': " << file_.Error() << "\n";
  }
  std::string path_;
  std::ostream& out_;
  platform::OutputFile file_;
};

// The PDF engine writes its trailer last; a file without it was cut short (a full disk
// under the temporary folder), which the engine does not report.
bool IsWholePdf(QFile& pdf) {
  constexpr qint64 kTail = 64;
  if (pdf.size() < kTail || !pdf.seek(pdf.size() - kTail)) return false;
  return pdf.read(kTail).contains("%%EOF");
}

// Text pages written by our own PDF canvas, laid out for the printer as Qt's engine would
// place them; false when the document draws something that canvas cannot (another font, a
// character without a glyph, a line) or the file could not be written: Qt's engine then
// writes it all again.
bool WriteOwnPdf(QPrinter& printer, QFileDevice& file, const RenderOptions& o, PageIndex first, PageIndex last,
                 const QString& docName, const DrawPage& draw) {
  const int res = printer.resolution();
  const QPageLayout layout = printer.pageLayout();
  const QRect paint = layout.paintRectPixels(res);
  const QRect full = layout.fullRectPoints();
  const platform::PdfPageGeometry geometry{static_cast<double>(full.width()), static_cast<double>(full.height()),
                                           paint.left() * 72.0 / res, paint.top() * 72.0 / res, res};
  platform::PdfCanvas canvas(file, &printer, platform::DeviceMetricsOf(printer), geometry);
  for (PageIndex page = first; page <= last && canvas.Supported(); ++page) {
    if (page > first) canvas.NewPage();
    draw(canvas, page - 1, NumberOf(o, first, page));
  }
  return canvas.Finish(docName, QStringLiteral("Tyld")) && file.flush();
}

int WritePdf(QPrinter& printer, bool realPrinter, const RenderOptions& o, PageIndex first, PageIndex last,
             const QString& docName, const DrawPage& draw, std::ostream& out, std::ostream& err) {
  // The printer writes a temporary file, copied to the output once it is whole: the output
  // is never left half-written, and its name need not be valid UTF-8.
  QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/tyld-render-XXXXXX.pdf"));
  Sink sink(o, out);
  bool written = false;
  if (!realPrinter) {
    if (!sink.Open(err)) return kNotWritable;
    if (!temp.open()) {
      err << "tyld-render: cannot make a temporary file in '" << QDir::tempPath().toStdString() << "'\n";
      return kNotWritable;
    }
    written = WriteOwnPdf(printer, temp, o, first, last, docName, draw);
    if (!written) {
      temp.resize(0);
      printer.setOutputFileName(temp.fileName());
    }
    temp.close();
  }
  if (!written) {
    const platform::PrintJobResult r =
        platform::RunPrintJob(printer, docName, last - first + 1, [&](platform::Canvas& canvas, std::int64_t i) {
          draw(canvas, first - 1 + i, NumberOf(o, first, first + i));
          return true;
        });
    if (!r.started) {
      err << "tyld-render: cannot write '" << (realPrinter ? o.printer : o.out) << "'\n";
      return kNotWritable;
    }
    if (realPrinter) return kDone;
  }
  QFile pdf(temp.fileName());
  if (!pdf.open(QIODevice::ReadOnly) || !IsWholePdf(pdf) || !pdf.seek(0)) {
    err << "tyld-render: the PDF could not be written whole in '" << QDir::tempPath().toStdString()
        << "' (no room?)\n";
    return kNotWritable;
  }
  constexpr qint64 kChunk = qint64{1} << 20;
  bool ok = true;
  while (ok && !pdf.atEnd()) {
    const QByteArray bytes = pdf.read(kChunk);
    ok = !bytes.isEmpty() && sink.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  return sink.Finish(err);
}

int WritePngs(QPrinter& printer, const RenderOptions& o, PageIndex first, PageIndex last, const DrawPage& draw,
              std::ostream& err) {
  const int res = printer.resolution();
  const QPageLayout layout = printer.pageLayout();
  const QRect full = layout.fullRectPixels(res);
  const QRect paint = layout.paintRectPixels(res);
  const double k = static_cast<double>(o.dpi) / res;
  // A run that fails part way takes back the pages it wrote: no partial set is left.
  std::vector<std::string> written;
  const auto takeBack = [&written] {
    for (const std::string& path : written) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
    return kNotWritable;
  };
  for (PageIndex page = first; page <= last; ++page) {
    QImage image(static_cast<int>(full.width() * k), static_cast<int>(full.height() * k), QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(static_cast<int>(o.dpi / 0.0254));
    image.setDotsPerMeterY(static_cast<int>(o.dpi / 0.0254));
    {
      QPainter p(&image);
      p.setRenderHint(QPainter::TextAntialiasing);
      p.scale(k, k);
      p.translate(paint.topLeft());
      platform::QtCanvas canvas(p, platform::DeviceMetricsOf(printer));
      draw(canvas, page - 1, NumberOf(o, first, page));
    }
    const std::string path = o.out + QStringLiteral("-%1.png").arg(page, 4, 10, QLatin1Char('0')).toStdString();
    QByteArray png;
    QBuffer buffer(&png);
    platform::OutputFile file;
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
      err << "tyld-render: cannot make the image of page " << page << "\n";
      return takeBack();
    }
    if (!file.Open(path) || !file.Write(png.constData(), static_cast<std::size_t>(png.size())) || !file.Commit()) {
      err << "tyld-render: cannot write '" << path << "': " << file.Error() << "\n";
      return takeBack();
    }
    written.push_back(path);
  }
  return kDone;
}

int WriteText(const std::string& text, const RenderOptions& o, std::ostream& out, std::ostream& err) {
  Sink sink(o, out);
  if (!sink.Open(err)) return kNotWritable;
  sink.Write(text.data(), text.size());
  return sink.Finish(err);
}

// Writes the text of pages first..last as it goes, in chunks of about a megabyte: the text
// of a big document is never held whole, and the pages (a few kilobytes each) do not cost
// a system call each.
int WritePageTexts(pages::PagedScreen& screen, const RenderOptions& o, PageIndex first, PageIndex last, std::ostream& out,
                   std::ostream& err) {
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  Sink sink(o, out);
  if (!sink.Open(err)) return kNotWritable;
  std::string chunk;
  chunk.reserve(kChunk + kChunk / 4);
  bool ok = true;
  for (PageIndex page = first; page <= last && ok; ++page) {
    chunk += screen.PageText(page - 1, NumberOf(o, first, page));
    if (chunk.size() >= kChunk || page == last) {
      ok = sink.Write(chunk.data(), chunk.size());
      chunk.clear();
    }
  }
  return sink.Finish(err);
}

}  // namespace

int RunRender(const RenderOptions& given, const pages::Workspace& workspace, std::ostream& out, std::ostream& err) {
  RenderOptions o = given;
  const std::string name(document::FinalComponent(o.file));
  if (o.out.empty() && o.find) {
    o.out.assign(1, '-');
  } else if (o.out.empty()) {
    switch (o.format) {
      case Format::Pdf: o.out = name + ".pdf"; break;
      case Format::Png: o.out = name; break;
      default: o.out.assign(1, '-');  // assign(): GCC 12 misreads "-" here (-Wrestrict)
    }
  }
  if (o.format == Format::Png && o.out == "-") {
    err << "tyld-render: --out - cannot take PNG images; give a file prefix\n";
    return kUsageError;
  }
  if (o.format == Format::Decoded && o.screen == Screen::Binary) {
    err << "tyld-render: --format decoded is the ASCII screen's text; leave out --screen binary\n";
    return kUsageError;
  }
  // Settings: the named file, else YDsettei.bin here when present, else the defaults.
  const std::string settingsPath = o.settingsPath.empty() ? std::string("YDsettei.bin") : o.settingsPath;
  if (!LoadSettings(settingsPath, !o.settingsPath.empty(), workspace, err)) return kUsageError;
  settings::LiveSettings& live = workspace.live;
  live.AscLineBreakRules = o.lineBreakRules >= 0 ? o.lineBreakRules == 1
                                                 : settings::ReadLineBreakRules(settings::SideOptionsPath(settingsPath));
  if (o.orientation != 0)
    (o.screen == Screen::Ascii ? live.AscOrientation : live.BinOrientation) = settings::OrientationFromCode(o.orientation);

  document::StartupState& start = workspace.startup;
  start.StartMode = 2;
  start.DfPath = o.file;
  start.PrintName = o.printName.value_or(name);
  start.ColourTagMode = o.colTag ? 1 : 0;

  platform::PrinterSelection& selection = workspace.printers;
  const bool realPrinter = !o.printer.empty();
  if (!selection.Initialise({live.unprint.top, live.unprint.bottom, live.unprint.left, live.unprint.right},
                            QString::fromStdString(o.printer))) {
    err << "tyld-render: --printer: no printer named '" << o.printer << "'\n";
    return kNotWritable;
  }
  QPrinter& printer = *selection.Printer();
  ascii::AsciiScreen asciiScreen(workspace);
  binary::BinaryScreen binaryScreen(workspace);
  pages::PagedScreen& screen = o.screen == Screen::Ascii ? static_cast<pages::PagedScreen&>(asciiScreen) : binaryScreen;
  selection.SetOrientation(static_cast<int>(screen.PageOrientation()));

  document::DocumentBuffer& doc = workspace.document;
  // The bytes are read as the pages drawn ask for them: a page of any file costs its own.
  doc.LoadDataFile(o.file);
  if (doc.Length() == 0) {
    err << "tyld-render: " << ascii::kMissingOrEmptyFileMessage << " (" << o.file << ")\n";
    return kNothingToPrint;
  }

  if (o.screen == Screen::Ascii || o.binaryFollowsEncoding) {
    asciiScreen.NewDocument();
    asciiScreen.Encoding = o.encoding;
  }
  if (o.screen == Screen::Binary && o.binaryFollowsEncoding) {
    live.BinColumnFollowsText = true;
    live.AscTextEncoding = TextEncodingOf(asciiScreen, doc);
  }
  // The decoded text needs no rows: a mail is decoded once, for it.
  if (o.format == Format::Decoded) return WriteText(DecodedText(asciiScreen, doc), o, out, err);
  // The search reads the bytes as the rows are cut, not again after.
  if (o.find) asciiScreen.SearchAhead(FindState(*o.find));
  PageIndex current = 0;
  for (const pages::ScreenMessage& m : screen.Rebuild(printer, current)) err << "tyld-render: " << m.text << "\n";
  if (const std::string refusal = screen.Refusal(); !refusal.empty()) {
    err << "tyld-render: " << refusal << "\n";
    return kNothingToPrint;
  }
  if (o.find) {
    Sink sink(o, out);
    if (!sink.Open(err)) return kNotWritable;
    const std::int64_t rowsPerSheet =
        static_cast<std::int64_t>(asciiScreen.Rows().linesPerPage) * ascii::ColumnsPerSheet(live.ascii, asciiScreen.layout);
    bool written = true;
    const bool done = WriteHits(asciiScreen, *o.find, rowsPerSheet, [&](std::string_view s) {
      written = sink.Write(s.data(), s.size());
      return written;
    });
    if (!done && written) {  // the text could not be read to its end: no partial list
      err << "tyld-render: cannot read '" << o.file << "'\n";
      return kNothingToPrint;
    }
    return sink.Finish(err);
  }
  const PageIndex pageCount = screen.PageCount();
  const QString docName = screen.JobName();
  const DrawPage draw = [&](platform::Canvas& canvas, PageIndex page, PageIndex number) {
    pages::PageDraw d;
    d.page = page;
    d.number = number;
    d.colour = !o.mono;
    screen.DrawPage(canvas, d);
  };
  if (pageCount <= 0) {
    err << "tyld-render: 有効なデータがありません。\n";
    return kNothingToPrint;
  }
  // A range reaching past the document is cut to it; one wholly beyond it is an error.
  if (o.firstPage > pageCount) {
    err << "tyld-render: --pages: the document has " << pageCount << " page(s)\n";
    return kUsageError;
  }
  const PageIndex first = o.firstPage;
  const PageIndex last = o.lastPage == 0 ? pageCount : std::min(o.lastPage, pageCount);
  switch (o.format) {
    case Format::Pdf: return WritePdf(printer, realPrinter, o, first, last, docName, draw, out, err);
    case Format::Png: return WritePngs(printer, o, first, last, draw, err);
    case Format::Txt: return WritePageTexts(screen, o, first, last, out, err);
    case Format::Decoded: break;
  }
  return kDone;
}

}  // namespace tyld::render
