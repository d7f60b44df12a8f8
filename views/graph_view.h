// The result graphs.
#pragma once

#include <string>

/// Whose captions a graph carries. The program's screen keeps its own; a picture for a report
/// (the export) names each quantity without a unit, since the model has none of its own (a
/// molecule's mass is 1, lengths and times are those of the settings), and keeps its values
/// clear of the footer.
enum class GraphLabels { Screen, Report };

/// Draws graph "Lm", "Wk", "\xB3V\xB3" or "Pq" in the graph viewport (set by the caller).
void GraphView(const std::string& kind, GraphLabels labels = GraphLabels::Screen);
