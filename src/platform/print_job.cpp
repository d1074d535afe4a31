/*
 * Drives a QPrinter through one document: RunPrintJob begins a QPainter on it, wraps the painter
 * in a QtCanvas sized by DeviceMetricsOf, and hands each page index to the caller's drawing
 * function. AskPdfOutput picks the output file beforehand, through a path dialog that can be
 * swapped and is held in one function-local static.
 */
#include "platform/print_job.h"

#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPrinter>

#include "platform/printer.h"
#include "platform/qt_canvas.h"

namespace tyld::platform {
namespace {
// Starts empty, and while it is empty AskPdfOutput falls back to the Qt save dialog.
PdfPathDialog& PathDialog() {
  static PdfPathDialog dialog;
  return dialog;
}
}  // namespace

void SetPdfPathDialog(PdfPathDialog dialog) { PathDialog() = std::move(dialog); }

PrintJobResult RunPrintJob(QPrinter& printer, const QString& documentName, std::int64_t count,
                           const std::function<bool(Canvas&, std::int64_t)>& drawPage) {
  PrintJobResult result;
  printer.setDocName(documentName);
  printer.setCreator(QStringLiteral("Tyld"));
  QPainter painter;
  // When the painter cannot begin, the result stays at started false with 0 pages.
  if (!painter.begin(&printer)) return result;
  result.started = true;
  QtCanvas canvas(painter, DeviceMetricsOf(printer));
  for (std::int64_t i = 0; i < count; ++i) {
    if (i > 0 && !printer.newPage()) break;
    painter.save();
    const bool ok = drawPage(canvas, i);
    canvas.Flush();  // the page's last text, before its state goes
    painter.restore();
    // Counted before the check, so the page whose drawPage returned false is included: count 3
    // with false at index 1 gives pages 2.
    ++result.pages;
    if (!ok) break;
  }
  painter.end();
  return result;
}

bool AskPdfOutput(QWidget* parent, QPrinter& printer, bool isPdf, const QString& proposed) {
  if (!isPdf) return true;
  QString suggested = proposed.isEmpty() ? printer.outputFileName() : proposed;
  if (suggested.isEmpty()) suggested = QDir::current().filePath(QStringLiteral("tyld.pdf"));
  QString path;
  if (PathDialog()) {
    path = PathDialog()(suggested);
  } else {
    path = QFileDialog::getSaveFileName(parent, QStringLiteral("PDF ファイルに印刷"), suggested,
                                        QStringLiteral("PDF (*.pdf)"));
  }
  // An empty path is a cancel and leaves the printer's output file as it was.
  if (path.isEmpty()) return false;
  printer.setOutputFileName(path);
  return true;
}

}  // namespace tyld::platform
