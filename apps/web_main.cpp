// The program in a browser page. Its working folder is kept in the browser's storage; on the
// first visit it holds only the default configuration. The page's files panel asks the
// program, through the functions below, which uploads it can use and what the default
// configuration is, so the page repeats none of the program's rules.
#include <emscripten.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/config_file.h"
#include "io/file_access.h"
#include "io/folder_files.h"
#include "ui/device/device.h"
#include "shell/main_loop.h"

namespace {

// The configuration of a first visit (and of the files panel's restore).
std::string DefaultConfig() { return ConfigText(100, 0.5, 0.1, 2000); }

// The answers handed to the page stay valid until the next call. Plain arrays: the page may
// still ask once the program has ended and its static objects are gone.
char answer[1024];
char nameBuffer[4096];

const char* Answer(const std::string& text) {
  const size_t n = text.size() < sizeof answer - 1 ? text.size() : sizeof answer - 1;
  std::memcpy(answer, text.data(), n);
  answer[n] = '\0';
  return answer;
}

}  // namespace

extern "C" {

/// Where the page puts a name's UTF-8 bytes (at most its size) before asking about it.
EMSCRIPTEN_KEEPALIVE char* hs_name_buffer() { return nameBuffer; }
/// Room in hs_name_buffer [bytes].
EMSCRIPTEN_KEEPALIVE int hs_name_buffer_size() { return static_cast<int>(sizeof nameBuffer); }

/// Why the file named by the first nameBytes of hs_name_buffer, of that size, cannot be
/// uploaded into the working folder; empty when it can (FolderFileRefusal).
EMSCRIPTEN_KEEPALIVE const char* hs_upload_refusal(int nameBytes, double bytes) {
  if (nameBytes < 0 || nameBytes > static_cast<int>(sizeof nameBuffer)) return Answer("The file's name is too long.");
  return Answer(FolderFileRefusal(std::string_view(nameBuffer, static_cast<size_t>(nameBytes)),
                                  bytes < 0 ? 0 : static_cast<uint64_t>(bytes)));
}

/// The default configuration's text and the file's name, for the files panel's restore.
EMSCRIPTEN_KEEPALIVE const char* hs_default_config() { return Answer(DefaultConfig()); }
EMSCRIPTEN_KEEPALIVE const char* hs_config_name() { return ConfigFileName; }

}  // extern "C"

int main() {
  // Written by the program's own writer, whole or not at all.
  if (!FileExists(ConfigFileName)) fileaccess::ReplaceFile(ConfigFileName, DefaultConfig());
  device::UseWebBackend();
  return RunProgram();
}
