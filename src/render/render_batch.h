#pragma once
// Several inputs in one call of tyld-render: each is rendered on its own, as if it had been
// given alone, and the call ends with the worst status of them all.
#include <cstdint>
#include <iosfwd>
#include <limits>

#include "document/document_buffer.h"

#include "pages/workspace.h"
#include "render/render_options.h"

namespace tyld::render {

// Renders every input of `options.files` in turn ("-" reads `in`) on the workspace, each
// from the settings it held at the start; returns the highest exit status of them all, or
// a usage error found before anything is rendered. Standard input is kept in a temporary
// file up to `stdinLimit` bytes (any size unless a caller limits it); one that reaches the
// limit is refused as too large (status 3) without being read further.
int RunRenderBatch(const RenderOptions& options, const pages::Workspace& workspace, std::istream& in,
                   std::ostream& out, std::ostream& err,
                   std::int64_t stdinLimit = std::numeric_limits<std::int64_t>::max());

}  // namespace tyld::render
