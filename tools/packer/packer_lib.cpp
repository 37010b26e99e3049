/*
 * Builds a resource pack in memory from a folder's files, writes it out, and reads packs back as
 * listings. Packing runs one way: CollectFolder loads the files, BuildPack orders them, derives
 * their keys and lays out the image, and WritePackFromFolder stores it. Listing is the reverse
 * path and depends on the same key and hash functions, since it shows a stored name only if
 * hashing it again gives the record's values.
 */
#include "tools/packer/packer_lib.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/media/pack_reader.h"
#include "engine/media/resource_name.h"
#include "platform/files.h"
#include "platform/text.h"

namespace packer {

bool BuildPack(std::vector<PackSource> files, std::vector<uint8_t>& out, std::string& error) {
  if (files.empty()) {
    error = "no files to pack";
    return false;
  }
  // Folder iteration has no fixed order, so sorting makes the same files give the same pack. It
  // must come before the loop below, which keeps pointers into files.
  std::sort(files.begin(), files.end(),
            [](const PackSource& a, const PackSource& b) { return a.fileName < b.fileName; });

  struct Item {
    const PackSource* source;
    std::string keyText, extension;
    ResourceKey key;
  };
  std::vector<Item> items;
  for (const PackSource& f : files) {
    Item it{&f, ResourceKeyText(f.fileName), ResourceFileExtension(f.fileName), {}};
    it.key = MakeResourceKey(it.keyText);
    for (const Item& other : items) {
      // Files differing only in extension can collide here, because the key text holds the
      // extension's category and not the extension itself.
      if (other.key == it.key) {
        error = "the files " + plat::GbkToUtf8(other.source->fileName) + " and " +
                plat::GbkToUtf8(f.fileName) + " give the same key " + plat::GbkToUtf8(it.keyText);
        return false;
      }
    }
    items.push_back(std::move(it));
  }

  // Offsets follow from the sizes: with a 176-byte header and 32-byte records, two files of 10 and
  // 5 bytes start at 240 and 250, and the names at 255. The sum is 64 bits wide so that it can
  // pass the 32-bit limit and be noticed.
  uint64_t size = kCvrHeaderSize + kCvrRecordSize * items.size();
  std::vector<uint32_t> offsets;
  for (const Item& it : items) {
    offsets.push_back(static_cast<uint32_t>(size));
    size += it.source->bytes.size();
    // Stopping here leaves offsets shorter than items, but size can only grow, so the test below
    // returns before they are used.
    if (size > 0xFFFFFFFFu) break;
  }
  uint64_t namesAt = size;
  for (const Item& it : items) size += it.keyText.size() + it.extension.size() + 2;
  if (size > 0xFFFFFFFFu) {
    error = "the pack would exceed 4 GiB";
    return false;
  }

  out.assign(kCvrHeaderSize + kCvrRecordSize * items.size(), 0);
  CvrPackHeader header{};
  header.entryCount = header.indexCount = static_cast<uint32_t>(items.size());
  EncodePackHeader(header, out.data());
  for (const Item& it : items) out.insert(out.end(), it.source->bytes.begin(), it.source->bytes.end());
  uint64_t nameOffset = namesAt;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    uint32_t nameLength = static_cast<uint32_t>(it.keyText.size() + it.extension.size() + 2);
    CvrPackEntry e{};
    e.rs = it.key.rs;
    e.js = it.key.js;
    e.x31 = it.key.x31;
    e.offset = offsets[i];
    e.length = static_cast<uint32_t>(it.source->bytes.size());
    e.extensionHash = HashRS(it.extension);
    e.namesAt = static_cast<uint32_t>(nameOffset);  // where the listing finds this record's names
    e.namesLength = nameLength;
    // The address is taken anew for each record, because appending names to out may move its
    // storage.
    EncodePackEntry(e, out.data() + kCvrHeaderSize + i * kCvrRecordSize);
    out.insert(out.end(), it.keyText.begin(), it.keyText.end());
    out.push_back(0);
    out.insert(out.end(), it.extension.begin(), it.extension.end());
    out.push_back(0);
    nameOffset += nameLength;
  }
  return true;
}

