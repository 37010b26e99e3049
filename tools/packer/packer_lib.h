#pragma once
// Writes ".cvr" resource packs from a folder and lists them. Every regular
// file of the folder (no subfolders, no names starting with ".") becomes one
// entry, keyed as the resource module keys a loose file: its GBK name
// without extension, followed by the category of its lower-case extension.
//
// Layout written: the 176-byte header (entry and index counts), one 32-byte
// record per entry in the byte order of the GBK file names, the entries'
// bytes in the same order, and last a name table that the engine never
// reads: for each record its key text and its own extension, each ending in
// a zero byte. A record's 8 spare bytes hold the offset and the length of
// its names, so that a listing can show them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/resource_key.h"

namespace packer {

struct PackSource {
  std::string fileName;  // GBK, with its extension, no folder
  std::vector<uint8_t> bytes;
};

struct PackListing {
  ResourceKey key;
  uint32_t extensionHash = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
  bool named = false;     // key text and extension come from the name table
  std::string keyText;    // GBK
  std::string extension;  // GBK, with its dot
};

// The pack of the given files. False (error set) when there are none, two
// give the same key, or the pack would not fit 32-bit offsets.
bool BuildPack(std::vector<PackSource> files, std::vector<uint8_t>& out, std::string& error);

// Reads the files of a folder (native path).
bool CollectFolder(const std::string& nativeDir, std::vector<PackSource>& out, std::string& error);

// Packs a folder into a file (native paths); the file is replaced whole.
bool WritePackFromFolder(const std::string& nativeOut, const std::string& nativeDir,
                         std::string& error);

// The entries of a pack image, through the engine's pack reader.
bool ListPack(const std::vector<uint8_t>& image, std::vector<PackListing>& out, std::string& error);

// One listing line (UTF-8, no line end): key text, extension and length,
// separated by tabs. Packs written without names show the hashes instead.
std::string FormatListing(const PackListing& entry);

}  // namespace packer
