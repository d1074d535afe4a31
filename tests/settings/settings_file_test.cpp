#include "settings/settings_file.h"

#include <cstdio>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "settings/exclusive_file.h"
#include "settings/side_options.h"
#include "settings/value_ranges.h"
#include "../support/links.h"
#include "../support/temp_dir.h"

namespace tyld::settings {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTemporaryDirectory("tyld-settings-");
    ASSERT_FALSE(dir_.empty());
    path_ = (dir_ / kSettingsFileName).string();
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  void WriteFile(const Bytes& bytes) const {
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  [[nodiscard]] Bytes ReadFile() const {
    std::ifstream in(path_, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static Bytes Random(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(gen());
    return b;
  }

  fs::path dir_;
  std::string path_;
  SettingsRecord record_;
  LiveSettings live_;
};

std::int32_t I32(const Bytes& b, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// A new installation: no file, the read creates it empty and fails, the initialisation
// leaves the defaults behind. Checked on the file's bytes, not through the struct.
TEST_F(SettingsFileTest, NewInstallationWritesTheDefaultFile) {
  ASSERT_EQ(ReadSettings(path_, record_, live_), FileAccess::WrongSize);
  EXPECT_EQ(fs::file_size(path_), 0u);
  ASSERT_EQ(InitialiseSettings(path_, record_, live_), FileAccess::Done);
  const Bytes f = ReadFile();
  ASSERT_EQ(f.size(), 1512u);

  const struct {
    std::size_t offset;
    std::int32_t value;
  } ints[] = {
      {0x000, 5},  {0x004, 5},  {0x008, 5},  {0x00C, 5},    {0x010, 10},  {0x014, 5},
      {0x018, 10}, {0x01C, 5},  {0x020, 0},  {0x024, 1},    {0x028, 2},   {0x02C, 1},
      {0x030, 1},  {0x034, 1},  {0x038, 80}, {0x03C, 80},   {0x040, 8},   {0x044, 60},
      {0x054, 80}, {0x058, 0x141}, {0x074, 0x2000}, {0x0BC, 1}, {0x0C0, 10}, {0x0C4, 5},
      {0x0C8, 10}, {0x0CC, 5},  {0x0D0, 0},  {0x0D4, 1},    {0x0D8, 2},   {0x0DC, 1},
      {0x0E0, 1},  {0x0E4, 1},  {0x0E8, 0},  {0x0EC, 0},    {0x0F0, 60},  {0x100, 80},
      {0x104, 0x141}, {0x120, 0x2000}, {0x168, 2}, {0x180, 0}, {0x1A0, 0}, {0x1C0, 0},
      {0x1C8, 1},
  };
  for (const auto& c : ints) EXPECT_EQ(I32(f, c.offset), c.value) << std::hex << c.offset;
  for (std::size_t at : {0x170u, 0x178u}) {
    double d;
    std::memcpy(&d, f.data() + at, 8);
    EXPECT_EQ(d, 1.0) << std::hex << at;
  }
  for (std::size_t face : {0x09Cu, 0x148u})
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + face)), platform::kDefaultFaceSjis);
  for (std::size_t i = 0x1E8; i < 1512; ++i) ASSERT_EQ(f[i], 0) << std::hex << i;
}

// Only the size decides: 1511..1513 bytes are taken, anything else is refused untouched.
// Both readers, the exclusive one and the one that leaves the file alone, take the same
// sizes by the same rules.
TEST_F(SettingsFileTest, SizeWindow) {
  for (const std::size_t size : {0u, 1u, 1510u, 1511u, 1512u, 1513u, 1514u, 4096u}) {
    SCOPED_TRACE(size);
    Bytes b(size, 0);
    for (std::size_t at = 0; at + 4 <= std::min<std::size_t>(size, 0x44); at += 4) b[at] = 7;
    WriteFile(b);
    for (const bool readOnly : {false, true}) {
      SCOPED_TRACE(readOnly ? "read-only" : "exclusive");
      record_ = SettingsRecord{};
      reinterpret_cast<std::uint8_t*>(&record_)[1511] = 0xAB;
      live_ = LiveSettings{};
      const bool accepted = size >= 1511 && size <= 1513;
      if (readOnly) {
        const ReadOnlyLoad load = ReadSettingsReadOnly(path_, record_, live_);
        EXPECT_EQ(load.result, accepted ? ReadOnlyLoad::Result::Read : ReadOnlyLoad::Result::WrongSize);
        EXPECT_EQ(load.size, size);
      } else {
        EXPECT_EQ(ReadSettings(path_, record_, live_), accepted ? FileAccess::Done : FileAccess::WrongSize);
      }
      EXPECT_EQ(live_.ascii.AscMarginTop, accepted ? 7 : 10);
      EXPECT_EQ(live_.unprint.right, accepted ? 7 : 5);
      // A 1511-byte file leaves the record's last byte as it was.
      EXPECT_EQ(reinterpret_cast<std::uint8_t*>(&record_)[1511], size == 1511 || !accepted ? 0xAB : 0);
      EXPECT_EQ(fs::file_size(path_), size);
    }
  }
}

// The read for programs that leave the file alone: a missing file or a directory is
// unreadable, and nothing is created.
TEST_F(SettingsFileTest, ReadOnlyReadNeverCreates) {
  EXPECT_EQ(ReadSettingsReadOnly(path_, record_, live_).result, ReadOnlyLoad::Result::Unreadable);
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_EQ(ReadSettingsReadOnly(dir_.string(), record_, live_).result,
            ReadOnlyLoad::Result::Unreadable);
}

// Random bytes are taken as read and written back unchanged: every field passes through
// the live state, reserved and unused bytes are carried over, the extra byte is kept.
TEST_F(SettingsFileTest, RandomFileRoundTripsByteForByte) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const Bytes original = Random(1513, seed);
    WriteFile(original);
    record_ = SettingsRecord{};
    live_ = LiveSettings{};
    ASSERT_EQ(ReadSettings(path_, record_, live_), FileAccess::Done);
    // Unterminated texts are read within their fields.
    EXPECT_LE(LastOpenPath(record_).size(), kLastOpenPathSize);
    EXPECT_LE(live_.asciiFont.logFont.Face().size(), 32u);
    WriteFile(Bytes(1513, 0));
    ASSERT_EQ(WriteSettings(path_, record_, live_), FileAccess::Done);
    Bytes expected = original;
    expected.back() = 0;  // the 1513th byte was zeroed above and is not truncated away
    EXPECT_EQ(ReadFile(), expected) << seed;
  }
}

