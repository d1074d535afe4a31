#pragma once
#include <cstdint>

namespace tyld::pages {

// A page's index or number, and a count of pages: a file of any size has as many pages as
// its bytes fill, past what 32 bits count.
using PageIndex = std::int64_t;

}  // namespace tyld::pages
