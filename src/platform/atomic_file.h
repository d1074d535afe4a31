#pragma once
// Writing a whole file so that the target is never left truncated or half-written: the
// bytes go to a new file beside the target, reach the disk, and only then replace it.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/positioned_file.h"

namespace tyld::platform {

struct FileWriteResult {
  bool ok = false;
  int errorNumber = 0;  // errno of the step that failed
  std::string error;    // "<step> <path>: <system text>", empty on success
  // The name no longer leads to the file the save was planned for (or loaded from): it
  // was removed, replaced or made a link. Nothing was written.
  bool replaced = false;
  std::optional<FileIdentity> written;  // the file that now holds the bytes, on success
  // The content could not be had (ECANCELED: the user stopped the save); the target is as
  // it was unless it was being rewritten in place.
  bool contentFailed = false;
};

// The errno value of a save whose data's source (or target) changed under it.
#ifdef ESTALE
inline constexpr int kSourceChanged = ESTALE;
#else
inline constexpr int kSourceChanged = 116;  // the value of ESTALE where it is defined
#endif

// The content of a save, handed out in order a block at a time, so that no whole copy of
// it is needed. `next` points `block` at the bytes from `offset` on (1 to `max` of them,
// valid until the next call) and returns 0, or an errno value that stops the save.
struct SaveContent {
  std::uint64_t size = 0;
  std::function<int(std::uint64_t offset, std::size_t max, std::span<const std::uint8_t>& block)> next;
};
// Content held in memory, handed out without a copy.
[[nodiscard]] SaveContent ContentOf(std::span<const std::uint8_t> bytes);

struct SavePlan;

// Writes `bytes` as the whole content of `path` (UTF-8): PlanSave, then the replacement
// below whatever the plan says. A symbolic link is followed and its target replaced.
[[nodiscard]] FileWriteResult WriteFileAtomically(const std::string& path,
                                                  std::span<const std::uint8_t> bytes);

// Same, with the low-level write replaced; it behaves like write(2): bytes written, or -1
// with errno set. Tests use it to simulate short writes and full disks.
using ChunkWriter = std::function<long(int fd, const std::uint8_t* data, std::size_t size)>;
[[nodiscard]] FileWriteResult WriteFileAtomically(const std::string& path,
                                                  std::span<const std::uint8_t> bytes,
                                                  const ChunkWriter& writer);

// Replaces the planned target with a new file holding `bytes`, written beside it. The
// target is reached through its folder without following a link in its name, and must
// still be the file the plan found (or still be absent for a new file), checked on the
// open file and again just before the rename; otherwise nothing is written (`replaced`).
// An existing target's permission bits, owner, group and extended attributes are kept
// where allowed. The new file has no access for others until it has the final mode. On
// failure the temporary file is removed and the target is untouched. The temporary file is
// ".<name>.tyld-save-<process id>-XXXXXX"; such files of this user left by a process that
// no longer runs are removed, nothing else.
[[nodiscard]] FileWriteResult WriteFileAtomically(const SavePlan& plan, std::span<const std::uint8_t> bytes,
                                                  const ChunkWriter& writer);
// The same with the content read block by block as it is written; content that fails
// (cancelled, its source changed) removes the temporary file and leaves the target as it was.
[[nodiscard]] FileWriteResult WriteFileAtomically(const SavePlan& plan, const SaveContent& content,
                                                  const ChunkWriter& writer);

// How a save of the target has to go, found before anything is written.
enum class SaveWay {
  Refused,   // the user may not write the target (or create it); nothing may be written
  Replace,   // a new file beside the target replaces it: old or new, never a mixture
  InPlace,   // only rewriting the file itself keeps it as it is; an interruption damages it
};
// Why a replacement would not keep the file as it is.
enum class InPlaceReason { None, FolderNotWritable, HardLinks, Ownership, NoRoom };

struct SavePlan {
  SaveWay way = SaveWay::Refused;
  InPlaceReason reason = InPlaceReason::None;
  FileWriteResult refusal;  // errno and text when Refused (`replaced` when not the loaded file)
  std::string target;       // the path written: the given one, or where its link leads
  bool throughLink = false;  // the given name is a symbolic link to `target`
  std::optional<FileIdentity> identity;  // the file found at `target`; none: a new file
};

// Decides how `size` bytes can be saved to `path` (a symbolic link is followed). With
// `loaded`, the save goes over the file the data was loaded from: a name that now leads to
// another file, or to none, is refused as `replaced`.
[[nodiscard]] SavePlan PlanSave(const std::string& path, std::uint64_t size,
                                const std::optional<FileIdentity>& loaded = std::nullopt);

// Rewrites the planned target itself: the same inode, links, owner, group and mode. It is
// opened without following a link in its name and must be the file the plan found
// (`replaced` otherwise). Room for the new size is reserved first, so a full disk fails
// before a byte is written. Saves of one file by Tyld processes take turns.
[[nodiscard]] FileWriteResult WriteFileInPlace(const SavePlan& plan, std::span<const std::uint8_t> bytes,
                                               const ChunkWriter& writer);
// The same with the content read block by block; content failing part-way leaves the
// file part rewritten, so give it content that cannot be cancelled.
[[nodiscard]] FileWriteResult WriteFileInPlace(const SavePlan& plan, const SaveContent& content,
                                               const ChunkWriter& writer);

// Bytes to write at an offset of a file, the rest of it left as it is.
struct ByteRun {
  std::uint64_t offset = 0;
  std::span<const std::uint8_t> bytes;
};
// Writes like pwrite(2): bytes written at `offset`, or -1 with errno set. Tests use it to
// stop a patch part-way.
using PositionedWriter = std::function<long(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset)>;
[[nodiscard]] long SystemPositionedWrite(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset);

// Writes only `runs` into the planned target itself, the rest of the file untouched, and
// makes them durable: the cost is that of the runs, not of the file. The target is opened
// as WriteFileInPlace opens it and must still be the file the plan found with `expected`'s
// size and modification time (`replaced` when it is another file; `contentFailed` with
// ESTALE, nothing written, when it changed since). `written` is the file afterwards.
[[nodiscard]] FileWriteResult PatchFileInPlace(const SavePlan& plan, std::span<const ByteRun> runs,
                                               const FileIdentity& expected, const PositionedWriter& writer);
// PlanSave and then the rewrite, whatever way the plan chose.
[[nodiscard]] FileWriteResult WriteFileInPlace(const std::string& path,
                                               std::span<const std::uint8_t> bytes);

}  // namespace tyld::platform
