/*
 * Reads and writes a few switches and zoom-fit words in an INI file through QSettings. Each call
 * opens the file anew. A write sets one key and syncs at once, so the file's other keys are kept.
 * A read first checks that the path is a regular file, so a missing file or a folder reads as off
 * or none.
 */
#include "settings/side_options.h"

#include <QFileInfo>
#include <QSettings>
#include <QString>

namespace tyld::settings {
namespace {
constexpr char kLineBreakRulesKey[] = "ascii/lineBreakRules";
constexpr char kColumnFollowsTextKey[] = "binary/columnFollowsText";

QString ZoomFitKey(bool ascii) { return ascii ? QStringLiteral("ascii/zoomFit") : QStringLiteral("binary/zoomFit"); }

// The length is passed explicitly, so the whole UTF-8 string is converted.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

bool ReadSwitch(const std::string& iniPath, const char* key) {
  if (!QFileInfo(Q(iniPath)).isFile()) return false;
  const QSettings ini(Q(iniPath), QSettings::IniFormat);
  // A file that QSettings cannot access or parse reads as off, just like a missing one.
  if (ini.status() != QSettings::NoError) return false;
  // QVariant would take any word but "false" for true: only the two words written count.
  const QString value = ini.value(QLatin1String(key)).toString().trimmed().toLower();
  return value == QLatin1String("true");
}

bool WriteSwitch(const std::string& iniPath, const char* key, bool on) {
  QSettings ini(Q(iniPath), QSettings::IniFormat);
  ini.setValue(QLatin1String(key), on);
  // Flushing here lets status() report a failed write now, instead of only when the object is
  // destroyed.
  ini.sync();
  return ini.status() == QSettings::NoError;
}
}  // namespace

std::string SideOptionsPath(std::string_view settingsPath) {
  const std::size_t slash = settingsPath.find_last_of('/');
  // For example, "/a/b/YDsettei.bin" gives "/a/b/tyld.ini". A path with no slash gives just
  // "tyld.ini", which is relative to the current directory.
  std::string path(slash == std::string_view::npos ? std::string_view() : settingsPath.substr(0, slash + 1));
  path += kSideOptionsFileName;
  return path;
}

bool ReadLineBreakRules(const std::string& iniPath) { return ReadSwitch(iniPath, kLineBreakRulesKey); }
bool WriteLineBreakRules(const std::string& iniPath, bool on) { return WriteSwitch(iniPath, kLineBreakRulesKey, on); }

bool ReadColumnFollowsText(const std::string& iniPath) { return ReadSwitch(iniPath, kColumnFollowsTextKey); }
bool WriteColumnFollowsText(const std::string& iniPath, bool on) {
  return WriteSwitch(iniPath, kColumnFollowsTextKey, on);
}

ZoomFit ReadZoomFit(const std::string& iniPath, bool ascii) {
  if (!QFileInfo(Q(iniPath)).isFile()) return ZoomFit::None;
  const QSettings ini(Q(iniPath), QSettings::IniFormat);
  // Surrounding blanks and case are ignored, so " Width " reads as Width.
  const QString value = ini.value(ZoomFitKey(ascii)).toString().trimmed().toLower();
  if (value == QLatin1String("width")) return ZoomFit::Width;
  if (value == QLatin1String("page")) return ZoomFit::Page;
  return ZoomFit::None;
}

bool WriteZoomFit(const std::string& iniPath, bool ascii, ZoomFit fit) {
  QSettings ini(Q(iniPath), QSettings::IniFormat);
  // Any fit other than Width or Page is stored as "none".
  ini.setValue(ZoomFitKey(ascii), fit == ZoomFit::Width  ? QStringLiteral("width")
                                  : fit == ZoomFit::Page ? QStringLiteral("page")
                                                         : QStringLiteral("none"));
  ini.sync();
  return ini.status() == QSettings::NoError;
}

}  // namespace tyld::settings
