#pragma once
// The file layer. Paths inside the program are GBK texts written the Windows
// way ("skins\\a.cvr"); NativePath turns such a path into the native form
// (UTF-8, "/"), which is what every other function here takes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The native (UTF-8, "/"-separated) form of a program path.
std::string NativePath(std::string_view programPath);

// The program folder, with a trailing "/": $VONU_HOME when set, else the
// executable's folder when it is writable, else $XDG_DATA_HOME/vonu (or
// ~/.local/share/vonu). Made when missing. Computed once.
const std::string& ProgramDir();
// For tests: forget the computed folder so the next call looks again.
void ResetProgramDirForTest();

// The program folder joined with a relative program path (native form).
std::string ProgramPath(std::string_view relative);

// Reads a whole file of at most maxBytes; nullopt when it cannot be opened,
// is larger, or the read falls short.
std::optional<std::vector<uint8_t>> ReadFileBytes(std::string_view path,
                                                  uint64_t maxBytes = 1ull << 31);

// Creates or truncates the file and writes the bytes; true when all were written.
bool WriteFileBytes(std::string_view path, const void* data, size_t length);

// Writes through a temporary file in the same folder and a rename, so readers
// see either the old or the new file whole.
bool WriteFileAtomic(std::string_view path, const void* data, size_t length);

// Reads a file of secret configuration (a key) into out: it must be a
// regular file (not a link) of exactly `size` bytes that neither group nor
// others may read, checked on the opened file itself. On failure *error says
// why (never the bytes) and out is zeroed.
bool ReadSecretFile(const std::string& nativePath, uint8_t* out, size_t size, std::string* error);

bool FileExists(std::string_view path);  // a file or a folder
bool IsDirectory(std::string_view path);
// Makes the folder and its parents; true when it exists afterwards.
bool MakeDirectories(std::string_view path);
// Size of a file, or -1.
int64_t FileSize(std::string_view path);

}  // namespace plat
