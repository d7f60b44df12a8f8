// Which uploads the working folder takes: the names Load reaches by typing, and the
// configuration, each up to the size the program reads.
#include <gtest/gtest.h>

#include <string>

#include "io/config_file.h"
#include "io/data_file.h"
#include "io/folder_files.h"
#include "io/save_load.h"
#include "ui/read_field.h"

namespace {

TEST(LoadReaches, NamesThatTypingCompletesToExactly) {
  const struct {
    std::string name;
    bool reached;
  } cases[] = {
      {"exp1.mol", true},        // typed "exp1"
      {"abcdefgh.mol", true},    // eight characters, the rule adds .mol
      {"abcdefghi.mol", false},  // nine before .mol
      {"run.dat", true},         // typed whole, its own extension
      {"a.b.c", true},           // the extension is ".b.c", typed whole
      {"abc.molx", false},       // the extension is cut to four characters
      {"abcdefg.mo", false},     // ten characters with its own extension: longer than the field
      {"abcde.fgh", false},      // nine
      {"abcd.efg", true},        // eight
      {"a.mo", true},
      {"abc", false},            // typed "abc", Load opens "abc.mol"
      {".mol", true},            // typed ".mol"
      {"", false},
      {"a b.mol", false},        // the field takes no blank
      {"a~.mol", false},         // nor characters past 'z'
      {"A{.mol", false},
      {"sub/x.mol", false},      // a folder part
      {"c:x.mol", false},
      {"x\\y.mol", false},
      {"tirvak.cfg", false},     // ten characters
  };
  for (const auto& c : cases) EXPECT_EQ(LoadReaches(c.name), c.reached) << c.name;
}

TEST(LoadReaches, TakesEveryCharacterTheFieldTakesAndNoOther) {
  for (int code = 1; code < 256; ++code) {
    const char ch = static_cast<char>(code);
    const bool separator = ch == '/' || ch == '\\' || ch == ':' || ch == '.';
    EXPECT_EQ(LoadReaches(std::string("x") + ch + ".mol"), FieldTakes(ch) && !separator) << code;
  }
}

TEST(FolderFileRefusal, TellsWhyOrTakesTheFile) {
  const uint64_t mib = uint64_t{1} << 20;
  const struct {
    std::string name;
    uint64_t bytes;
    std::string told;  // the start of the reason; empty when taken
  } cases[] = {
      {"exp1.mol", 10064, ""},
      {"exp1.mol", MaxDataFileBytes, ""},
      {"exp1.mol", MaxDataFileBytes + 1, "Load reads an experiment only up to 64 MiB; this one has 67108865 bytes."},
      {"tirvak.cfg", MaxConfigBytes, ""},
      {"tirvak.cfg", MaxConfigBytes + 1, "tirvak.cfg is read only up to 1 MiB; this one has 1048577 bytes."},
      {"TIRVAK.CFG", 61, "Load cannot open this name"},
      {"toolongname.mol", 10, "Load cannot open this name: it takes at most 8 characters before .mol"},
      {std::string("a\0b.mol", 7), 10, "The file's name holds a control character."},
      {"a\tb.mol", 10, "The file's name holds a control character."},
      {"a\x7f.mol", 10, "The file's name holds a control character."},
      {"", 10, "The file has no name."},
      {"big.mol", 100 * mib, "Load reads an experiment only up to 64 MiB"},
  };
  for (const auto& c : cases) {
    const std::string told = FolderFileRefusal(c.name, c.bytes);
    if (c.told.empty()) {
      EXPECT_EQ(told, "") << c.name;
    } else {
      EXPECT_EQ(told.substr(0, c.told.size()), c.told) << c.name << ": " << told;
    }
  }
}

}  // namespace
