// Test support: the one fresh working folder per test and whole-file reads and writes.
#pragma once

#include <string>

namespace harness {

/// A fresh empty folder under the build tree (or, for root's tests in a checkout that
/// the unprivileged user cannot enter, under the system's temporary folder), named after the current test (its suite and
/// name) or, when given, name; whatever an earlier run left there is removed first.
std::string FreshDir(const std::string& name = std::string());
/// Writes a file (binary, exactly the bytes given).
void WriteFile(const std::string& path, const std::string& bytes);
/// Reads a whole file; empty when missing.
std::string ReadFile(const std::string& path);

}  // namespace harness
