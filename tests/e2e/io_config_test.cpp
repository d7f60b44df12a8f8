// Reading tirvak.cfg at start-up: the reading rules, the fatal cases and the refused values.
#include <gtest/gtest.h>

#include "tests/e2e/io_common.h"

namespace {

using io_test::CrLfLines;

// Each input goes in as the start file and comes back through the dialog's Save, so a case covers
// reading and writing together. For example, "$64" is read as hexadecimal, 6 x 16 + 4 = 100, and
// ".5" comes back as 5.00000000000000E-0001.
TEST(IoConfigRead, ValuesAsTheReadingRulesGiveThem) {
  const struct {
    const char* name;
    // Text after the number on a line is ignored, empty lines before a value are skipped, and a
    // step count that is missing reads as 0.
    std::string config;
    // The order is count, density, diameter, steps. Reals that are not negative carry a leading
    // blank, while whole numbers have no padding.
    std::vector<std::string> settings;  // tirvak.cfg as the program then writes it
  } cases[] = {
      {"trailing word", "100 molecules\r\n.5\r\n0.1\r\n2000\r\n",
       {"100", " 5.00000000000000E-0001", " 1.00000000000000E-0001", "2000"}},
      {"leading empty line", "\r\n120\r\n0.5\r\n0.1\r\n3000\r\n",
       {"120", " 5.00000000000000E-0001", " 1.00000000000000E-0001", "3000"}},
      {"three lines", "100\r\n0.5\r\n0.1\r\n",
       {"100", " 5.00000000000000E-0001", " 1.00000000000000E-0001", "0"}},
      {"5e-1, hex and bare LF", "$64\n5e-1\n1E-1\n+2000\n",
       {"100", " 5.00000000000000E-0001", " 1.00000000000000E-0001", "2000"}},
      {"one molecule, diameter 0", "1\r\n0.01\r\n0\r\n50\r\n",
       {"1", " 1.00000000000000E-0002", " 0.00000000000000E+0000", "50"}},
      {"any step count", "10\r\n0.2\r\n0.3\r\n-7\r\n",
       {"10", " 2.00000000000000E-0001", " 3.00000000000000E-0001", "-7"}},
      {"the most steps the histories hold", "10\r\n0.2\r\n0.3\r\n100099\r\n",
       {"10", " 2.00000000000000E-0001", " 3.00000000000000E-0001", "100099"}},
      {"the most molecules the arrays hold", "1000\r\n0.2\r\n0.1\r\n100\r\n",
       {"1000", " 2.00000000000000E-0001", " 1.00000000000000E-0001", "100"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The probe saves without a Change, because a Change would set the diameter to 0.1 and hide
    // the value that was read.
    const harness::Run run = harness::RunScript(
        harness::ToMenu + io_test::kProbeSettings + harness::Quit, c.config);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // Had nothing been saved, the input would still be in the file and fail here, since no case
    // writes its density in the saved form.
    EXPECT_EQ(CrLfLines(harness::ReadFile(run.dir + "/tirvak.cfg")), c.settings);
  }
}

TEST(IoConfigRead, FatalCasesEndTheProgram) {
  const struct {
    const char* name;
    std::string config;  // empty: no file
    // 106 stands for text that does not read as a number of its type, 1 for a missing file or a
    // value out of range. The count 65636 must give 1: cut to 16 bits it would become 100 and
    // pass.
    int exitCode;
    // The side is the root of count / density: 100 / 0.5 = 200 gives 14.142. Diameter 2 then
    // fails, as 100 x 4 = 400 is not below 200.
    std::string line;    // the text-screen line
  } cases[] = {
      {"missing file", "", 1, "Configuration file not exists!"},
      {"decimal comma", "200\r\n0,5\r\n0.1\r\n1000\r\n", 106, "Runtime error 106 at tirvak.cfg line 2."},
      {"exponent without digits", "\r\n200\r\n0.5\r\n1e\r\n1000\r\n", 106,
       "Runtime error 106 at tirvak.cfg line 4."},
      {"count a word", "many\r\n0.5\r\n0.1\r\n1000\r\n", 106, "Runtime error 106 at tirvak.cfg line 1."},
      {"count beyond 32 bits", "99999999999\r\n0.5\r\n0.1\r\n1000\r\n", 106,
       "Runtime error 106 at tirvak.cfg line 1."},
      {"count 0", "0\r\n0.5\r\n0.1\r\n1000\r\n", 1,
       "tirvak.cfg line 1: number of molecules 0 is outside 1 to 1000."},
      {"count 1001", "1001\r\n0.5\r\n0.1\r\n1000\r\n", 1,
       "tirvak.cfg line 1: number of molecules 1001 is outside 1 to 1000."},
      {"count beyond 16 bits", "65636\r\n0.5\r\n0.1\r\n1000\r\n", 1,
       "tirvak.cfg line 1: number of molecules 65636 is outside 1 to 1000."},
      {"empty file", "\r\n", 1, "tirvak.cfg line 2: number of molecules 0 is outside 1 to 1000."},
      {"density 0", "100\r\n0\r\n0.1\r\n1000\r\n", 1,
       "tirvak.cfg line 2: room density 0.000 must be a number greater than 0."},
      {"density negative", "100\r\n-0.5\r\n0.1\r\n1000\r\n", 1,
       "tirvak.cfg line 2: room density -0.500 must be a number greater than 0."},
      {"density missing", "100\r\n", 1,
       "tirvak.cfg line 2: room density 0.000 must be a number greater than 0."},
      {"density too small for a room", "100\r\n1e-320\r\n0.1\r\n1000\r\n", 1,
       "tirvak.cfg line 2: room density 0.000 must be a number greater than 0."},
      {"diameter negative", "100\r\n0.5\r\n-0.1\r\n1000\r\n", 1,
       "tirvak.cfg line 3: molecule diameter -0.100 must be 0 or more."},
      {"molecules do not fit", "100\r\n0.5\r\n2\r\n1000\r\n", 1,
       "tirvak.cfg: 100 molecules of diameter 2.000 do not fit the room of side 14.142 "
       "(count x diameter^2 must be below side^2, count x diameter / 2 below the side)."},
      {"steps past the last sample", "10\r\n0.2\r\n0.3\r\n100100\r\n", 1,
       "tirvak.cfg line 4: number of steps 100100 is above 100099 (a run keeps one sample every "
       "100 steps, 1000 in all)."},
      {"steps on a later line", "10\r\n\r\n0.2\r\n0.3\r\n$7FFFFFFF\r\n", 1,
       "tirvak.cfg line 5: number of steps 2147483647 is above 100099 (a run keeps one sample "
       "every 100 steps, 1000 in all)."},
      {"one molecule wider than the room", "1\r\n0.25\r\n3\r\n1000\r\n", 1,
       "tirvak.cfg: 1 molecules of diameter 3.000 do not fit the room of side 2.000 "
       "(count x diameter^2 must be below side^2, count x diameter / 2 below the side)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The script has no menu keys, since the program should end while still reading its settings.
    const harness::Run run = harness::RunScript("key Enter\n", c.config);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    // The added line end makes the message match to its last character, while other output may
    // come before it.
    EXPECT_NE(run.out.find(c.line + "\n"), std::string::npos) << run.out;
    // The file is never changed by reading it.
    if (!c.config.empty()) {
      // The comparison is byte for byte, so even rewriting the same values in the saved form would
      // fail.
      EXPECT_EQ(harness::ReadFile(run.dir + "/tirvak.cfg"), c.config);
    }
  }
}

}  // namespace
