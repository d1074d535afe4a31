#include "platform/removed_on_signal.h"

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>

#include <cstring>
#endif

namespace tyld::platform {

#ifdef _WIN32

// A console's Ctrl+C ends the process without running handlers that could remove files;
// the temporary folder is the system's to clean there.
RemovedOnSignal::RemovedOnSignal(const std::string&, const std::string&) {}
RemovedOnSignal::~RemovedOnSignal() = default;

#else

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr std::size_t kPathMax = 4096;
// Fixed buffers: the handler may only use async-signal-safe calls on ready data.
char gFile[kPathMax];
char gFolder[kPathMax];
volatile sig_atomic_t gArmed = 0;
struct sigaction gPrevious[sizeof kSignals / sizeof kSignals[0]];

void RemoveThenEnd(int signal) {
  if (gArmed != 0) {
    gArmed = 0;
    ::unlink(gFile);
    ::rmdir(gFolder);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void Copy(char (&to)[kPathMax], const std::string& from) {
  const std::size_t n = from.size() < kPathMax ? from.size() : kPathMax - 1;
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

}  // namespace

RemovedOnSignal::RemovedOnSignal(const std::string& file, const std::string& folder) {
  Copy(gFile, file);
  Copy(gFolder, folder);
  gArmed = 1;
  struct sigaction action {};
  action.sa_handler = RemoveThenEnd;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    // A signal the caller ignores (nohup, a pipe to a finished reader) stays ignored.
    sigaction(kSignals[i], nullptr, &gPrevious[i]);
    if (gPrevious[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
}

RemovedOnSignal::~RemovedOnSignal() {
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
  gArmed = 0;
}

#endif

}  // namespace tyld::platform