// Stored values outside the dialogs' ranges read as the nearest value in range; the file
// keeps its bytes until the user changes the value.
TEST_F(SettingsFileTest, OutOfRangeValuesReadInRangeAndStayStoredUntilChanged) {
  record_.AscTabWidth = 256;
  record_.AscMarginTop = std::numeric_limits<std::int32_t>::max();
  record_.BinLineSpacing = std::numeric_limits<std::int32_t>::min();
  record_.UnprintLeft = -7;
  record_.AscFontScale = std::numeric_limits<double>::quiet_NaN();
  record_.BinFontScale = 1e300;
  ApplyRecord(record_, live_);
  EXPECT_EQ(live_.ascii.AscTabWidth, kMaxTabWidth);
  EXPECT_EQ(live_.ascii.AscMarginTop, kMaxMillimetres);
  EXPECT_EQ(live_.binary.BinLineSpacing, kMinLineSpacing);
  EXPECT_EQ(live_.unprint.left, 0);
  EXPECT_EQ(live_.asciiFont.scale, 1.0);
  EXPECT_EQ(live_.binaryFont.scale, kMaxFontScale);
  const SettingsRecord stored = record_;
  CollectRecord(live_, record_);
  EXPECT_EQ(std::memcmp(&stored, &record_, sizeof stored), 0);
  live_.ascii.AscTabWidth = 4;
  CollectRecord(live_, record_);
  EXPECT_EQ(record_.AscTabWidth, 4);
  EXPECT_EQ(record_.AscMarginTop, std::numeric_limits<std::int32_t>::max());
}

