#include "tools/save_data.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <QApplication>
#include <QProgressDialog>
#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "tools/dialog_support.h"

namespace tyld::tools {
namespace {

const QString kCaptionConfirm = QStringLiteral("確認");
// The application's own name serves as the caption of file failures.
const QString kCaptionDefault = QStringLiteral("Tyld");
const QString kCaptionOverwrite = QStringLiteral("上書き保存");
const QString kCaptionSaveAs = QStringLiteral("名前を付けて保存");

long WriteSome(int fd, const std::uint8_t* data, std::size_t size) {
#ifdef _WIN32
  return _write(fd, data, static_cast<unsigned>(size));
#else
  return static_cast<long>(::write(fd, data, size));
#endif
}

bool Ask(QWidget* owner, const QString& text) {
  return platform::MessageBox(owner, text, kCaptionConfirm, platform::Buttons::YesNo) == platform::Answer::Yes;
}

// Data read on demand from a file this big or bigger is overwritten by writing only its
// changed bytes in place, after the in-place question: a crash-safe copy of it costs
// seconds (a disk takes some 100 MB/s with the flush) and as much free room again, while
// the patch costs what was changed.
constexpr document::Offset kPatchFrom = document::Offset{256} << 20;
// Copies this big show their progress; smaller ones are done before a dialog could help.
constexpr std::uint64_t kProgressFrom = std::uint64_t{4} << 20;

// The progress of a copy, with キャンセル where stopping leaves the target as it was.
class CopyProgress {
 public:
  CopyProgress(QWidget* owner, const QString& caption, const QString& path, std::uint64_t size, bool cancellable)
      : size_(size), cancellable_(cancellable) {
    if (size < kProgressFrom || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    dialog_ = std::make_unique<QProgressDialog>(owner);
    dialog_->setWindowTitle(caption);
    dialog_->setLabelText(QStringLiteral("ファイル %1 に書込んでいます。").arg(path));
    if (cancellable) {
      dialog_->setCancelButtonText(QStringLiteral("キャンセル"));
    } else {
      dialog_->setCancelButton(nullptr);
    }
    // Modal: nothing may edit the data while it is copied; setValue then keeps the
    // window painted and キャンセル answered.
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(300);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setRange(0, 1000);
    dialog_->setValue(0);
  }
  // Closing the dialog (Esc, the close box) counts too, but only where stopping is safe.
  [[nodiscard]] bool Cancelled() const { return cancellable_ && dialog_ != nullptr && dialog_->wasCanceled(); }
  void Reached(std::uint64_t done) {
    if (dialog_ == nullptr || size_ == 0) return;
    dialog_->setValue(static_cast<int>(done * 1000 / size_));
  }

 private:
  std::uint64_t size_;
  bool cancellable_;
  std::unique_ptr<QProgressDialog> dialog_;
};

// The document's bytes for a save, block by block, with the final 0x00 shown as 0x1A given
// back unless the user wrote that byte: saving without an edit leaves the file as it was.
// Bytes the source no longer has, or a source another program changed, stop the copy
// (kSourceChanged) before a wrong byte is kept; `checkAtEnd` is false when the copy goes
// into the source itself, which then changes by the save's own writes.
platform::SaveContent DocumentContent(const document::DocumentBuffer& doc, std::vector<std::uint8_t>& buffer,
                                      CopyProgress& progress, bool checkAtEnd) {
  platform::SaveContent content;
  content.size = static_cast<std::uint64_t>(doc.Length());
  content.next = [&doc, &buffer, &progress, checkAtEnd, size = content.size](
                     std::uint64_t offset, std::size_t max, std::span<const std::uint8_t>& block) {
    if (progress.Cancelled()) return ECANCELED;
    buffer.resize(max);
    const auto at = static_cast<document::Offset>(offset);
    if (doc.Read(at, buffer) != static_cast<document::Offset>(max))
      return doc.SourceUnchanged() ? EIO : platform::kSourceChanged;
    const document::Offset nul = doc.ShownNulAt();
    if (nul >= at && nul < at + static_cast<document::Offset>(max) && !doc.ShownNulWritten())
      buffer[static_cast<std::size_t>(nul - at)] = 0;
    const std::uint64_t done = offset + max;
    // Bytes read before a change are only known good once the source is seen unchanged after.
    if (done == size && checkAtEnd && !doc.SourceUnchanged()) return platform::kSourceChanged;
    progress.Reached(done);
    block = buffer;
    return 0;
  };
  return content;
}

// The edits in effect as runs of neighbouring bytes, the final 0x00 given back as above.
// `bytes` holds what the runs point into.
std::vector<platform::ByteRun> EditedRuns(const document::DocumentBuffer& doc, std::vector<std::uint8_t>& bytes) {
  const auto& overlay = doc.Overlay();
  bytes.clear();
  bytes.reserve(overlay.size());
  std::vector<std::pair<std::uint64_t, std::size_t>> starts;  // offset, index of its first byte
  document::Offset next = -1;
  for (const auto& [offset, value] : overlay) {
    if (offset != next) starts.emplace_back(static_cast<std::uint64_t>(offset), bytes.size());
    bytes.push_back(offset == doc.ShownNulAt() && !doc.ShownNulWritten() ? std::uint8_t{0} : value);
    next = offset + 1;
  }
  std::vector<platform::ByteRun> runs;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1].second : bytes.size();
    runs.push_back({starts[i].first, std::span(bytes).subspan(starts[i].second, end - starts[i].second)});
  }
  return runs;
}

// Plans the save and asks the questions its plan needs, except the in-place one. False with
// `out` telling why when it goes no further.
bool PlanAndAsk(QWidget* owner, const SaveRequest& request, std::uint64_t size, platform::SavePlan& plan,
                SaveOutcome& out) {
  plan = platform::PlanSave(request.path.toStdString(), size, request.loaded);
  if (plan.way == platform::SaveWay::Refused) {
    out.result = plan.refusal;
    out.notOpened = true;
    return false;
  }
  // The loaded file may be reached through a link: it is the same file. Any other link is
  // followed only when the user agrees, having seen where it leads.
  if (plan.throughLink && !request.loaded &&
      !Ask(owner, QStringLiteral("ファイル %1 は %2 へのリンクです。\nリンク先のファイルに書込みますか？")
                      .arg(request.path, QString::fromStdString(plan.target)))) {
    out.asked = true;
    return false;
  }
  // A mistyped name should not silently become a new file.
  if (!plan.identity && request.askCreate &&
      !Ask(owner, QStringLiteral("ファイル %1 は存在しません。\n作成しますか？").arg(request.path))) {
    out.asked = true;
    return false;
  }
  return true;
}

bool AskInPlace(QWidget* owner, const QString& path) {
  return Ask(owner, QStringLiteral("ファイル %1 は直接書き換えます。\n"
                                   "書込みが中断されるとファイルが壊れます。\n保存しますか？")
                        .arg(path));
}

// What the user is told of a failed write, and whether the target is as it was.
void Classify(SaveOutcome& out, bool inPlace) {
  if (out.result.ok) return;
  const std::string& e = out.result.error;
  out.notOpened = out.result.replaced || e.starts_with("create") || e.starts_with("open") || e.starts_with("lock");
  out.untouched = !inPlace || out.notOpened || e.starts_with("reserve") || e.starts_with("check");
}

// Saves the document's data as `request` says: a patch of its edits into the file it is
// read from where a copy would cost too much (`patchBig`: the overwrite-save), else a copy
// streamed from the data.
SaveOutcome SaveDocumentData(QWidget* owner, const document::DocumentBuffer& doc, const SaveRequest& request,
                             const QString& caption, bool patchBig, const platform::ChunkWriter& writer) {
  SaveOutcome out;
  // A source another program changed gives bytes of neither version: nothing is opened.
  if (!doc.SourceUnchanged()) {
    out.result.errorNumber = platform::kSourceChanged;
    out.result.contentFailed = true;
    out.notOpened = true;
    return out;
  }
  const auto size = static_cast<std::uint64_t>(doc.Length());
  platform::SavePlan plan;
  if (!PlanAndAsk(owner, request, size, plan, out)) return out;
  const platform::FileIdentity* source = doc.LoadedIdentity();
  const bool intoSource = source != nullptr && plan.identity && platform::SameFile(*plan.identity, *source);
  const bool intoLoaded = doc.ReadsFromFile() && request.loaded && plan.identity &&
                          platform::SameFile(*plan.identity, *request.loaded);
  const bool inPlace = plan.way == platform::SaveWay::InPlace;
  // Rewriting the file the data is read from changes nothing but the edits: only they are
  // written. Without the rights to replace it, so it goes for any size.
  const bool patch = intoLoaded && (inPlace || (patchBig && doc.Length() >= kPatchFrom));
  if ((inPlace || patch) && !AskInPlace(owner, request.path)) {
    out.asked = true;
    return out;
  }
  if (patch) {
    std::vector<std::uint8_t> bytes;
    const std::vector<platform::ByteRun> runs = EditedRuns(doc, bytes);
    out.result = platform::PatchFileInPlace(plan, runs, *request.loaded, platform::SystemPositionedWrite);
  } else {
    // Stopping a rewrite in place would leave a mixture: it runs to its end.
    CopyProgress progress(owner, caption, request.path, size, !inPlace);
    std::vector<std::uint8_t> buffer;
    const platform::SaveContent content = DocumentContent(doc, buffer, progress, !intoSource);
    out.result = inPlace ? platform::WriteFileInPlace(plan, content, writer)
                         : platform::WriteFileAtomically(plan, content, writer);
  }
  Classify(out, inPlace || patch);
  return out;
}

// Saves the data as `request` says and tells the user how it went; `written` gets the file
// that holds the data now.
bool SaveDocument(QWidget* owner, const document::DocumentBuffer& doc, const SaveRequest& request,
                  const QString& caption, bool patchBig, const platform::ChunkWriter& writer,
                  std::optional<platform::FileIdentity>* written = nullptr) {
  const QString& path = request.path;
  const SaveOutcome saved = SaveDocumentData(owner, doc, request, caption, patchBig, writer);
  if (saved.asked) return false;
  const platform::FileWriteResult& result = saved.result;
  if (result.replaced) {
    platform::MessageBox(
        owner,
        request.loaded
            ? QStringLiteral("ファイル %1 は読み込んだ後に削除されたか、別のファイルに置き換えられました。\n"
                             "上書き保存はできません。名前を付けて保存してください。")
                  .arg(path)
            : QStringLiteral("ファイル %1 は書込みの直前に別のファイルに置き換えられました。\n"
                             "ファイル %1 には書込んでいません。")
                  .arg(path),
        kCaptionDefault);
    return false;
  }
  // The user stopped the copy: the target is as it was, which is what was asked for.
  if (result.contentFailed && result.errorNumber == ECANCELED) return false;
  if (result.contentFailed && result.errorNumber == platform::kSourceChanged) {
    platform::MessageBox(owner,
                         QStringLiteral("ファイル %1 は読み込んだ後に他のプログラムで変更されました。\n"
                                        "ファイル %2 には書込んでいません。")
                             .arg(QString::fromStdString(doc.FullPath()), path),
                         kCaptionDefault);
    return false;
  }
  if (!result.ok) {
    // Nothing was written to a refused target, the writer replaces the target only after
    // every byte reached the disk, and a direct write fails on a full disk before the first
    // byte: then the old file is intact and the data can be saved again.
    const QString what = saved.notOpened ? QStringLiteral("ファイルのオープンに失敗しました。")
                                         : QStringLiteral("ファイル %1 の書込み中にエラーが発生しました。").arg(path);
    platform::MessageBox(owner,
                         QStringLiteral("%1\n%2").arg(what, QString::fromStdString(result.error)) +
                             (saved.untouched ? QStringLiteral("\nファイル %1 は変更されていません。").arg(path) : QString()),
                         kCaptionDefault);
    return false;
  }
  if (written != nullptr) *written = result.written;
  platform::MessageBox(owner, QStringLiteral("ファイル %1 に書込みました").arg(path), kCaptionConfirm);
  return true;
}

}  // namespace

