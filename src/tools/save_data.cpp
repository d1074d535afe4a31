#include "tools/save_data.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>

#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "tools/dialog_support.h"

namespace tyld::tools {
namespace {

const QString kCaptionConfirm = QStringLiteral("確認");
// The application's own name serves as the caption of file failures.
const QString kCaptionDefault = QStringLiteral("Tyld");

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

// A writer giving a final 0x00 that is shown as 0x1A its own byte back unless the user
// wrote that byte: saving without an edit leaves the file as it was.
platform::ChunkWriter DocumentWriter(const document::DocumentBuffer& doc, std::span<const std::uint8_t> data,
                                     const platform::ChunkWriter& writeSome) {
  const std::int64_t nul = doc.ShownNulAt();
  if (nul < 0 || nul >= static_cast<std::int64_t>(data.size()) || doc.ShownNulWritten()) return writeSome;
  const std::uint8_t* base = data.data();
  return [base, nul, writeSome](int fd, const std::uint8_t* p, std::size_t size) -> long {
    const std::int64_t offset = p - base;
    if (nul < offset || nul >= offset + static_cast<std::int64_t>(size)) return writeSome(fd, p, size);
    if (nul > offset) return writeSome(fd, p, static_cast<std::size_t>(nul - offset));  // up to the byte
    static const std::uint8_t kNul = 0;
    return writeSome(fd, &kNul, 1);
  };
}

// Saves the data as `request` says (its bytes are the document's) and tells the user how it
// went; `written` gets the file that holds the data now.
bool SaveDocument(QWidget* owner, const document::DocumentBuffer& doc, SaveRequest request,
                  const platform::ChunkWriter& writer, std::optional<platform::FileIdentity>* written = nullptr) {
  request.bytes = doc.Contiguous(doc.Length());
  const QString& path = request.path;
  SaveOutcome saved;
  // Bytes that cannot be read (a file cut short or gone since it was opened) are never
  // written as anything else; nothing is opened then.
  if (static_cast<std::int64_t>(request.bytes.size()) != doc.Length()) {
    saved.result.errorNumber = EIO;
    saved.result.error = "read " + doc.FullPath() + ": the loaded file changed or cannot be read";
  } else {
    saved = SaveBytes(owner, request, DocumentWriter(doc, request.bytes, writer));
  }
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
  const platform::SavePlan plan = platform::PlanSave(request.path.toStdString(), request.bytes.size(), request.loaded);
  if (plan.way == platform::SaveWay::Refused) {
    out.result = plan.refusal;
    out.notOpened = true;
    return out;
  }
  // The loaded file may be reached through a link: it is the same file. Any other link is
  // followed only when the user agrees, having seen where it leads.
  if (plan.throughLink && !request.loaded &&
      !Ask(owner, QStringLiteral("ファイル %1 は %2 へのリンクです。\nリンク先のファイルに書込みますか？")
                      .arg(request.path, QString::fromStdString(plan.target)))) {
    out.asked = true;
    return out;
  }
  // A mistyped name should not silently become a new file.
  if (!plan.identity && request.askCreate &&
      !Ask(owner, QStringLiteral("ファイル %1 は存在しません。\n作成しますか？").arg(request.path))) {
    out.asked = true;
    return out;
  }
  const bool inPlace = plan.way == platform::SaveWay::InPlace;
  if (inPlace && !Ask(owner, QStringLiteral("ファイル %1 は直接書き換えます。\n"
                                            "書込みが中断されるとファイルが壊れます。\n保存しますか？")
                                 .arg(request.path))) {
    out.asked = true;
    return out;
  }
  out.result = inPlace ? platform::WriteFileInPlace(plan, request.bytes, writer)
                       : platform::WriteFileAtomically(plan, request.bytes, writer);
  if (!out.result.ok) {
    const std::string& e = out.result.error;
    out.notOpened = out.result.replaced || e.starts_with("create") || e.starts_with("open") || e.starts_with("lock");
    out.untouched = !inPlace || out.notOpened || e.starts_with("reserve");
  }
  return out;
}

SaveOutcome SaveBytes(QWidget* owner, const SaveRequest& request) { return SaveBytes(owner, request, WriteSome); }

bool WriteData(QWidget* owner, const document::DocumentBuffer& doc, const QString& path) {
  return WriteData(owner, doc, path, WriteSome);
}

bool WriteData(QWidget* owner, const document::DocumentBuffer& doc, const QString& path,
               const platform::ChunkWriter& writer) {
  return SaveDocument(owner, doc, {path, {}, std::nullopt, false}, writer);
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
  if (!SaveDocument(owner, doc, {path, {}, doc.LoadedFile(), false}, WriteSome, &written)) return false;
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
  return SaveDocument(owner, doc, {path, {}, std::nullopt, true}, WriteSome);
}

}  // namespace tyld::tools
