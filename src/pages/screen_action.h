#pragma once
// What the main window asks of a screen: the actions of its menus and tool bar, and the
// few calls a change of window or settings needs.
class QWidget;

namespace tyld::pages {

enum class ScreenKind { Ascii, Binary };

enum class ScreenAction {
  // Every screen
  NextPage, PrevPage, FirstPage, LastPage, Next10, Prev10, Next50, Prev50, GoToPage,
  ScaleDouble, ScaleOriginal, ScaleHalf, ScaleFitWidth, ScaleFitPage,
  Font, FontReset, PageFormat, PageFormatReset,
  PrintMono, PrintColour, PrinterSetup,
  // The next and previous hit of the screen's own search
  NextHit, PrevHit,
  // The ASCII screen
  StringSearch, CancelStringSearch, Utf8On, Utf8Off, MailDecoded, MailRaw,
  EncodingAuto, EncodingShiftJis, EncodingEucJp, EncodingJis, EncodingUtf8, EncodingUtf16Le, EncodingUtf16Be,
  // The binary screen
  ByteSearch, CancelByteSearch, SequenceSearch, PositionCalculator, ByteEditor, Save, SaveAs,
  ColumnFollowsText,
};

class ScreenCommands {
 public:
  virtual ~ScreenCommands() = default;
  // False when the action is not one of this screen's.
  virtual bool Run(ScreenAction action) = 0;
  // Whether the action's menu item and tool button are enabled now.
  [[nodiscard]] virtual bool CanRun(ScreenAction action) const = 0;
  // Whether the action is the choice in force among its menu's radio items.
  [[nodiscard]] virtual bool IsChosen(ScreenAction /*action*/) const { return false; }
  // The window changed size or was drawn over.
  virtual void Repaint() = 0;
  // Fonts, layout and pages again from the current settings.
  virtual void Rebuild() = 0;
  [[nodiscard]] virtual QWidget& Widget() = 0;
  // The screen took the document's bytes as text when it last built from them (the ASCII
  // screen; a paste then asks whether to append).
  [[nodiscard]] virtual bool ShowsDataAsText() const { return false; }
};

}  // namespace tyld::pages
