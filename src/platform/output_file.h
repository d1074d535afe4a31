#pragma once
// An output written as it is made, that either appears whole or not at all: the bytes go
// to a new file beside the target, which they replace only when every write and the close
// succeeded. A target that exists and is not a plain file (a device such as /dev/null, a
// pipe) is written directly. Paths are the system's bytes (UTF-8 or not).
#include <cstddef>
#include <string>

namespace tyld::platform {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an output not committed leaves nothing behind
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False when nothing can be written there; Error() says why.
  bool Open(const std::string& path);
  // False once any write failed; later writes are dropped.
  bool Write(const void* data, std::size_t size);
  // Puts the output in place; false (and nothing left behind) when anything failed.
  bool Commit();
  // The first failure as "<step>: <system text>"; empty when none.
  [[nodiscard]] const std::string& Error() const { return error_; }

 private:
  void Fail(const char* step);
  void Discard();
  int fd_ = -1;
  std::string target_;
  std::string temporary_;  // empty when the target is written directly
  std::string error_;
};

}  // namespace tyld::platform
