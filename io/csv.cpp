#include "io/internal/csv.h"

std::string CsvRow(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t c = 0; c < cells.size(); ++c) {
    if (c > 0) line += ',';
    line += cells[c];
  }
  return line + "\r\n";
}
