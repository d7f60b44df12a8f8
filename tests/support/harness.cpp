#include "tests/support/harness.h"

#include <cctype>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/child.h"

namespace fs = std::filesystem;

namespace harness {

namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

// The program to run: the environment variable HS_HEADLESS_PROGRAM, else the CMake cache
// variable of that name, else the headless program of this build. It is a command (words
// split by the shell), so that another build of the program can run under its engine, such
// as the browser build's under node.
std::string HeadlessCommand() {
  if (const char* program = std::getenv("HS_HEADLESS_PROGRAM"); program != nullptr && *program != '\0') {
    return program;
  }
  const std::string configured = HS_HEADLESS_PROGRAM;
  return configured.empty() ? Quote(HS_HEADLESS_EXE) : configured;
}

/// HeadlessCommand for the unprivileged user: this build's own program where that user can
/// reach it (a command given from outside is taken as it is).
std::string UnprivilegedHeadlessCommand() {
  const std::string command = HeadlessCommand();
  return command == Quote(HS_HEADLESS_EXE) ? Quote(support::ReachableProgram(HS_HEADLESS_EXE))
                                           : command;
}

}  // namespace

std::string ConfigText(int molecules, double density, double diameter, int steps) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%d\r\n%.17g\r\n%.17g\r\n%d\r\n", molecules, density,
                diameter, steps);
  return buffer;
}

namespace {

// The exit code and the two outputs of a command run by std::system with its output in
// dir/stdout.txt and dir/stderr.txt.
void Finish(Run& run, int status) {
  if (status == -1) {
    run.exitCode = -1;
  } else if (WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.exitCode = 128 + WTERMSIG(status);
  }
  run.out = ReadFile(run.dir + "/stdout.txt");
  run.err = ReadFile(run.dir + "/stderr.txt");
}

/// RunIn, as the unprivileged user when asked.
Run RunAsIn(bool unprivileged, const std::string& dir, const std::string& script,
            const std::string& config) {
  Run run;
  run.dir = dir;
  fs::create_directories(fs::path(dir) / "shots");
  if (!config.empty()) WriteFile(dir + "/tirvak.cfg", config);
  const std::string scriptPath = dir + "/script.txt";
  WriteFile(scriptPath, script);
  if (unprivileged) support::GiveToUnprivileged(dir);
  const std::string prefix = unprivileged ? support::UnprivilegedCommandPrefix() : "";
  const std::string program = unprivileged ? UnprivilegedHeadlessCommand() : HeadlessCommand();
  // A hung program is ended after two minutes; the script's own end exits with 90 earlier.
  const std::string command = "cd " + Quote(dir) + " && timeout -k 5 120 " + prefix + program +
                              " --shots shots script.txt > stdout.txt" +
                              " 2> stderr.txt < /dev/null";
  Finish(run, std::system(command.c_str()));
  return run;
}

}  // namespace

Run RunTool(const std::string& dir, const std::string& executable, const std::string& args) {
  Run run;
  run.dir = dir;
  const std::string command = "cd " + Quote(dir) + " && " + Quote(executable) + " " + args +
                              " > stdout.txt 2> stderr.txt < /dev/null";
  Finish(run, std::system(command.c_str()));
  return run;
}

Run RunIn(const std::string& dir, const std::string& script, const std::string& config) {
  return RunAsIn(false, dir, script, config);
}

Run RunUnprivilegedIn(const std::string& dir, const std::string& script,
                      const std::string& config) {
  return RunAsIn(true, dir, script, config);
}

Run RunScript(const std::string& script, const std::string& config) {
  return RunIn(FreshDir(), script, config);
}

Image ExpectShot(const Run& run, const std::string& name) {
  Image image = LoadPng(run.Shot(name));
  EXPECT_TRUE(image.Loaded()) << "shot " << name << " missing; stderr: " << run.err;
  return image;
}

std::set<std::string> LongOptionsIn(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') continue;  // roff's "\\-"
    plain += text[i];
  }
  std::set<std::string> options;
  for (size_t at = plain.find("--"); at != std::string::npos; at = plain.find("--", at + 2)) {
    size_t end = at + 2;
    while (end < plain.size() && (std::islower(static_cast<unsigned char>(plain[end])) || plain[end] == '-')) ++end;
    if (end > at + 2 && (at == 0 || !std::isalnum(static_cast<unsigned char>(plain[at - 1])))) {
      options.insert(plain.substr(at, end - at));
    }
    at = end - 2;
  }
  return options;
}

std::vector<std::string> CsvCells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream split(line);
  for (std::string cell; std::getline(split, cell, ',');) cells.push_back(cell);
  if (!line.empty() && line.back() == ',') cells.push_back("");
  return cells;
}

}  // namespace harness