// A stored orientation code other than 1 and 2 reads as portrait and stays in the file
// until the orientation is changed.
TEST_F(SettingsFileTest, OddOrientationCodesStayUntilChanged) {
  record_.AscOrientation = 7;
  record_.BinOrientation = 0;
  ApplyRecord(record_, live_);
  EXPECT_EQ(live_.AscOrientation, Orientation::Portrait);
  EXPECT_EQ(live_.BinOrientation, Orientation::Portrait);
  CollectRecord(live_, record_);
  EXPECT_EQ(record_.AscOrientation, 7);
  EXPECT_EQ(record_.BinOrientation, 0);
  live_.AscOrientation = Orientation::Landscape;
  CollectRecord(live_, record_);
  EXPECT_EQ(record_.AscOrientation, 2);
}

// The footer codes are enums on the live side; an odd code keeps its meaning (not 0: shown)
// and its stored bytes, and a changed one is stored as its code.
TEST_F(SettingsFileTest, FooterCodesBecomeEnumsAndStayStored) {
  record_.AscLineNoMode = 2;
  record_.BinPageNoMode = 1;
  record_.AscDateMode = 9;
  ApplyRecord(record_, live_);
  EXPECT_EQ(live_.ascii.AscLineNoMode, settings::LineNumbers::ScreenAndPrint);
  EXPECT_EQ(live_.binary.BinPageNoMode, settings::PageNumberPlace::OutputCentre);
  EXPECT_NE(live_.ascii.AscDateMode, settings::FooterDate::Off);
  const SettingsRecord stored = record_;
  CollectRecord(live_, record_);
  EXPECT_EQ(std::memcmp(&stored, &record_, sizeof stored), 0);
  live_.ascii.AscDateMode = settings::FooterDate::Off;
  live_.binary.BinFileNameMode = settings::FooterFileName::BottomRight;
  CollectRecord(live_, record_);
  EXPECT_EQ(record_.AscDateMode, 0);
  EXPECT_EQ(record_.BinFileNameMode, 1);
}

// The reset puts defaults into the live state and the record's own fields, and keeps the
// placement, the reserved bytes from 0x1CC and the unused areas.
TEST_F(SettingsFileTest, ResetKeepsPlacementAndReservedBytes) {
  ASSERT_EQ(InitialiseSettings(path_, record_, live_), FileAccess::Done);
  const Bytes defaults = ReadFile();

  std::memset(static_cast<void*>(&record_), 0x5A, sizeof record_);
  ApplyRecord(record_, live_);
  live_.binary.BinBlockGap = 9;
  ResetToDefaults(record_, live_);
  EXPECT_EQ(live_.binary.BinBlockGap, 5);
  CollectRecord(live_, record_);
  Bytes now(sizeof record_);
  std::memcpy(now.data(), &record_, sizeof record_);

  for (std::size_t i = 0; i < 1512; ++i) {
    const bool placementOrUnused = (i >= 0x16C && i < 0x170) || (i >= 0x180 && i < 0x1C8) ||
                                   (i >= 0x1CC && i < 0x1E8) || i >= 0x2E8;
    const std::uint8_t want = placementOrUnused ? 0x5A : defaults[i];
    ASSERT_EQ(now[i], want) << std::hex << i;
  }
}

// A start (read, or the defaults written anew) and a close: whatever size the file had,
// what the user set is there at the next start.
TEST_F(SettingsFileTest, AFileOfAWrongSizeIsRepairedAndKeepsTheNextSettings) {
  const struct {
    std::size_t size;
    std::uintmax_t afterClose;
  } cases[] = {{0, 1512}, {1510, 1512}, {1511, 1512}, {1513, 1513}, {1514, 1512}, {5000, 1512}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    WriteFile(Random(c.size, static_cast<unsigned>(c.size)));
    record_ = SettingsRecord{};
    live_ = LiveSettings{};
    SettingsPaths paths{path_, dir_.string()};
    ASSERT_EQ(StartWithSettings(paths, record_, live_), FileAccess::Done);
    live_.ascii.AscTabWidth = 3;
    ASSERT_EQ(CloseWithSettings(paths, record_, live_), FileAccess::Done);
    EXPECT_EQ(fs::file_size(path_), c.afterClose);

    SettingsRecord next;
    LiveSettings nextLive;
    ASSERT_EQ(ReadSettings(path_, next, nextLive), FileAccess::Done);
    EXPECT_EQ(nextLive.ascii.AscTabWidth, 3);
  }
}

