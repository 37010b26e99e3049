#pragma once
// Key texts of resource files: a file is registered under its name (no folder,
// no extension, case kept) followed by the category extension of its own
// extension (".imge" for images, ".sound" for sounds, ...). Paths are GBK
// program paths; both "\" and "/" separate folders.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/resource_key.h"

// The extension of the path's file with its dot, ASCII letters lower-cased
// (two-byte characters untouched); empty when the file name has no dot.
std::string ResourceFileExtension(std::string_view path);

// The file name without folder and without extension, case kept.
std::string ResourceFileName(std::string_view path);

// Appends to name the category extension of extension (lower case, with its
// dot) and returns true; for an extension outside the category table appends
// the extension itself and returns false.
bool GetResourceCategory(std::string& name, std::string_view extension);

// The key text under which a file is registered: its name (or the alias when
// one is given) followed by the category of its extension.
std::string ResourceKeyText(std::string_view path, std::string_view alias = {});

// HashRS of the file's own lower-case extension: the extension hash stored
// with every entry and in pack records.
inline uint32_t ResourceExtensionHash(std::string_view path) {
  return HashRS(ResourceFileExtension(path));
}

// Offset of the first byte after the last folder separator of a GBK path
// (0 when there is none). The second byte of a two-byte character is never
// taken for a separator.
size_t ResourceFileNameStart(std::string_view path);
