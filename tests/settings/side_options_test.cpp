/*
 * Checks where the side options file is placed and how its two switches, the line-breaking rules
 * and the column switch, are read and written. Each switch reads as off when the file is missing,
 * unreadable or malformed. A write keeps keys it does not own.
 */
#include "settings/side_options.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace tyld::settings {
namespace {

TEST(SideOptions, TheFileStandsBesideTheSettingsFile) {
  // Only the file name changes; the folder, or the lack of one, is kept.
  EXPECT_EQ(SideOptionsPath("/home/u/work/YDsettei.bin"), "/home/u/work/tyld.ini");
  EXPECT_EQ(SideOptionsPath("YDsettei.bin"), "tyld.ini");
}

TEST(SideOptions, LineBreakRulesRoundTripAndKeepOtherKeys) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("tyld.ini")).toStdString();
  EXPECT_FALSE(ReadLineBreakRules(path)) << "no file: off";
  {
    // A foreign section is written first so the later checks can show that writes keep it.
    std::ofstream f(path);
    f << "[other]\nkey=kept\n";
  }
  ASSERT_TRUE(WriteLineBreakRules(path, true));
  EXPECT_TRUE(ReadLineBreakRules(path));
  ASSERT_TRUE(WriteLineBreakRules(path, false));
  EXPECT_FALSE(ReadLineBreakRules(path));
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("key=kept"), std::string::npos) << text;
}

// The binary column switch has a key of its own beside the line-breaking rules.
TEST(SideOptions, ColumnSwitchKeptApartFromLineBreakRules) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("tyld.ini")).toStdString();
  EXPECT_FALSE(ReadColumnFollowsText(path)) << "no file: off";
  ASSERT_TRUE(WriteLineBreakRules(path, true));
  // Setting the line-break key alone leaves the column switch off.
  EXPECT_FALSE(ReadColumnFollowsText(path));
  ASSERT_TRUE(WriteColumnFollowsText(path, true));
  // Clearing the line-break rules must not clear the column switch set just before.
  ASSERT_TRUE(WriteLineBreakRules(path, false));
  EXPECT_TRUE(ReadColumnFollowsText(path));
  ASSERT_TRUE(WriteColumnFollowsText(path, false));
  EXPECT_FALSE(ReadColumnFollowsText(path));
}

TEST(SideOptions, ACorruptFileReadsAsOff) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("tyld.ini")).toStdString();
  // The explicit length keeps the leading NUL byte in the third string.
  const std::string contents[] = {
      "[ascii]\nlineBreakRules=yes\n",           // a word QVariant would take as true
      "[ascii]\nlineBreakRules=\n",
      std::string("\0\xff\xfe[ascii\nlineBreakRules=true", 29),  // binary junk, no section
      "lineBreakRules=true\n",                    // the key outside its section
  };
  for (const std::string& c : contents) {
    {
      std::ofstream f(path, std::ios::binary | std::ios::trunc);
      f << c;
    }
    EXPECT_FALSE(ReadLineBreakRules(path)) << c;
  }
  // A folder at that path reads as off.
  EXPECT_FALSE(ReadLineBreakRules(dir.path().toStdString())) << "a folder where the file should be";
}

}  // namespace
}  // namespace tyld::settings
