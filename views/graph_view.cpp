#include "views/graph_view.h"

// Being written.
void GraphView(const std::string&) {}
