// CSV as the program's exports write it (RFC 4180: comma-separated, CR LF line ends, a
// header line, dot as decimal separator), shared by the export of a saved experiment and
// the lab's equation-of-state table.
#pragma once

#include <string>
#include <vector>

/// Shortest text that reads back as the same double ("0.5", "-1e-07").
std::string CsvNumber(double value);

/// One line: the cells joined by commas, with CR LF. Cells are written as given (the
/// program's cells hold no commas, quotes or line ends).
std::string CsvRow(const std::vector<std::string>& cells);
