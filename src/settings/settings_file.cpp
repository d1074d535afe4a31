#include "settings/settings_file.h"

#include <cstring>
#include <type_traits>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/file_access.h"
#include "settings/exclusive_file.h"
#include "settings/side_options.h"
#include "settings/value_ranges.h"

namespace tyld::settings {
namespace {

constexpr std::int64_t kMinFileSize = kRecordSize - 1;
constexpr std::int64_t kMaxFileSize = kRecordSize + 1;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string WithoutTrailingSeparator(std::string_view dir) {
  if (dir.size() > 1 && IsSeparator(dir.back())) dir.remove_suffix(1);
  return std::string(dir);
}

std::string Join(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.empty() || !IsSeparator(path.back())) path += '/';
  path += name;
  return path;
}

std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool Writable(const std::string& path) { return platform::MayWrite(path); }

}  // namespace

SettingsPaths DeriveSettingsPath(int startMode, std::string_view currentDir,
                                 std::string_view exeDir, const DirectoryTest& usable,
                                 std::string_view fallbackDir) {
  std::string dir = WithoutTrailingSeparator(startMode == 0 ? currentDir : exeDir);
  if (IsInstalledProgram(exeDir, usable) || dir.empty() || (usable && !usable(dir)))
    dir = WithoutTrailingSeparator(fallbackDir);
  return SettingsPaths{Join(dir, kSettingsFileName), dir};
}

bool IsInstalledProgram(std::string_view exeDir, const DirectoryTest& usable) {
  const std::string dir = WithoutTrailingSeparator(exeDir);
  return !dir.empty() && usable && !usable(dir);
}

bool TakeOverSettingsFile(const std::string& homeDir, const std::string& perUserDir) {
  namespace fs = std::filesystem;
  bool taken = false;
  for (const std::string_view name : {std::string_view(kSettingsFileName), std::string_view(kSideOptionsFileName)}) {
    const fs::path from = FsPath(Join(WithoutTrailingSeparator(homeDir), name));
    const fs::path to = FsPath(Join(WithoutTrailingSeparator(perUserDir), name));
    std::error_code ec;
    // A link or anything but a plain file is not ours to move; a per-user file wins.
    if (!fs::is_regular_file(fs::symlink_status(from, ec)) || fs::exists(fs::symlink_status(to, ec))) {
      if (name == kSettingsFileName) return false;
      continue;
    }
    fs::rename(from, to, ec);
    if (ec && fs::copy_file(from, to, ec)) fs::remove(from, ec);  // another file system
    taken = taken || name == kSettingsFileName;
  }
  return taken;
}

bool IsSystemDirectory(std::string_view dir) {
#ifdef _WIN32
  // Program Files and the Windows folder: an installed program's, whoever may write there.
  return platform::IsInProgramFolders(std::string(dir));
#else
  // An installed program lives in /usr or /bin; nothing writes its files there, not even
  // when run by root.
  const std::string d = WithoutTrailingSeparator(dir);
  return d == "/usr" || d.starts_with("/usr/") || d == "/bin" || d == "/sbin";
#endif
}

bool IsUsableSettingsDirectory(const std::string& dir) {
  std::error_code ec;
  if (IsSystemDirectory(dir) || !std::filesystem::is_directory(FsPath(dir), ec) || !Writable(dir))
    return false;
  const std::string file = Join(dir, kSettingsFileName);
  return !std::filesystem::exists(FsPath(file), ec) || Writable(file);
}

