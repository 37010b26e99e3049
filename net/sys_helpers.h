#pragma once
// Small helpers of the communication code: bounded copy, path parts, random
// ids, address resolution and the connected-socket probe.
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Copies like strncpy: n = -1 copies src whole with its zero; otherwise at
// most n bytes, zero-filled up to n, without a zero when src is n bytes or
// longer. Nothing happens when either pointer is null.
void CopyString(char* dst, const char* src, int n);

// Parts of a program path ("C:\\dir\\sub\\file.ext", "/" also separates),
// chosen by flags and joined in this order: 1 drive, 2 folder (with its
// closing separator), 4 name, 8 extension (with its dot). Paths longer than
// 259 bytes are cut first.
enum : int { kPathDrive = 1, kPathFolder = 2, kPathName = 4, kPathExtension = 8 };
std::string SplitPathParts(std::string_view path, int flags);

// True when the first match of the path (wildcards match) is a file
// (wantFolder false) or a folder (wantFolder true). The path is a program path.
bool PathExists(std::string_view path, bool wantFolder);

// The program folder, with its closing "/".
std::string GetModuleDir();

// Appends two lower-case hexadecimal digits per byte.
void BytesToHex(const uint8_t* bytes, int count, std::string& text);

// Fills count bytes from successive random UUIDs; true on success.
bool RandomBytes(uint8_t* out, int count);

// A non-empty text is kept (returns false); an empty one becomes 30 random
// lower-case hexadecimal digits (returns true).
bool MakeRandomHexId(std::string& text);

// An IPv4 address for host (at most 127 bytes; empty = any address, dotted
// form, or the first address of a name look-up) and port. An unknown name
// sets errno to EINVAL and returns false.
bool ResolveAddress(std::string_view host, uint16_t port, sockaddr_in* address);

// Operating-system flags. Linux can say only that it is Linux; that family
// has the connected-socket probe, which the value (at least 16) stands for.
constexpr uint32_t kOsLinux = 0x20000000;
// The flags, computed once per process; false when they cannot be read.
bool GetOsVersionFlags(uint32_t* out);

// -1 for socket 0 or -1, an unconnected socket, or a socket whose state
// cannot be read; otherwise the seconds the connection has stood as far as
// the system tells (Linux does not keep the connect time: 0 for a connected
// socket). 1 when the operating-system flags say the probe is unavailable.
int GetConnectSeconds(int socket);
inline bool IsSocketConnected(int socket) { return GetConnectSeconds(socket) != -1; }
