#pragma once
// The one document: the loaded bytes and their names. Both screens read it; loading or
// pasting replaces its content and emits Loaded, an edit (or its undo and redo) changes
// bytes in place and emits Changed with the range it changed.
//
// A file's bytes stay in the file: they are read on demand (a block cache over positioned
// reads), so a file of any size costs what is shown of it. Small files and pasted data are
// held in memory. Edits are an overlay of written bytes that every read applies.
#include <QObject>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/byte_block.h"
#include "document/byte_source.h"
#include "document/edit_history.h"
#include "document/startup_state.h"
#include "platform/positioned_file.h"

namespace tyld::document {

enum class BufferError {
  None,
  AllocateFailed,    // pasted data could not be had
  ReallocateFailed,  // appended data could not be had
};

// Text and caption of the message the main frame shows for an error (empty for None).
// AllocateFailed and ReallocateFailed are shown with OK and Cancel.
struct BufferMessage {
  std::string_view text;
  std::string_view caption;
};
[[nodiscard]] BufferMessage MessageFor(BufferError e);

inline constexpr char kPasteName[] = "ﾍﾟｰｽﾄﾃﾞｰﾀ";

// A byte the user writes: its offset in the data and its new value.
struct ByteWrite {
  Offset offset = 0;
  std::uint8_t value = 0;
};

class DocumentBuffer : public QObject {
  Q_OBJECT
 public:
  DocumentBuffer();
  ~DocumentBuffer() override;

  // Bytes of the data (0: nothing loaded).
  [[nodiscard]] Offset Length() const { return length_; }
  // Reads bytes [offset, offset + out.size()) with the edits applied: the count read, fewer
  // past the data's end or where a file got shorter since it was loaded; -1 when the file
  // cannot be read there. Safe from several threads while no edit runs (Busy()).
  Offset Read(Offset offset, std::span<std::uint8_t> out) const;
  // The same into a new vector, cut to what could be read.
  [[nodiscard]] std::vector<std::uint8_t> ReadRange(Offset offset, Offset count) const;
  // Where bytes other than 0 may start at or after `offset` (at most Length()): every byte
  // before it reads 0, as a sparse file's holes do, so a scan for other bytes skips them.
  [[nodiscard]] Offset NextData(Offset offset) const;

  // The data as it is now, for a reader on another thread: later edits, loads and clears
  // leave it as it was (it shares the file reader and copies the edits).
  class Snapshot {
   public:
    [[nodiscard]] Offset Length() const { return length_; }
    // As DocumentBuffer::Read and NextData.
    Offset Read(Offset offset, std::span<std::uint8_t> out) const;
    [[nodiscard]] Offset NextData(Offset offset) const;

   private:
    friend class DocumentBuffer;
    std::shared_ptr<const ByteSource> source_;
    Offset length_ = 0;
    Offset shownNulAt_ = -1;
    std::map<Offset, std::uint8_t> overlay_;
  };
  [[nodiscard]] Snapshot TakeSnapshot() const;

  // The data's first `count` bytes (at most Length()) as one block, for readers that still
  // need all of it in one piece; edits keep it current and new content drops it. Empty when
  // the memory cannot be had or a byte cannot be read. Safe from a reader thread while the
  // document is held.
  [[nodiscard]] std::span<const std::uint8_t> Contiguous(Offset count) const;

  [[nodiscard]] const std::string& Path() const { return path_; }          // where the overwrite-save writes (UTF-8)
  [[nodiscard]] const std::string& FullPath() const { return fullPath_; }  // path of the last loaded file
  [[nodiscard]] const std::string& Name() const { return name_; }          // file name with extension
  [[nodiscard]] const std::string& Ext() const { return ext_; }            // extension with its dot, or empty
  [[nodiscard]] const std::string& DisplayName() const { return displayName_; }  // title, save-as dialog
  // The identity of the loaded file when it was opened (none for data held in memory).
  [[nodiscard]] const platform::FileIdentity* LoadedIdentity() const;
  // The data's bytes are read from that file on demand (not held in memory).
  [[nodiscard]] bool ReadsFromFile() const { return file_ != nullptr; }
  // The file the bytes are read from has the size and modification time it had when loaded,
  // or when a save last wrote it: its bytes are still the data's. Always true for data held
  // in memory.
  [[nodiscard]] bool SourceUnchanged() const;

  // A loaded file's final 0x00 is shown and printed as 0x1A; saving gives the file its own
  // byte back unless an edit in effect wrote that byte. -1 when there is none.
  [[nodiscard]] Offset ShownNulAt() const { return shownNulAt_; }
  [[nodiscard]] bool ShownNulWritten() const { return shownNulWritten_; }

