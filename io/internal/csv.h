// CSV as the program's exports write it (RFC 4180: comma-separated, CR LF line ends, a
// header line, dot as decimal separator, numbers as textfile::ShortestReal writes them), shared by the export of a saved experiment and
// the lab's equation-of-state table.
#pragma once

#include <string>
#include <vector>

/// One line: the cells joined by commas, with CR LF. Cells are written as given (the
/// program's cells hold no commas, quotes or line ends).
std::string CsvRow(const std::vector<std::string>& cells);
