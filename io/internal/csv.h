// CSV as the program's exports write it (RFC 4180: comma-separated, CR LF line ends, a
// header line, dot as decimal separator, numbers as textfile::ShortestReal writes them),
// shared by the export of a saved experiment and the lab's equation-of-state table.
#pragma once

#include <string>
#include <vector>

/// One cell as RFC 4180 writes it: as given, or, when it holds a comma, a double quote, a CR
/// or a LF, between double quotes with each double quote inside doubled.
std::string CsvCell(const std::string& cell);

/// One line: the cells (each as CsvCell writes it) joined by commas, with CR LF.
std::string CsvRow(const std::vector<std::string>& cells);
