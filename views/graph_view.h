// The result graphs.
#pragma once

#include <string>

/// Draws graph "Lm", "Wk", "\xB3V\xB3" or "Pq" in the graph viewport (set by the caller).
void GraphView(const std::string& kind);
