// The CSV lines of the exports: cells joined by commas with CR LF, and a cell that holds a
// comma, a double quote or a line end quoted as RFC 4180 says.
#include "io/internal/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RowCase {
  std::vector<std::string> cells;
  std::string line;
};

const RowCase kRowCases[] = {
    {{}, "\r\n"},
    {{""}, "\r\n"},
    {{"step", "energy"}, "step,energy\r\n"},
    {{"1", "", "-2.5e-07"}, "1,,-2.5e-07\r\n"},
    {{"ρ σ²", "x y"}, "ρ σ²,x y\r\n"},               // blanks and UTF-8 need no quotes
    {{"a,b", "c"}, "\"a,b\",c\r\n"},                  // a comma
    {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},        // quotes doubled inside quotes
    {{"\""}, "\"\"\"\"\r\n"},
    {{"two\r\nlines", "x"}, "\"two\r\nlines\",x\r\n"},  // a line end, CR LF
    {{"cr\r"}, "\"cr\r\"\r\n"},
    {{"lf\n"}, "\"lf\n\"\r\n"},
    {{"end", "a,\"b\""}, "end,\"a,\"\"b\"\"\"\r\n"},
};

TEST(Csv, RowsQuoteExactlyTheCellsThatNeedIt) {
  for (const RowCase& c : kRowCases) {
    EXPECT_EQ(CsvRow(c.cells), c.line) << "cells: " << ::testing::PrintToString(c.cells);
  }
}

}  // namespace