namespace {

// A stored code and its live value: the footer modes are enums on the live side, the
// same 32 bits in the record.
template <class To, class From>
void Assign(To& to, const From& from) {
  if constexpr (std::is_enum_v<To> != std::is_enum_v<From>) {
    if constexpr (std::is_enum_v<From>) to = static_cast<To>(static_cast<std::underlying_type_t<From>>(from));
    else to = static_cast<To>(from);
  } else {
    to = from;
  }
}

// The stored fields, paired record <-> live states; one list serves both directions.
template <class Record, class Copy, class... Live>
void ForEachStoredField(Record& r, Copy copy, Live&... live) {
  copy(r.UnprintTop, live.unprint.top...);
  copy(r.UnprintBottom, live.unprint.bottom...);
  copy(r.UnprintLeft, live.unprint.left...);
  copy(r.UnprintRight, live.unprint.right...);
  copy(r.AscMarginTop, live.ascii.AscMarginTop...);
  copy(r.AscMarginBottom, live.ascii.AscMarginBottom...);
  copy(r.AscMarginLeft, live.ascii.AscMarginLeft...);
  copy(r.AscColumnGap, live.ascii.AscColumnGap...);
  copy(r.AscLineSpacing, live.ascii.AscLineSpacing...);
  copy(r.AscDateMode, live.ascii.AscDateMode...);
  copy(r.AscPageNoMode, live.ascii.AscPageNoMode...);
  copy(r.AscLineNoMode, live.ascii.AscLineNoMode...);
  copy(r.AscFileNameMode, live.ascii.AscFileNameMode...);
  copy(r.AscColumns, live.ascii.AscColumns...);
  copy(r.AscCharsPerLine, live.ascii.AscCharsPerLine...);
  copy(r.AscLinesPerPage, live.ascii.AscLinesPerPage...);
  copy(r.AscTabWidth, live.ascii.AscTabWidth...);
  copy(r.AscFontScale, live.asciiFont.scale...);
  copy(r.AscFontChoice, live.asciiFont.choice...);
  copy(r.AscLogFont, live.asciiFont.logFont...);
  copy(r.BinMarginTop, live.binary.BinMarginTop...);
  copy(r.BinMarginBottom, live.binary.BinMarginBottom...);
  copy(r.BinMarginLeft, live.binary.BinMarginLeft...);
  copy(r.BinColumnGap, live.binary.BinColumnGap...);
  copy(r.BinLineSpacing, live.binary.BinLineSpacing...);
  copy(r.BinDateMode, live.binary.BinDateMode...);
  copy(r.BinPageNoMode, live.binary.BinPageNoMode...);
  copy(r.BinFileNameMode, live.binary.BinFileNameMode...);
  copy(r.BinColumns, live.binary.BinColumns...);
  copy(r.BinBlocksPerColumn, live.binary.BinBlocksPerColumn...);
  copy(r.BinCrLfMark, live.binary.BinCrLfMark...);
  copy(r.BinHexCase, live.binary.BinHexCase...);
  copy(r.BinFontScale, live.binaryFont.scale...);
  copy(r.BinFontChoice, live.binaryFont.choice...);
  copy(r.BinLogFont, live.binaryFont.logFont...);
}

// A stored code other than 1 and 2 reads as portrait and stays as it is in the file until
// the orientation is changed.
void StoreOrientation(std::int32_t& stored, Orientation value) {
  if (OrientationFromCode(stored) != value) stored = static_cast<std::int32_t>(value);
}

// Every stored field written from the live state, as for a new file.
void CollectEveryField(const LiveSettings& live, SettingsRecord& r) {
  ForEachStoredField(r, [](auto& stored, const auto& value) { Assign(stored, value); }, live);
  StoreOrientation(r.AscOrientation, live.AscOrientation);
  StoreOrientation(r.BinOrientation, live.BinOrientation);
}

}  // namespace

void ApplyRecord(const SettingsRecord& r, LiveSettings& live) {
  ForEachStoredField(r, [](const auto& stored, auto& value) { Assign(value, stored); }, live);
  live.AscOrientation = OrientationFromCode(r.AscOrientation);
  live.BinOrientation = OrientationFromCode(r.BinOrientation);
  live.unprint = Clamped(live.unprint);
  live.ascii = Clamped(live.ascii);
  live.binary = Clamped(live.binary);
  live.asciiFont = Clamped(live.asciiFont);
  live.binaryFont = Clamped(live.binaryFont);
}

void CollectRecord(const LiveSettings& live, SettingsRecord& r) {
  // A field that still reads as the live value keeps its stored bytes: a value taken into
  // range on reading is written back only once the user changes it.
  LiveSettings asRead;
  ApplyRecord(r, asRead);
  ForEachStoredField(
      r,
      [](auto& stored, const auto& value, const auto& read) {
        if (std::memcmp(&value, &read, sizeof value) != 0) Assign(stored, value);
      },
      live, asRead);
  StoreOrientation(r.AscOrientation, live.AscOrientation);
  StoreOrientation(r.BinOrientation, live.BinOrientation);
}