bool CollectFolder(const std::string& nativeDir, std::vector<PackSource>& out, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(nativeDir, ec)) {
    error = "not a folder: " + nativeDir;
    return false;
  }
  for (fs::directory_iterator it(nativeDir, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code keeps one entry of unknown kind from ending the loop; that entry is
    // skipped.
    std::error_code kindError;
    if (!it->is_regular_file(kindError)) continue;
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::string gbk = plat::Utf8ToGbk(name);
    // A name that does not survive the round trip would be keyed under a different text, so the
    // whole folder is refused.
    if (plat::GbkToUtf8(gbk) != name) {
      error = "file name has characters outside GBK: " + name;
      return false;
    }
    auto bytes = plat::ReadFileBytes(it->path().string(), 0xFFFFFFFFu);
    if (!bytes) {
      error = "cannot read " + it->path().string();
      return false;
    }
    out.push_back({std::move(gbk), std::move(*bytes)});
  }
  // A failed increment also ends the loop, so only this test tells a broken listing from a
  // finished one.
  if (ec) {
    error = "cannot list " + nativeDir + ": " + ec.message();
    return false;
  }
  return true;
}

bool WritePackFromFolder(const std::string& nativeOut, const std::string& nativeDir,
                         std::string& error) {
  std::vector<PackSource> files;
  std::vector<uint8_t> pack;
  if (!CollectFolder(nativeDir, files, error)) return false;
  // The pack is complete in memory before the target is touched, so bad input leaves an existing
  // file as it was.
  if (!BuildPack(std::move(files), pack, error)) {
    error += " (" + nativeDir + ")";
    return false;
  }
  std::filesystem::path parent = std::filesystem::path(nativeOut).parent_path();
  if (!parent.empty()) plat::MakeDirectories(parent.string());
  if (!plat::WriteFileAtomic(nativeOut, pack.data(), pack.size())) {
    error = "cannot write " + nativeOut;
    return false;
  }
  return true;
}

bool ListPack(const std::vector<uint8_t>& image, std::vector<PackListing>& out, std::string& error) {
  PackMemoryReader reader(image.data(), image.size());
  if (!reader.IsOpen()) {
    error = "not a pack: " + reader.Problem();
    return false;
  }
  for (uint32_t i = 0; i < reader.EntryCount(); ++i) {
    const CvrPackEntry& e = reader.Record(i);
    PackListing l;
    l.key = {e.rs, e.js, e.x31};
    l.extensionHash = e.extensionHash;
    l.offset = e.offset;
    l.length = e.length;
    // The names count only when they are inside the pack and hash to the record.
    uint64_t at = e.namesAt, n = e.namesLength;
    // Both values are widened to 64 bits, so their sum cannot wrap. The shortest name block is two
    // zero bytes, for an empty key and an empty extension.
    if (n >= 2 && at + n <= image.size() && image[at + n - 1] == 0) {
      const char* p = reinterpret_cast<const char*>(image.data() + at);
      std::string key(p, strnlen(p, n));
      // If the key's zero is the block's last byte, no extension follows. For "ab" and ".c", n is
      // 6 and the extension starts at byte 3.
      if (key.size() + 1 < n) {
        std::string ext(p + key.size() + 1, strnlen(p + key.size() + 1, n - key.size() - 1));
        if (MakeResourceKey(key) == l.key && HashRS(ext) == l.extensionHash) {
          l.named = true;
          l.keyText = std::move(key);
          l.extension = std::move(ext);
        }
      }
    }
    out.push_back(std::move(l));
  }
  return true;
}

// Both forms have three columns split by tabs and end in the decimal length; the '#' marks hashes.
std::string FormatListing(const PackListing& entry) {
  if (entry.named)
    return plat::GbkToUtf8(entry.keyText) + "\t" + plat::GbkToUtf8(entry.extension) + "\t" +
           std::to_string(entry.length);
  return plat::FormatText("#%08x:%08x:%08x\t#%08x\t%u", entry.key.rs, entry.key.js, entry.key.x31,
                          entry.extensionHash, entry.length);
}

}  // namespace packer
