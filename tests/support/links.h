#pragma once
// Symbolic links for tests that plant them. MinGW's C++ library makes none, so Windows
// asks the system; Wine's system call reports success without making one, so the link is
// looked for afterwards. False where no link could be made: the test skips that case.
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tyld::testing_support {

inline constexpr const char* kNoSymbolicLinks = "no symbolic link can be made here (Wine's call makes none)";

inline bool MakeSymbolicLink(const std::filesystem::path& target, const std::filesystem::path& link,
                             bool toFolder = false) {
#ifdef _WIN32
  const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (toFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
  const std::filesystem::path to = std::filesystem::path(target).make_preferred();
  if (!CreateSymbolicLinkW(link.c_str(), to.c_str(), flags)) return false;
  const DWORD attributes = GetFileAttributesW(link.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
  std::error_code ec;
  if (toFolder) {
    std::filesystem::create_directory_symlink(target, link, ec);
  } else {
    std::filesystem::create_symlink(target, link, ec);
  }
  return !ec;
#endif
}

}  // namespace tyld::testing_support