TEST_F(SettingsFileTest, FileHeldByAnotherOpenerIsNeitherReadNorWritten) {
  ASSERT_EQ(InitialiseSettings(path_, record_, live_), FileAccess::Done);
  ExclusiveFile other;
  ASSERT_EQ(other.Open(path_), ExclusiveFile::OpenResult::Opened);
  EXPECT_EQ(ReadSettings(path_, record_, live_), FileAccess::Busy);
  EXPECT_EQ(WriteSettings(path_, record_, live_), FileAccess::Busy);
  EXPECT_EQ(InitialiseSettings(path_, record_, live_), FileAccess::Busy);
  other.Close();
  EXPECT_EQ(ReadSettings(path_, record_, live_), FileAccess::Done);
}

// A start that finds the file held by another instance runs on the defaults and says the
// settings are not saved; its close then writes nothing, so the file stays byte for byte.
TEST_F(SettingsFileTest, BusyAtStartWritesNothingAtClose) {
  const Bytes mine = Random(1512, 9);
  WriteFile(mine);
  SettingsPaths paths{path_, dir_.string()};
  {
    ExclusiveFile other;
    ASSERT_EQ(other.Open(path_), ExclusiveFile::OpenResult::Opened);
    EXPECT_EQ(StartWithSettings(paths, record_, live_, std::chrono::milliseconds(100)), FileAccess::Busy);
  }
  EXPECT_FALSE(paths.WriteAtClose);
  EXPECT_EQ(live_.ascii.AscTabWidth, 8) << "the defaults";
  EXPECT_EQ(CloseWithSettings(paths, record_, live_), FileAccess::Done);
  EXPECT_EQ(ReadFile(), mine);
  const FileAccessMessage m = MessageFor(FileAccess::Busy, false, path_);
  EXPECT_NE(m.text.find(kFileBusyText), std::string::npos);
  EXPECT_NE(m.text.find(kInitFailedGoesOnText), std::string::npos);
}

// A close that finds the file held waits a while for it: let go meanwhile, the settings
// are written; held throughout, nothing is written and the close says so.
TEST_F(SettingsFileTest, BusyAtCloseWaitsThenGivesUp) {
  SettingsPaths paths{path_, dir_.string()};
  ASSERT_EQ(StartWithSettings(paths, record_, live_), FileAccess::Done);
  const Bytes before = ReadFile();
  live_.ascii.AscTabWidth = 4;
  for (const bool letGo : {false, true}) {
    SCOPED_TRACE(letGo);
    auto other = std::make_unique<ExclusiveFile>();
    ASSERT_EQ(other->Open(path_), ExclusiveFile::OpenResult::Opened);
    std::thread releaser([&] {
      if (!letGo) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      other->Close();
    });
    const FileAccess a = CloseWithSettings(paths, record_, live_, std::chrono::milliseconds(letGo ? 2000 : 300));
    releaser.join();
    other.reset();
    if (letGo) {
      EXPECT_EQ(a, FileAccess::Done);
      EXPECT_EQ(I32(ReadFile(), 0x40), 4);
    } else {
      EXPECT_EQ(a, FileAccess::Busy);
      EXPECT_EQ(ReadFile(), before);
      EXPECT_NE(MessageFor(a, true, path_).text.find(kNotSavedText), std::string::npos);
    }
  }
}