  // Writes the bytes as one undo step and emits Changed. Offsets outside the data, bytes
  // that cannot be read and values the byte already has are left out, except the final
  // byte shown for a 0x00: writing it decides what is saved. False (nothing emitted) when
  // nothing was written.
  bool WriteBytes(std::span<const ByteWrite> writes);
  // Takes the last edit back, or does the last undone one again; emit Changed. False
  // when there is none.
  bool Undo();
  bool Redo();
  [[nodiscard]] bool CanUndo() const { return history_.CanUndo(); }
  [[nodiscard]] bool CanRedo() const { return history_.CanRedo(); }
  // The data differs from the file as loaded or last saved by the overwrite-save.
  [[nodiscard]] bool Modified() const { return history_.Modified(); }
  // The overwrite-save wrote the data to Path(); `written` is the file that holds it now
  // (a new one when the save replaced the old), which a later overwrite-save must find there.
  void MarkSaved(const std::optional<platform::FileIdentity>& written = std::nullopt);
  // The file the data was read from, the one the overwrite-save may write over: none when
  // nothing was read (a missing, unreadable or non-regular file, or no load).
  [[nodiscard]] const std::optional<platform::FileIdentity>& LoadedFile() const { return loadedFile_; }
  // There is data to save, and a file the overwrite-save may write: data read from Path(),
  // or pasted data (saved at its own path). A file that could not be read left none.
  [[nodiscard]] bool HasDataToSave() const { return !path_.empty() && (loadedFile_ || pasted_); }
  // The offsets the edits in effect changed, ascending, with the bytes they now hold.
  [[nodiscard]] const std::map<Offset, std::uint8_t>& Overlay() const { return overlay_; }

  // Opens the file as the document's data (a missing, unreadable, empty or non-regular file
  // gives Length() 0), names the document after the path and emits Loaded. Files from
  // InMemoryBelow bytes on are read on demand; smaller ones at once.
  void LoadDataFile(const std::string& path);
  Offset InMemoryBelow = Offset{8} << 20;
  // Takes bytes made elsewhere (not read from a file) as the document's data, named after
  // `path`, and emits Loaded.
  void LoadBytes(std::span<const std::uint8_t> bytes, const std::string& path);

  // Cancels the load whose row build holds the bytes: the document holds nothing, as for
  // an empty file, and emits Loaded. False (nothing happens) when nothing holds the data or
  // it has edits.
  bool CancelLoad();
  // A reader on another thread holds the bytes: edits, undo, redo and pastes are refused
  // meanwhile, and AboutToReplace comes before the data goes (a load, a clear).
  void Hold(bool on);
  [[nodiscard]] bool Busy() const { return holds_ > 0; }

  // Paste asks whether to append only when there is data the ASCII screen took as text.
  [[nodiscard]] bool PasteAsksToAppend(bool shownAsText) const { return length_ != 0 && shownAsText; }
  // Puts clipboard bytes (cut at the first 0 byte) into the document: appended after
  // CR LF CR LF, or replacing it; either way followed by CR LF. Names it "ﾍﾟｰｽﾄﾃﾞｰﾀ" in
  // `workDir` and emits Loaded. On an error nothing is emitted.
  BufferError Paste(std::string_view clipboard, bool append, std::string_view workDir);
  // Back to no data and no names, as at start-up.
  void Clear();

 signals:
  // New content: a load (also of an empty or missing file) or a paste.
  void Loaded();
  // Bytes [first, end) of the data changed in place (an edit, undo or redo); the length did not.
  void Changed(qint64 first, qint64 end);
  // Modified() may have turned (after an edit, undo, redo, save, load or paste).
  void ModifiedChanged();
  // Busy() may have turned.
  void BusyChanged();
  // The data is about to be replaced or released; a holder lets go of it now.
  void AboutToReplace();

 private:
  void NameAfterPath(const std::string& path);
  // New content from `source` of `length` bytes: a final 0x00 is shown as 0x1A, no edits.
  void TakeSource(std::unique_ptr<ByteSource> source, Offset length);
  // Writes one byte's value into the overlay and the contiguous copy.
  void Put(Offset offset, std::uint8_t value);
  // Writes one side of a step and tells the views.
  void Apply(const EditStep& step, bool undo);
  // New content: no edits to undo, modified only when `modified`.
  void ResetHistory(bool modified);
  void DropContiguous();

  std::shared_ptr<const ByteSource> source_;  // shared with snapshots
  const FileSource* file_ = nullptr;  // source_ when it reads a file
  Offset length_ = 0;
  std::map<Offset, std::uint8_t> overlay_;
  std::string path_;
  std::string fullPath_;
  std::string name_;
  std::string ext_;
  std::string displayName_;
  Offset shownNulAt_ = -1;
  bool shownNulWritten_ = false;  // follows the edits, their undo and redo
  EditHistory history_;
  std::optional<platform::FileIdentity> loadedFile_;
  bool pasted_ = false;
  int holds_ = 0;

  mutable std::mutex contiguousMutex_;
  mutable ByteBlock contiguous_;
  mutable Offset contiguousBytes_ = 0;
};

// The name footers and the title give the document: the print name of the start-up for the
// file given at start-up, the document's own name for any file opened later.
[[nodiscard]] std::string PrintedName(const StartupState& start, const DocumentBuffer& doc);

}  // namespace tyld::document
