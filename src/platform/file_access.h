#pragma once
// What this user may do with a path, asked the way each system answers it truly: on Linux
// the access checks, on Windows by trying (its access lists are not in the attributes).
// Paths are UTF-8.
#include <string>

namespace tyld::platform {

// Whether the user may write the existing file `path`, or create files in the folder `path`.
[[nodiscard]] bool MayWrite(const std::string& path);

// Whether files can be created in `dir`; `err` gets the errno of the refusal.
[[nodiscard]] bool MayCreateIn(const std::string& dir, int& err);

// Whether `dir` lies in a folder the system installs programs into (Windows: Program Files
// and the Windows folder). Always false on Linux, whose rule is the settings layer's own.
[[nodiscard]] bool IsInProgramFolders(const std::string& dir);

#ifdef _WIN32
// UTF-8 <-> UTF-16 for the wide Windows calls.
[[nodiscard]] std::wstring ToWide(const std::string& utf8);
[[nodiscard]] std::string FromWide(const std::wstring& wide);
// The errno closest to a Windows error code, so that both systems report failures alike.
[[nodiscard]] int ErrnoOfWindowsError(unsigned long error);
#endif

}  // namespace tyld::platform
