#pragma once
// Paths are UTF-8 strings throughout Tyld; the system takes them as a filesystem path,
// which on Windows is UTF-16 (a plain std::string there would be read in the ANSI code page).
#include <filesystem>
#include <string>

namespace tyld::platform {

inline std::filesystem::path Utf8Path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace tyld::platform