namespace {

FileAccess AccessOf(ExclusiveFile::OpenResult r) {
  switch (r) {
    case ExclusiveFile::OpenResult::Opened: return FileAccess::Done;
    case ExclusiveFile::OpenResult::Busy: return FileAccess::Busy;
    case ExclusiveFile::OpenResult::NotRegularFile: return FileAccess::NotRegularFile;
    case ExclusiveFile::OpenResult::Failed: break;
  }
  return FileAccess::Failed;
}

// Repeats `use` while the file is busy, for up to `patience`.
template <class Use>
FileAccess Patiently(std::chrono::milliseconds patience, Use use) {
  const auto until = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const FileAccess a = use();
    if (a != FileAccess::Busy || std::chrono::steady_clock::now() >= until) return a;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

FileAccess ReadSettings(const std::string& path, SettingsRecord& r, LiveSettings& live) {
  ExclusiveFile file;
  if (const FileAccess a = AccessOf(file.Open(path)); a != FileAccess::Done) return a;
  const std::int64_t size = file.Size();
  if (size < kMinFileSize || size > kMaxFileSize) return FileAccess::WrongSize;
  // A 1511-byte file leaves the record's last byte as it was.
  SettingsRecord read = r;
  if (file.ReadAtStart(&read, kRecordSize) < static_cast<std::size_t>(kMinFileSize)) return FileAccess::Failed;
  file.Close();
  r = read;
  ApplyRecord(r, live);
  return FileAccess::Done;
}

ReadOnlyLoad ReadSettingsReadOnly(const std::string& path, SettingsRecord& r, LiveSettings& live) {
  std::error_code ec;
  const std::filesystem::path fsPath = FsPath(path);
  std::ifstream in;
  if (std::filesystem::is_regular_file(fsPath, ec)) in.open(fsPath, std::ios::binary);
  if (!in.is_open()) return {};
  const std::uintmax_t size = std::filesystem::file_size(fsPath, ec);
  if (ec || size < static_cast<std::uintmax_t>(kMinFileSize) ||
      size > static_cast<std::uintmax_t>(kMaxFileSize))
    return {ReadOnlyLoad::Result::WrongSize, size};
  in.read(reinterpret_cast<char*>(&r), sizeof r);
  ApplyRecord(r, live);
  return {ReadOnlyLoad::Result::Read, size};
}

FileAccess WriteSettings(const std::string& path, SettingsRecord& r, const LiveSettings& live) {
  CollectRecord(live, r);
  ExclusiveFile file;
  if (const FileAccess a = AccessOf(file.Open(path)); a != FileAccess::Done) return a;
  return file.WriteAtStart(&r, kRecordSize) == static_cast<std::size_t>(kRecordSize) ? FileAccess::Done
                                                                                       : FileAccess::Failed;
}

namespace {
void ResetRecord(SettingsRecord& r, LiveSettings& live) {
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  ResetToDefaults(r, live);
}
}  // namespace

FileAccess InitialiseSettings(const std::string& path, SettingsRecord& r, LiveSettings& live) {
  ResetRecord(r, live);
  // Written anew at the record's size: a file of a wrong size left as it was would be
  // refused again at the next start, and every setting made meanwhile lost.
  ExclusiveFile file;
  if (const FileAccess a = AccessOf(file.Open(path)); a != FileAccess::Done) return a;
  return file.WriteAtStart(&r, kRecordSize) == static_cast<std::size_t>(kRecordSize) && file.Resize(kRecordSize)
             ? FileAccess::Done
             : FileAccess::Failed;
}

FileAccess StartWithSettings(SettingsPaths& paths, SettingsRecord& r, LiveSettings& live,
                             std::chrono::milliseconds patience) {
  FileAccess a = Patiently(patience, [&] { return ReadSettings(paths.SettingsPath, r, live); });
  // Only a file that was opened and found unusable, or a missing one, is written anew; a
  // busy one holds another instance's settings, and a link or device is not ours to cut.
  if (a == FileAccess::WrongSize || a == FileAccess::Failed)
    a = Patiently(patience, [&] { return InitialiseSettings(paths.SettingsPath, r, live); });
  paths.WriteAtClose = a == FileAccess::Done;
  if (a != FileAccess::Done) ResetRecord(r, live);
  return a;
}

FileAccess CloseWithSettings(const SettingsPaths& paths, SettingsRecord& r, const LiveSettings& live,
                             std::chrono::milliseconds patience) {
  if (!paths.WriteAtClose) return FileAccess::Done;
  return Patiently(patience, [&] { return WriteSettings(paths.SettingsPath, r, live); });
}

FileAccessMessage MessageFor(FileAccess access, bool atClose, std::string_view path) {
  std::string reason;
  switch (access) {
    case FileAccess::Done: return {};
    case FileAccess::Busy: reason = kFileBusyText; break;
    case FileAccess::NotRegularFile: reason = kNotRegularFileText; break;
    case FileAccess::WrongSize:
    case FileAccess::Failed: reason = atClose ? kWriteFailedText : kInitFailedText; break;
  }
  return {reason + '\n' + std::string(path) + '\n' + (atClose ? kNotSavedText : kInitFailedGoesOnText),
          kInitFailedCaption};
}

void ResetToDefaults(SettingsRecord& r, LiveSettings& live) {
  // The stored fields of a default live state (fonts, scales, formats, orientations), then
  // the live-only block gap; the computed fields belong to the layouts, which rebuild.
  SettingsRecord defaults;
  CollectEveryField(LiveSettings{}, defaults);
  ApplyRecord(defaults, live);
  CollectEveryField(live, r);
  live.binary.BinBlockGap = BinaryPageFormat{}.BinBlockGap;

  r.AscColumns = 1;
  r.BinColumns = 1;
  r.AscFontScale = r.BinFontScale = 1.0;
  r.Reserved1C8 = 1;
  r.AscOrientation = 1;
  r.BinOrientation = 2;
  SetLastOpenPath(r, "");
}

}  // namespace tyld::settings
