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

// The folder of the program's read-only resources (the skins' packs and ini,
// cursor pictures), with a trailing "/". They come with the program and are
// never written: the executable's folder when it holds "skins", else the
// data folder of the prefix it is installed in ("<prefix>/share/vonu/" for
// "<prefix>/bin/vonu") when that holds "skins", else the executable's
// folder. Neither $VONU_HOME nor a read-only executable's folder moves it.
// Computed once.
const std::string& ResourceDir();
// Where ResourceDir looks for an executable in exeDir (native, no trailing
// "/" needed).
std::string FindResourceDir(const std::string& exeDir);
// For tests: the resource folder is dir from now on; empty looks again.
void SetResourceDirForTest(const std::string& dir);

// The native path of a resource named by a program path: an absolute path
// stays; a relative one is taken from the resource folder when it is there,
// else from the program folder (which holds what the program downloaded or
// wrote itself).
std::string ResourcePath(std::string_view programPath);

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
