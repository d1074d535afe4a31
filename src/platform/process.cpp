/*
 * Gives programs one set of start-up services on Windows and Linux, with one branch of each
 * function per system chosen by _WIN32. On Windows, console output goes through
 * ConsoleMessageBuffer, a stream buffer that collects UTF-8 until a newline and then writes it
 * converted. UseConsoleMessages installs one such buffer per standard handle and keeps it for the
 * program's life. Elsewhere most calls do nothing or pass their values through.
 */
#include "platform/process.h"

#include <cstdlib>
#include <iostream>
#include <streambuf>

#include "platform/file_access.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tyld::platform {

#ifdef _WIN32
namespace {

// Collects UTF-8 and hands whole lines (and whatever is left at a flush) to the handle: to a
// console as UTF-16, elsewhere in the ANSI code page. A character is never split, as a
// flush only comes between writes of whole strings.
class ConsoleMessageBuffer : public std::streambuf {
 public:
  explicit ConsoleMessageBuffer(HANDLE handle) : handle_(handle) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console handle, so a stream redirected to a file or pipe
    // takes the code-page path.
    console_ = GetConsoleMode(handle, &mode) != 0;
  }
  ~ConsoleMessageBuffer() override { Flush(); }

 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    pending_ += static_cast<char>(c);
    // No put area is ever set, so every single character written comes here, and a newline writes
    // out the line.
    if (c == '\n') Flush();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    // The whole pending text goes out, including anything after the last newline.
    if (pending_.find('\n') != std::string::npos) Flush();
    return n;
  }
  int sync() override {
    Flush();
    return 0;
  }

 private:
  void Flush() {
    if (pending_.empty()) return;
    const std::wstring wide = ToWide(pending_);
    pending_.clear();
    DWORD written = 0;
    if (console_) {
      WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
      return;
    }
    // This first call only measures: with a null buffer it returns the byte count needed, and the
    // second call fills a string of that size.
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), n, nullptr, nullptr);
    WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }

  HANDLE handle_;
  bool console_ = false;
  std::string pending_;
};

}  // namespace

std::vector<std::string> ProgramArguments(int argc, const char* const* argv) {
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  // If the UTF-16 command line cannot be split, the given argv is used unchanged.
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(FromWide(wide[i]));
  // The array from CommandLineToArgvW is a single allocation, freed with LocalFree.
  LocalFree(wide);
  return out;
}

void SetEnvironmentDefault(const char* name, const std::string& value) {
  if (std::getenv(name) == nullptr) _putenv_s(name, value.c_str());
}

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

void UseConsoleMessages(std::ostream& stream) {
  // Only std::cerr maps to the error handle; any other stream writes to standard output.
  const DWORD which = &stream == &std::cerr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  // Text already held by the old buffer goes out before the stream switches buffers.
  stream.flush();
  // Never destroyed: the standard streams are flushed once more after static objects are
  // gone, and a destroyed buffer there crashes the program's exit.
  static ConsoleMessageBuffer* buffers[2] = {};
  ConsoleMessageBuffer*& buffer = buffers[which == STD_ERROR_HANDLE ? 1 : 0];
  // A second call for the same handle reuses its buffer.
  if (buffer == nullptr) buffer = new ConsoleMessageBuffer(handle);
  stream.rdbuf(buffer);
}

bool LocalTimeNow(std::tm& out) {
  const std::time_t now = std::time(nullptr);
  // std::time returns -1 when the time is unavailable.
  return now != static_cast<std::time_t>(-1) && localtime_s(&out, &now) == 0;
}

void UseHeadlessDefaults() { SetEnvironmentDefault("QT_QPA_PLATFORM", "offscreen"); }

#else

std::vector<std::string> ProgramArguments(int argc, const char* const* argv) { return {argv, argv + argc}; }

void SetEnvironmentDefault(const char* name, const std::string& value) { setenv(name, value.c_str(), 0); }

void UseHeadlessDefaults() {
  SetEnvironmentDefault("QT_QPA_PLATFORM", "offscreen");
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    // One folder per user id, open only to that user; if it already exists, mkdir fails and the
    // folder is used as it is.
    const std::string dir = "/tmp/tyld-runtime-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
}

void UseBinaryStandardStreams() {}

void UseConsoleMessages(std::ostream&) {}

bool LocalTimeNow(std::tm& out) {
  const std::time_t now = std::time(nullptr);
  return now != static_cast<std::time_t>(-1) && localtime_r(&now, &out) != nullptr;
}

#endif

}  // namespace tyld::platform
