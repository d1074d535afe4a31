/*
 * Makes and keeps the QPrinter that layouts measure and print on. PrinterSelection owns it
 * together with a flag that tells the built-in PDF printer from a system one. Initialise and
 * Choose build a new printer, Adopt takes one in, and the getters read its page layout. Free
 * functions list the system printers and their paper sizes, and turn any printer's paint area into
 * DeviceMetrics.
 */
#include "platform/printer.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace tyld::platform {

PrinterSelection::PrinterSelection() = default;
PrinterSelection::~PrinterSelection() = default;

std::unique_ptr<QPrinter> MakePdfPrinter(const PrintMarginsMm& m, const QString& outputPath) {
  // HighResolution is asked for, but the explicit 600 dpi below sets the resolution that
  // DeviceMetricsOf reports.
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setResolution(600);
  printer->setPageSize(QPageSize(QPageSize::A4));
  // With full page off, the paint area lies inside the margins, so these margins shrink the
  // printable area the layouts get.
  printer->setFullPage(false);
  printer->setPageMargins(QMarginsF(m.left, m.top, m.right, m.bottom), QPageLayout::Millimeter);
  printer->setOutputFileName(outputPath);
  printer->setPrinterName(QString());
  return printer;
}

bool PrinterSelection::Initialise(const PrintMarginsMm& margins, const QString& printerName) {
  QPrinterInfo info =
      printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
  if (!info.isNull()) {
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (printer->isValid()) {
      printer_ = std::move(printer);
      pdf_ = false;
      return true;
    }
  }
  // A named printer that is missing or invalid is a failure; only a request for the default falls
  // back to PDF.
  if (!printerName.isEmpty()) return false;
  printer_ = MakePdfPrinter(margins);
  pdf_ = true;
  return printer_ != nullptr;
}

QString PrinterSelection::Name() const {
  if (!printer_) return {};
  if (pdf_) return QStringLiteral("PDF");
  return printer_->printerName();
}

int PrinterSelection::Orientation() const {
  if (!printer_) return 1;
  return printer_->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

bool PrinterSelection::SetOrientation(int orientation) {
  if (!printer_) return false;
  // Any value other than 2 means portrait: SetOrientation(0) on a portrait printer gives want 1
  // and returns false.
  const int want = orientation == 2 ? 2 : 1;
  if (Orientation() == want) return false;
  printer_->setPageOrientation(want == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
  return true;
}

void PrinterSelection::SetPdfMargins(const PrintMarginsMm& m) {
  if (printer_ && pdf_)
    printer_->setPageMargins(QMarginsF(m.left, m.top, m.right, m.bottom), QPageLayout::Millimeter);
}

bool PrinterSelection::Choose(const QString& printerName, const QPageSize& paper, const PrintMarginsMm& pdfMargins) {
  // An empty name matches only a current PDF printer, and a non-empty one only a system printer of
  // that name; with no printer yet, nothing matches.
  const bool samePrinter = printer_ && (printerName.isEmpty() ? pdf_ : !pdf_ && printer_->printerName() == printerName);
  if (!samePrinter) {
    std::unique_ptr<QPrinter> next;
    if (printerName.isEmpty()) {
      next = MakePdfPrinter(pdfMargins);
    } else {
      const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
      // Failures return before printer_ is touched, so the old printer and its paper stay.
      if (info.isNull()) return false;
      next = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
      if (!next->isValid()) return false;
    }
    // The orientation is the screens' and is applied per screen: it goes along.
    if (printer_) next->setPageOrientation(printer_->pageLayout().orientation());
    printer_ = std::move(next);
    pdf_ = printerName.isEmpty();
  }
  // An invalid page size keeps the current paper.
  if (paper.isValid()) printer_->setPageSize(paper);
  return true;
}

QPageSize PrinterSelection::Paper() const { return printer_ ? printer_->pageLayout().pageSize() : QPageSize(); }

QStringList SystemPrinterNames() {
  QStringList names = QPrinterInfo::availablePrinterNames();
  const QString first = QPrinterInfo::defaultPrinterName();
  // The default goes first only when it is among the listed names; removeAll also drops any
  // duplicates of it.
  if (names.removeAll(first) > 0) names.prepend(first);
  return names;
}

QList<QPageSize> PaperSizesOf(const QString& printerName) {
  if (!printerName.isEmpty()) {
    const QList<QPageSize> offered = QPrinterInfo::printerInfo(printerName).supportedPageSizes();
    if (!offered.isEmpty()) return offered;
  }
  QList<QPageSize> sizes;
  for (const QPageSize::PageSizeId id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::JisB4,
                                         QPageSize::JisB5, QPageSize::Letter, QPageSize::Legal})
    sizes << QPageSize(id);
  return sizes;
}

DeviceMetrics DeviceMetricsOf(const QPrinter& printer) {
  // For the PDF printer, A4 at 600 dpi with 5 mm margins on each side gives a paint area about
  // 200/25.4*600, roughly 4724 pixels wide.
  const QRect r = printer.pageLayout().paintRectPixels(printer.resolution());
  DeviceMetrics caps;
  caps.width = r.width();
  caps.height = r.height();
  caps.dpiX = printer.resolution();
  caps.dpiY = printer.resolution();
  return caps;
}

DeviceMetrics PrinterSelection::Device() const { return printer_ ? DeviceMetricsOf(*printer_) : DeviceMetrics{}; }

void PrinterSelection::Adopt(std::unique_ptr<QPrinter> printer, bool pdf) {
  // A null printer leaves the current one and the PDF flag unchanged.
  if (!printer) return;
  printer_ = std::move(printer);
  pdf_ = pdf;
}

}  // namespace tyld::platform
