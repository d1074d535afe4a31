#pragma once
// Work shared by two threads where the machine has two cores, and done by one where no
// second thread can be started.
#include <system_error>
#include <thread>

namespace tyld::ascii {

// Whether a second thread may share the work.
inline bool TwoThreads() { return std::thread::hardware_concurrency() >= 2; }

// Runs `later` on a thread of its own while `first` runs on this one, and waits for it; runs
// both here, `first` then `later`, when `share` is false or no thread can be started.
template <class First, class Later>
void SideBySide(bool share, First&& first, Later&& later) {
  std::thread other;
  if (share) {
    try {
      other = std::thread(later);
    } catch (const std::system_error&) {
      // No thread to be had: after the first.
    }
  }
  first();
  if (other.joinable()) other.join();
  else later();
}

}  // namespace tyld::ascii
