#pragma once
// Starting programs: always through posix_spawn with an argument vector,
// never through a shell.
#include <string>
#include <vector>

namespace plat {

// Starts the program with the given arguments (not including the program
// itself). Returns the new process id, or 0 when it could not be started.
// The child is not waited for; it is reaped by a background reaper.
int StartProcess(const std::string& nativePath, const std::vector<std::string>& args);

// The native path of this program's executable.
std::string ExecutablePath();

}  // namespace plat
