#pragma once
// A temporary file and its folder removed also when the process is ended by a signal
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE): the handler removes both, then the signal
// ends the process as it would have. One such pair at a time; the destructor withdraws it.
#include <string>

namespace tyld::platform {

class RemovedOnSignal {
 public:
  RemovedOnSignal(const std::string& file, const std::string& folder);
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;
};

}  // namespace tyld::platform
