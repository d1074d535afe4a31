#pragma once
// Where the settings file lives, and reading, writing and defaulting it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "settings/page_format.h"
#include "settings/settings_record.h"

namespace tyld::settings {

struct SettingsPaths {
  std::string SettingsPath;  // <WorkDir>/YDsettei.bin
  std::string WorkDir;       // also the directory of pasted data
  // False when the start could not use the file: the program runs on the defaults and
  // leaves the file (and tyld.ini beside it) as it found it.
  bool WriteAtClose = true;
};

using DirectoryTest = std::function<bool(const std::string& dir)>;

// A copy of the program in a folder of its own that the user may write (`usable(exeDir)`)
// keeps the rule of such copies: StartMode 0 uses the current directory, any other mode the
// executable's directory (one trailing separator dropped). An installed program (its
// folder a system one or not writable) uses `fallbackDir`, the per-user configuration
// directory the caller creates, in every start mode; so does a copy whose chosen directory
// cannot hold the file.
[[nodiscard]] SettingsPaths DeriveSettingsPath(int startMode, std::string_view currentDir,
                                               std::string_view exeDir,
                                               const DirectoryTest& usable,
                                               std::string_view fallbackDir);
// An installed program: its folder cannot hold the settings file.
[[nodiscard]] bool IsInstalledProgram(std::string_view exeDir, const DirectoryTest& usable);
// Moves a settings file (and tyld.ini beside it) that an installed program started from
// the desktop left in `homeDir` into `perUserDir`, once: only a plain file, and only while
// `perUserDir` holds none. True when it was taken over.
bool TakeOverSettingsFile(const std::string& homeDir, const std::string& perUserDir);

// A directory of the installed system (/usr, /bin, /sbin) that programs never write to.
[[nodiscard]] bool IsSystemDirectory(std::string_view dir);
// The directory is writable, not a system directory, and a settings file already in it is
// writable too.
[[nodiscard]] bool IsUsableSettingsDirectory(const std::string& dir);

// Record <-> live state (page formats, fonts, scales, orientations).
void ApplyRecord(const SettingsRecord& r, LiveSettings& live);
void CollectRecord(const LiveSettings& live, SettingsRecord& r);

// What became of one use of the settings file.
enum class FileAccess {
  Done,
  WrongSize,       // opened, but its size is outside 1511..1513 bytes
  Busy,            // another opener holds it
  NotRegularFile,  // a link, device, pipe, folder or a file with several names: left alone
  Failed,          // cannot be opened or created
};

// Opens the file exclusively (creating it empty when missing); Done when it was read and
// the record applied.
FileAccess ReadSettings(const std::string& path, SettingsRecord& r, LiveSettings& live);
// Reads the file for a program that must leave it alone: never created, locked or
// written, and judged by its size before reading, so a device or a huge file is never read
// whole and a pipe is not waited on. A 1511-byte file leaves the record's last byte as it
// was; of a 1513-byte file the last byte is ignored. The record is applied when read.
struct ReadOnlyLoad {
  enum class Result { Read, Unreadable, WrongSize } result = Result::Unreadable;
  std::uintmax_t size = 0;  // the file's size, for WrongSize
};
ReadOnlyLoad ReadSettingsReadOnly(const std::string& path, SettingsRecord& r, LiveSettings& live);
// Collects the live state and writes the 1512 bytes at offset 0 without truncating.
FileAccess WriteSettings(const std::string& path, SettingsRecord& r, const LiveSettings& live);
// Zeroes the record, resets to the defaults and writes the file anew at exactly the
// record's size.
FileAccess InitialiseSettings(const std::string& path, SettingsRecord& r, LiveSettings& live);
// Defaults into the live state and the record's own defaulted fields; placement,
// reserved bytes from 0x1CC and unused areas are kept.
void ResetToDefaults(SettingsRecord& r, LiveSettings& live);

// How long the start and the close wait for a file another instance holds: it writes
// 1512 bytes at its own close and lets go at once.
inline constexpr std::chrono::milliseconds kLockPatience{1500};

// The start's use of the file: read it; a file of a wrong size or a missing one is written
// anew with the defaults. A file held by another opener (after waiting `patience` for it),
// one that is not a plain file, or one that cannot be written leaves the defaults in
// memory and `paths.WriteAtClose` false. Done or the reason it failed.
FileAccess StartWithSettings(SettingsPaths& paths, SettingsRecord& r, LiveSettings& live,
                             std::chrono::milliseconds patience = kLockPatience);
// The close's write, waiting `patience` for a file another opener holds; Done also when
// the start said the file is not to be written (nothing is written then).
FileAccess CloseWithSettings(const SettingsPaths& paths, SettingsRecord& r, const LiveSettings& live,
                             std::chrono::milliseconds patience = kLockPatience);

// The message for a start (`atClose` false) or a close that could not use the file; empty
// for Done. The path is put on a line of its own after the first line.
struct FileAccessMessage {
  std::string text;
  std::string caption;
};
[[nodiscard]] FileAccessMessage MessageFor(FileAccess access, bool atClose, std::string_view path);

inline constexpr char kInitFailedText[] = "設定条件ﾌｧｲﾙの初期化に失敗しました。";
inline constexpr char kInitFailedGoesOnText[] = "設定は初期値で動作し、保存されません。";
inline constexpr char kInitFailedCaption[] = "確認要求";
inline constexpr char kFileBusyText[] = "設定条件ﾌｧｲﾙは他のﾌﾟﾛｸﾞﾗﾑが使用中です。";
inline constexpr char kNotRegularFileText[] = "設定条件ﾌｧｲﾙが通常のﾌｧｲﾙではありません（ﾘﾝｸなど）。ﾌｧｲﾙには触れません。";
inline constexpr char kNotSavedText[] = "設定は保存されませんでした。";
inline constexpr char kWriteFailedText[] = "設定条件ﾌｧｲﾙに書き込めません。";

}  // namespace tyld::settings
