#pragma once
// Saving the loaded data of the binary screen: overwriting the loaded file after a
// question, or writing it under a chosen name. Either writes the bytes unchanged and
// replaces the target only once they are all on disk; a failure leaves the target as it
// was and the data in memory. Other files a window writes (the byte-sequence result list)
// go through the same planned save.
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "document/document_buffer.h"
#include "platform/atomic_file.h"

class QWidget;

namespace tyld::tools {

// "上書き保存": asks, then writes to Path(). Only data read from a file is written, and only
// over that same file: a name that now leads to another file (or none) is not written.
// True when the file was written; the data then counts as saved.
bool SaveOverwrite(QWidget* owner, document::DocumentBuffer& doc);

// "名前を付けて保存": asks for a path (DisplayName() proposed) and, for a file that does
// not exist yet, whether to create it; then writes there. The document keeps its own path
// and name, and its changes still count as unsaved: its own file does not have them.
bool SaveAs(QWidget* owner, const document::DocumentBuffer& doc);

// Writes the data to the path and tells the user how it went.
bool WriteData(QWidget* owner, const document::DocumentBuffer& doc, const QString& path);
// The same through `writer` instead of write(2), so a test can stop a save at a chosen byte.
bool WriteData(QWidget* owner, const document::DocumentBuffer& doc, const QString& path,
               const platform::ChunkWriter& writer);

// One planned save of bytes to a path, the questions its plan needs asked first: writing
// through a symbolic link to the file it leads to, creating a file that does not exist
// (when `askCreate`), rewriting a file in place. With `loaded` only that file is written.
struct SaveRequest {
  QString path;
  std::span<const std::uint8_t> bytes;
  std::optional<platform::FileIdentity> loaded;
  bool askCreate = false;
};
struct SaveOutcome {
  bool asked = false;       // a question was answered No: nothing was written
  bool untouched = true;    // the target is as it was (always, unless an in-place write failed)
  bool notOpened = false;   // the failure came before the target was opened
  platform::FileWriteResult result;  // ok, or why not
};
[[nodiscard]] SaveOutcome SaveBytes(QWidget* owner, const SaveRequest& request);
[[nodiscard]] SaveOutcome SaveBytes(QWidget* owner, const SaveRequest& request,
                                    const platform::ChunkWriter& writer);

}  // namespace tyld::tools
