/*
 * Answers permission questions about UTF-8 paths. On Windows it converts the path to UTF-16 and
 * tries the operation, either creating a probe file or opening the file for writing, and maps the
 * Windows error to an errno. On other systems it asks the access checks. IsInProgramFolders
 * compares a normalized path with the install folders named by environment variables, and it does
 * so only on Windows.
 */
#include "platform/file_access.h"

#include <cerrno>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tyld::platform {

#ifdef _WIN32

// The first call measures the UTF-16 length and the second fills the string. A failed conversion
// returns 0, so it yields an empty string, just as empty input does.
std::wstring ToWide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string FromWide(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// Any code not listed here becomes EIO.
int ErrnoOfWindowsError(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    default: return EIO;
  }
}

// The probe is named with the process id, so two processes probing the same folder do not collide.
// CREATE_NEW fails if that name already exists, and its error is reported like any other. Example:
// a missing folder gives ERROR_PATH_NOT_FOUND, which becomes ENOENT.
bool MayCreateIn(const std::string& dir, int& err) {
  // A probe file, gone when closed: the only sure test of creating files there.
  const std::wstring probe = ToWide(dir + "/.tyld-probe-" + std::to_string(GetCurrentProcessId()));
  const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    err = ErrnoOfWindowsError(GetLastError());
    return false;
  }
  CloseHandle(h);
  err = 0;
  return true;
}

bool MayWrite(const std::string& path) {
  const std::wstring wide = ToWide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // A path that does not exist yields false; a missing file is not tested for whether it could be
  // created.
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  int err = 0;
  // A folder is judged by creating in it. A file is judged by the read-only attribute first and
  // then by an open that checks the access lists. The open's sharing flags let it succeed while
  // other programs hold the file open, and OPEN_EXISTING never creates anything.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return MayCreateIn(path, err);
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
  const HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

bool IsInProgramFolders(const std::string& dir) {
  // Normalizing turns slashes into backslashes, drops trailing backslashes down to three
  // characters so "C:\" stays a root, and upper-cases for a case-blind compare.
  auto normal = [](std::wstring p) {
    for (wchar_t& c : p) c = c == L'/' ? L'\\' : c;
    while (p.size() > 3 && p.back() == L'\\') p.pop_back();
    CharUpperBuffW(p.data(), static_cast<DWORD>(p.size()));
    return p;
  };
  const std::wstring d = normal(ToWide(dir));
  for (const wchar_t* name : {L"ProgramFiles", L"ProgramW6432", L"ProgramFiles(x86)", L"SystemRoot"}) {
    wchar_t value[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
    // A variable that is unset returns 0 and is skipped. A value that does not fit returns the
    // size it needs (MAX_PATH or more) and is also skipped.
    if (n == 0 || n >= MAX_PATH) continue;
    const std::wstring folder = normal(std::wstring(value, n));
    // Example: "c:/program files/app/" becomes "C:\PROGRAM FILES\APP" and matches the folder
    // "C:\PROGRAM FILES" because the next character is a backslash; "C:\PROGRAM FILESX" does not
    // match.
    if (d == folder || (d.size() > folder.size() && d.starts_with(folder) && d[folder.size()] == L'\\')) return true;
  }
  return false;
}

#else

bool MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

bool MayCreateIn(const std::string& dir, int& err) {
  // Creating an entry needs write and search permission on the folder. AT_EACCESS checks the
  // effective ids, where access() above checks the real ones.
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0) {
    err = 0;
    return true;
  }
  err = errno;
  return false;
}

bool IsInProgramFolders(const std::string&) { return false; }

#endif

}  // namespace tyld::platform