SaveOutcome SaveBytes(QWidget* owner, const SaveRequest& request, const platform::ChunkWriter& writer) {
  SaveOutcome out;
  platform::SavePlan plan;
  if (!PlanAndAsk(owner, request, request.bytes.size(), plan, out)) return out;
  const bool inPlace = plan.way == platform::SaveWay::InPlace;
  if (inPlace && !AskInPlace(owner, request.path)) {
    out.asked = true;
    return out;
  }
  out.result = inPlace ? platform::WriteFileInPlace(plan, request.bytes, writer)
                       : platform::WriteFileAtomically(plan, request.bytes, writer);
  Classify(out, inPlace);
  return out;
}

SaveOutcome SaveBytes(QWidget* owner, const SaveRequest& request) { return SaveBytes(owner, request, WriteSome); }

bool WriteData(QWidget* owner, const document::DocumentBuffer& doc, const QString& path) {
  return WriteData(owner, doc, path, WriteSome);
}

bool WriteData(QWidget* owner, const document::DocumentBuffer& doc, const QString& path,
               const platform::ChunkWriter& writer) {
  return SaveDocument(owner, doc, {path, {}, std::nullopt, false}, kCaptionSaveAs, false, writer);
}

bool SaveOverwrite(QWidget* owner, document::DocumentBuffer& doc) {
  const QString path = QString::fromStdString(doc.Path());
  // A file that could not be read left nothing to save, and its name must not be written.
  if (!doc.HasDataToSave()) {
    platform::MessageBox(owner,
                         path.isEmpty() ? QStringLiteral("保存するデータがありません。")
                                        : QStringLiteral("ファイル %1 は読み込まれていないため、上書き保存できません。\n"
                                                         "ファイル %1 は変更されていません。")
                                              .arg(path),
                         kCaptionDefault);
    return false;
  }
  if (platform::MessageBox(owner, QStringLiteral("ファイル\n%1\nを上書きしていいですか？").arg(path),
                           kCaptionConfirm, platform::Buttons::YesNo) != platform::Answer::Yes)
    return false;
  // Pasted data has no file of its own yet: its path is written like a chosen one.
  std::optional<platform::FileIdentity> written;
  if (!SaveDocument(owner, doc, {path, {}, doc.LoadedFile(), false}, kCaptionOverwrite, true, WriteSome, &written))
    return false;
  doc.MarkSaved(written);
  return true;
}

bool SaveAs(QWidget* owner, const document::DocumentBuffer& doc) {
  if (!doc.HasDataToSave()) {
    platform::MessageBox(owner, QStringLiteral("保存するデータがありません。"), kCaptionDefault);
    return false;
  }
  const QString path = tools::AskSaveFileName(
      owner, {QStringLiteral("名前を付けて保存"), QString::fromStdString(doc.DisplayName()),
              {QStringLiteral("dat (*.dat)"), QStringLiteral("bmp (*.bmp)"), QStringLiteral("jpe (*.jpe)"),
               QStringLiteral("jpg (*.jpg)"), QStringLiteral("gif (*.gif)"), QStringLiteral("All Files (*)")},
              QStringLiteral("dat")});
  if (path.isEmpty()) return false;
  // An existing file was already confirmed by the dialog; a new one is asked about.
  return SaveDocument(owner, doc, {path, {}, std::nullopt, true}, kCaptionSaveAs, false, WriteSome);
}

}  // namespace tyld::tools
