#pragma once
#include <string>

namespace testenv {
// The per-process program folder the tests run in (a fresh temporary folder).
const std::string& HomeDir();
// A fresh empty folder below HomeDir().
std::string MakeTempDir(const std::string& tag);
// Reads a whole file; empty when missing.
std::string ReadFile(const std::string& path);
}  // namespace testenv
