#pragma once
// A large span of address space that faults on every access except the ranges a test opens
// for reading: a read outside them ends the test program. Pages come zeroed.
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tyld::testing_support {

class GuardedMemory {
 public:
  explicit GuardedMemory(std::size_t bytes) : size_(bytes) {
#ifdef _WIN32
    base_ = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS));
#else
    void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
#endif
  }
  ~GuardedMemory() {
    if (base_ == nullptr) return;
#ifdef _WIN32
    VirtualFree(base_, 0, MEM_RELEASE);
#else
    munmap(base_, size_);
#endif
  }
  GuardedMemory(const GuardedMemory&) = delete;
  GuardedMemory& operator=(const GuardedMemory&) = delete;

  [[nodiscard]] std::uint8_t* data() const { return base_; }
  [[nodiscard]] std::size_t size() const { return size_; }

  // Opens [from, to) for reading (widened to whole pages); false on failure.
  bool AllowRead(std::size_t from, std::size_t to) {
    Widen(from, to);
#ifdef _WIN32
    return VirtualAlloc(base_ + from, to - from, MEM_COMMIT, PAGE_READONLY) != nullptr;
#else
    return mprotect(base_ + from, to - from, PROT_READ) == 0;
#endif
  }
  // Closes [from, to) again.
  void Forbid(std::size_t from, std::size_t to) {
    Widen(from, to);
#ifdef _WIN32
    VirtualFree(base_ + from, to - from, MEM_DECOMMIT);
#else
    mprotect(base_ + from, to - from, PROT_NONE);
#endif
  }

 private:
  static std::size_t PageSize() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
  }
  void Widen(std::size_t& from, std::size_t& to) const {
    const std::size_t page = PageSize();
    from = from / page * page;
    to = to > size_ ? size_ : to;
  }

  std::uint8_t* base_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tyld::testing_support
