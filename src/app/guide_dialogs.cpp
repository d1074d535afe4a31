/*
 * GuideDialog builds a small dialog from a caption, a list of lines and a button label: each line
 * becomes its own word-wrapped label, stacked top to bottom, with one centred button under them
 * that accepts the dialog. The three factory functions below build such dialogs with fixed text
 * and differ only in caption, lines and button label.
 */
#include "app/guide_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tyld::app {

GuideDialog::GuideDialog(const QString& caption, const QStringList& lines, const QString& button,
                         QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(caption);
  // Given the dialog as parent, the layout installs itself on it, and the labels and button are
  // children too, so the dialog deletes them all.
  auto* layout = new QVBoxLayout(this);
  for (const QString& line : lines) {
    auto* label = new QLabel(line, this);
    label->setWordWrap(true);
    layout->addWidget(label);
  }
  auto* ok = new QPushButton(button, this);
  // As the default button, it is pressed by Enter, which also accepts the dialog.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // With a fixed width and word wrap, long lines wrap within 640 pixels instead of widening the
  // dialog.
  setFixedWidth(640);
}

GuideDialog* MakeDfTypeGuide(QWidget* parent) {
  // The dialog is returned unshown for the caller to open; with a non-null parent, Qt deletes it
  // together with that parent.
  return new GuideDialog(
      QStringLiteral("DF タイプ指定ガイド"),
      {QStringLiteral("本ソフトは主に当方のソフトからテキストファイル渡しで印刷指令するためのものです。"),
       QStringLiteral("このときカラー指定のため、html 形式のカラータグをテキストファイルに組み込むことがあります。"),
       QStringLiteral("これを正常に処理するようにしたのが「印刷用ファイルを開く」です。"),
       QStringLiteral("当方のソフトから出力した印刷用ファイルをチェックするときのみこのメニューを使用ください。"),
       QStringLiteral("通常のファイルを印刷するときは「一般ファイルを開く」メニューを使用ください。"),
       QStringLiteral("「ﾌｧｲﾙ」メニューの最近使ったファイルから開くと、かならず「一般ファイル」として処理されます。")},
      QStringLiteral("OK"), parent);
}

GuideDialog* MakeOrientationGuide(QWidget* parent) {
  return new GuideDialog(
      QStringLiteral("印刷方向設定ガイド"),
      {QStringLiteral("本ソフトでは、アスキー画面とバイナリ画面では別々な印刷方向を設定できるようになっています。"),
       QStringLiteral("そのため、それぞれの画面でプリンタ設定すると、プリンタ選択は両画面に対し有効ですが、印刷する方向はその画面だけに有効です。"),
       QStringLiteral("なお印刷方向は設定ファイルに保存されて次回起動時はデフォルト選択されます。")},
      QStringLiteral("クローズ"), parent);
}

GuideDialog* MakeSwInfo(QWidget* parent) {
  return new GuideDialog(
      QStringLiteral("ソフト情報 (ヨルダムⅡ バンドル版)"),
      {QStringLiteral("このソフトは当方のシェアウエアから起動して入力データや結果を印刷するためのものです。"),
       QStringLiteral("上流ソフトから自動起動し、印刷情報を自動的にセットするようになっています。"),
       QStringLiteral("一般的なファイル印刷ツールとして使用することもできます。"),
       QStringLiteral("連絡先：Tyld 開発チーム\nお問い合わせはプロジェクトの課題票までお寄せください。")},
      QStringLiteral("OK"), parent);
}

}  // namespace tyld::app
