#pragma once
// The printer set-up dialog: which printer, which paper, and the orientation of the screen
// it was opened for. Values in, values out; the main window applies them.
#include <QDialog>
#include <QList>
#include <QPageSize>
#include <QStringList>
#include <functional>

#include "settings/page_format.h"

class QComboBox;
class QRadioButton;

namespace tyld::app {

struct PrinterSetupValues {
  QString printer;  // a system printer's name; empty: the built-in PDF printer
  QPageSize paper;
  settings::Orientation orientation = settings::Orientation::Portrait;
};

class PrinterSetupDialog : public QDialog {
  Q_OBJECT
 public:
  // printers: the system printers offered besides the PDF printer; paperOf: the paper sizes a
  // printer offers. Controls are named "printer", "paper", "portrait" and "landscape".
  using PaperSizes = std::function<QList<QPageSize>(const QString& printer)>;
  PrinterSetupDialog(const QString& screenName, const PrinterSetupValues& values, const QStringList& printers,
                     PaperSizes paperOf, QWidget* parent = nullptr);
  [[nodiscard]] PrinterSetupValues Values() const;

 private:
  // The paper list of the chosen printer, keeping the paper when the printer has it.
  void FillPaper(const QPageSize& keep);

  PaperSizes paperOf_;
  QComboBox* printer_ = nullptr;
  QComboBox* paper_ = nullptr;
  QRadioButton* portrait_ = nullptr;
  QRadioButton* landscape_ = nullptr;
  QList<QPageSize> sizes_;
};

// The name the list shows for the built-in PDF printer.
inline constexpr char kPdfPrinterEntry[] = "PDF（ファイルへ出力）";

}  // namespace tyld::app