// A settings file that is not a plain file of its own is reported and left alone: a link
// (to a document, dangling, to a folder), a second name of a document, a pipe or a folder.
// The start runs on the defaults and the close writes nothing anywhere.
TEST_F(SettingsFileTest, NotAPlainFileIsLeftAlone) {
  const fs::path thesis = dir_ / "thesis.txt";
  const std::string text = "my thesis, 2 years of work";
  const auto writeThesis = [&] { std::ofstream(thesis, std::ios::binary) << text; };
  const auto thesisText = [&] {
    std::ifstream in(thesis, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  using testing_support::MakeSymbolicLink;
  // Each plants the case; false where this system cannot (links under Wine).
  const struct {
    const char* what;
    std::function<bool()> plant;
  } cases[] = {
      {"link to a document", [&] { return MakeSymbolicLink(thesis, path_); }},
      {"relative link", [&] { return MakeSymbolicLink("thesis.txt", path_); }},
      {"dangling link", [&] { return MakeSymbolicLink(dir_ / "nothing-here", path_); }},
      {"link to a folder", [&] { return MakeSymbolicLink(dir_, path_, true); }},
      {"second name", [&] {
         fs::create_hard_link(thesis, path_);
         return true;
       }},
#ifndef _WIN32  // Windows has no pipes that live in a folder
      {"pipe", [&] { return mkfifo(path_.c_str(), 0600) == 0; }},
#endif
      {"folder", [&] { return fs::create_directory(path_); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeThesis();
    if (!c.plant()) {
      std::printf("skipped \"%s\": %s\n", c.what, testing_support::kNoSymbolicLinks);
      continue;
    }
    SettingsPaths paths{path_, dir_.string()};
    record_ = SettingsRecord{};
    live_ = LiveSettings{};
    live_.ascii.AscTabWidth = 3;
    EXPECT_EQ(StartWithSettings(paths, record_, live_, std::chrono::milliseconds(0)), FileAccess::NotRegularFile);
    EXPECT_FALSE(paths.WriteAtClose);
    EXPECT_EQ(live_.ascii.AscTabWidth, 8) << "the defaults";
    EXPECT_EQ(CloseWithSettings(paths, record_, live_), FileAccess::Done);
    EXPECT_EQ(WriteSettings(path_, record_, live_), FileAccess::NotRegularFile);
    EXPECT_EQ(thesisText(), text);
    EXPECT_FALSE(fs::exists(dir_ / "nothing-here"));
    EXPECT_NE(MessageFor(FileAccess::NotRegularFile, false, path_).text.find(kNotRegularFileText), std::string::npos);
    fs::remove(path_);
  }
}

TEST_F(SettingsFileTest, FileThatCannotBeCreatedFailsReadAndInitialisation) {
  const std::string inMissingDir = (dir_ / "missing" / kSettingsFileName).string();
  EXPECT_EQ(ReadSettings(inMissingDir, record_, live_), FileAccess::Failed);
  live_.ascii.AscTabWidth = 3;
  SettingsPaths paths{inMissingDir, dir_.string()};
  EXPECT_EQ(StartWithSettings(paths, record_, live_), FileAccess::Failed);
  EXPECT_EQ(live_.ascii.AscTabWidth, 8) << "the program goes on with the defaults";
  EXPECT_FALSE(paths.WriteAtClose);
}

TEST_F(SettingsFileTest, ReadOnlyDirectoryFailsAndIsNotUsable) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows ignores a folder's read-only attribute; only access lists forbid writing";
#else
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
#endif
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(IsUsableSettingsDirectory(dir_.string()));
  EXPECT_EQ(ReadSettings(path_, record_, live_), FileAccess::Failed);
  EXPECT_EQ(InitialiseSettings(path_, record_, live_), FileAccess::Failed);
}

TEST_F(SettingsFileTest, UsableDirectory) {
  EXPECT_TRUE(IsUsableSettingsDirectory(dir_.string()));
  EXPECT_FALSE(IsUsableSettingsDirectory((dir_ / "missing").string()));
  // An installed program keeps its settings per user, even when root may write beside it.
#ifdef _WIN32
  const char* systemFolders[] = {"C:\\Program Files\\Tyld", "c:/program files/tyld/", "C:\\Program Files",
                                 "C:\\Program Files (x86)\\Tyld", "C:\\Windows\\System32"};
  EXPECT_FALSE(IsSystemDirectory("C:\\Program Filesx\\Tyld"));
#else
  const char* systemFolders[] = {"/usr/bin", "/usr/local/bin/", "/bin", "/usr"};
  EXPECT_FALSE(IsSystemDirectory("/usrx/bin"));
#endif
  for (const char* system : systemFolders) {
    EXPECT_TRUE(IsSystemDirectory(system)) << system;
    EXPECT_FALSE(IsUsableSettingsDirectory(system)) << system;
  }
  EXPECT_FALSE(IsSystemDirectory(dir_.string()));
}

TEST(DeriveSettingsPath, ModeDirectoryAndFallback) {
  const std::string cwd = "/home/u/work", exe = "/opt/tyld/bin/", fallback = "/home/u/.config/tyld";
  struct Case {
    int mode;
    std::string cwd;
    std::string unusable;  // the one directory the test calls unusable
    std::string path, workDir;
  } cases[] = {
      {0, cwd, "", "/home/u/work/YDsettei.bin", "/home/u/work"},
      {1, cwd, "", "/opt/tyld/bin/YDsettei.bin", "/opt/tyld/bin"},
      {2, cwd, "/home/u/work", "/opt/tyld/bin/YDsettei.bin", "/opt/tyld/bin"},
      {2, cwd, "/opt/tyld/bin", "/home/u/.config/tyld/YDsettei.bin", "/home/u/.config/tyld"},
      {0, cwd, "/home/u/work", "/home/u/.config/tyld/YDsettei.bin", "/home/u/.config/tyld"},
      // An installed program (its folder cannot hold the file): the per-user file always.
      {0, cwd, "/opt/tyld/bin", "/home/u/.config/tyld/YDsettei.bin", "/home/u/.config/tyld"},
      {1, cwd, "/opt/tyld/bin", "/home/u/.config/tyld/YDsettei.bin", "/home/u/.config/tyld"},
      {0, "/", "", "/YDsettei.bin", "/"},
      {0, "", "", "/home/u/.config/tyld/YDsettei.bin", "/home/u/.config/tyld"},
  };
  for (const Case& c : cases) {
    const auto usable = [&](const std::string& d) { return d != c.unusable; };
    const SettingsPaths p = DeriveSettingsPath(c.mode, c.cwd, exe, usable, fallback);
    EXPECT_EQ(p.SettingsPath, c.path) << c.mode << " " << c.cwd << " " << c.unusable;
    EXPECT_EQ(p.WorkDir, c.workDir);
  }
}

// An installed program takes over the file a desktop start left in the home folder, once:
// a plain file only, never over a per-user file already there.
TEST_F(SettingsFileTest, InstalledProgramTakesOverTheHomeFolderFileOnce) {
  const fs::path home = dir_ / "home", perUser = dir_ / "config";
  const struct {
    const char* what;
    bool link, perUserThere, taken;
  } cases[] = {
      {"a plain file", false, false, true},
      {"a link", true, false, false},
      {"a per-user file already there", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home);
    fs::remove_all(perUser);
    fs::create_directories(home);
    fs::create_directories(perUser);
    const Bytes mine = Random(1512, 5);
    const fs::path homeFile = home / kSettingsFileName;
    if (c.link) {
      std::ofstream(dir_ / "elsewhere.bin", std::ios::binary).write(reinterpret_cast<const char*>(mine.data()), 1512);
      if (!testing_support::MakeSymbolicLink(dir_ / "elsewhere.bin", homeFile)) {
        std::printf("skipped \"%s\": %s\n", c.what, testing_support::kNoSymbolicLinks);
        continue;
      }
    } else {
      std::ofstream(homeFile, std::ios::binary).write(reinterpret_cast<const char*>(mine.data()), 1512);
      std::ofstream(home / kSideOptionsFileName) << "[ascii]\nlineBreakRules=true\n";
    }
    if (c.perUserThere) std::ofstream(perUser / kSettingsFileName) << "theirs";
    EXPECT_EQ(TakeOverSettingsFile(home.string(), perUser.string()), c.taken);
    EXPECT_EQ(fs::exists(fs::symlink_status(homeFile)), !c.taken);
    if (c.taken) {
      path_ = (perUser / kSettingsFileName).string();
      EXPECT_EQ(ReadFile(), mine);
      EXPECT_TRUE(fs::exists(perUser / kSideOptionsFileName));
      EXPECT_FALSE(TakeOverSettingsFile(home.string(), perUser.string())) << "once";
    }
  }
}

TEST(DeriveSettingsPath, InstalledProgram) {
  const auto usable = [](const std::string& d) { return !d.starts_with("/usr"); };
  EXPECT_TRUE(IsInstalledProgram("/usr/bin", usable));
  EXPECT_TRUE(IsInstalledProgram("/usr/bin/", usable));
  EXPECT_FALSE(IsInstalledProgram("/home/u/tyld", usable));
}

}  // namespace
}  // namespace tyld::settings
