/*
 * Keeps a map from resource keys to entries and turns an entry into bytes when asked. Loose files
 * and pack files are registered with only an open handle, and LoadEntry reads their bytes on first
 * use; memory blocks and pack images put their bytes into the entry at once. Loose registrations
 * go through ReplaceLoose, which evicts the previous holder of the key, while pack records go
 * through RegisterPacked, which yields to it. Handles sit in openFiles_, where a pack's single
 * handle serves all its entries, so it stays open until Shutdown or destruction.
 */
#include "engine/media/resource_module.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include <sys/stat.h>

#include "engine/core/engine_log.h"
#include "engine/media/pack_reader.h"
#include "engine/media/resource_name.h"
#include "platform/text.h"

namespace {

// Null until Instance is first called, and null again once that module is destroyed.
ResourceModule* g_instance = nullptr;

std::string_view TextParam(intptr_t param) {
  const char* p = reinterpret_cast<const char*>(param);
  return p ? std::string_view(p) : std::string_view();
}

// True when the GBK path ends with a folder separator (and not with the
// second byte of a two-byte character).
bool EndsWithSeparator(std::string_view path) {
  // A name start equal to the path length means nothing follows the last separator. For the bytes
  // 0x95 0x5C the start is 0, because 0x5C is the second half of a character there and not a
  // backslash.
  return !path.empty() && ResourceFileNameStart(path) == path.size();
}

std::string KeyWords(const ResourceKey& k) {
  char buf[40];
  // Three words of eight hex digits and two colons take 26 characters, which fit the buffer with
  // their terminator.
  std::snprintf(buf, sizeof(buf), "%08x:%08x:%08x", k.rs, k.js, k.x31);
  return buf;
}

}  // namespace

ResourceModule::ResourceModule() = default;

ResourceModule::~ResourceModule() {
  for (auto& [key, entry] : entries_) ReleaseData(&entry);
  entries_.clear();
  // Shutdown closes the files; a module that was never shut down closes
  // what it still holds here.
  for (FILE* f : openFiles_) std::fclose(f);
  openFiles_.clear();
  // A module constructed directly must not clear the pointer to the shared one.
  if (g_instance == this) g_instance = nullptr;
}

ResourceModule* ResourceModule::Instance() {
  if (!g_instance) g_instance = new ResourceModule();
  return g_instance;
}

// Handles are closed here and dropped from the list, so the destructor does not close them a
// second time.
void ResourceModule::Shutdown() {
  for (FILE* f : openFiles_) std::fclose(f);
  openFiles_.clear();
  // No entry reads a closed file: what is cached stays readable, the rest
  // has no bytes any more.
  for (auto& [key, entry] : entries_) entry.file = nullptr;
}

int ResourceModule::OnMessage(int message, intptr_t param, intptr_t extra) {
  switch (message) {
    case MM_RES_ADD_FILE:
      AddFile(TextParam(param));
      return 0;
    case MM_RES_SCAN_DIR:
      return ScanDirectory(TextParam(param));
    case MM_RES_OPEN_PACK:
      return OpenPack(TextParam(param));
    case MM_RES_OPEN_IMAGE:
      return OpenPackImage(reinterpret_cast<const void*>(param),
                           extra > 0 ? static_cast<size_t>(extra) : 0);
    default:
      return ENGINE_OK;
  }
}

void ResourceModule::ReleaseData(ResourceEntry* entry) {
  if (!entry) return;
  delete[] entry->data;
  entry->data = nullptr;
}

ResourceEntry* ResourceModule::Lookup(const ResourceKey& key) {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

const ResourceEntry* ResourceModule::Find(const ResourceKey& key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

// The handle leaves the list before it is closed, so that Shutdown and the destructor never meet
// it again.
void ResourceModule::CloseFile(FILE* f) {
  auto it = std::find(openFiles_.begin(), openFiles_.end(), f);
  if (it != openFiles_.end()) openFiles_.erase(it);
  std::fclose(f);
}

void ResourceModule::ReplaceLoose(const ResourceEntry& entry) {
  // Removal comes first because emplace keeps an element that already has the key. The argument
  // must not refer to the stored entry itself, since it is read again after that entry is erased.
  Remove(entry.key);
  entries_.emplace(entry.key, entry);
}

bool ResourceModule::RegisterPacked(const ResourceEntry& entry) {
  // When the key is taken the map is unchanged and a block in entry.data still belongs to the
  // caller.
  return entries_.emplace(entry.key, entry).second;
}

ResourceKey ResourceModule::AddFile(std::string_view path, std::string_view alias) {
  // Both the open and the file-type test come before ReplaceLoose, so a path that fails leaves an
  // earlier registration of the same key in place.
  if (path.empty()) return {};
  std::string native = ResourceNativePath(path);
  FILE* f = std::fopen(native.c_str(), "rb");
  if (!f) return {};
  struct stat st{};
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {  // a folder opens too
    std::fclose(f);
    return {};
  }
  ResourceEntry e;
  e.key = MakeResourceKey(ResourceKeyText(path, alias));
  e.extensionHash = ResourceExtensionHash(path);
  e.file = f;
  e.kind = RESOURCE_LOOSE;
  openFiles_.push_back(f);
  ReplaceLoose(e);
  return e.key;
}

ResourceKey ResourceModule::AddMemory(std::string_view path, uint8_t* data, uint32_t length) {
  ResourceEntry e;
  e.key = MakeResourceKey(ResourceKeyText(path));
  e.extensionHash = ResourceExtensionHash(path);
  e.kind = RESOURCE_LOOSE;
  e.length = length;
  ResourceEntry* old = Lookup(e.key);
  // Without this, ReplaceLoose would free the block that is about to be stored again.
  if (old && old->data == data) old->data = nullptr;  // the same block again
  ReplaceLoose(e);
  Lookup(e.key)->data = data;
  return e.key;
}

int ResourceModule::ScanDirectory(std::string_view directory) {
  std::string dir(directory);
  // The separator is needed because file names are appended directly to dir below.
  if (!EndsWithSeparator(dir)) dir += '\\';
  std::error_code ec;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(ResourceNativePath(dir), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code kindError;
    if (it->is_directory(kindError)) continue;
    names.push_back(plat::Utf8ToGbk(it->path().filename().string()));
  }
  // A fixed order, so that two files of one key always resolve alike.
  std::sort(names.begin(), names.end());
  // Later names replace earlier ones of the same key: with a.jpg and a.png both keyed as "a.imge",
  // a.png sorts last and is the one kept.
  for (const std::string& name : names) AddFile(dir + name);
  return static_cast<int>(names.size());
}

void ResourceModule::ReportPackFailure(std::string text) {
  WriteDailyLog("%s", text.c_str());
  // The list never moves its strings when it grows, so the pointer posted below stays valid after
  // further failures.
  reports_.push_back(std::move(text));
  PostMessage(ERROR_REPORT_ID, MM_ERROR_MODULE_FAILED,
              reinterpret_cast<intptr_t>(reports_.back().c_str()), 0);
}

int ResourceModule::OpenPack(std::string_view path) {
  std::string pathText(path);
  PackFileReader reader(pathText);
  FILE* shared = nullptr;
  // The entries need a handle that outlives the local reader, so the pack is opened a second time
  // for them.
  if (reader.IsOpen()) shared = std::fopen(ResourceNativePath(reader.Path()).c_str(), "rb");
  if (!shared) {
    if (!reader.Problem().empty())
      WriteDailyLog("ResourceModule: pack %s refused: %s", pathText.c_str(), reader.Problem().c_str());
    char text[400];
    std::snprintf(text, sizeof(text), "资源包%s加载失败!", pathText.c_str());
    ReportPackFailure(text);
    return 0;
  }
  if (!reader.Problem().empty())
    WriteDailyLog("ResourceModule: pack %s: %s", pathText.c_str(), reader.Problem().c_str());
  openFiles_.push_back(shared);
  int visited = 0;
  CvrPackEntry rec{};
  reader.First();
  for (bool more = reader.Current(rec); more; more = reader.Next(0) && reader.Current(rec)) {
    // Counted before any test, so the result includes records that are skipped and those whose key
    // is already taken.
    ++visited;
    if (!reader.EntryInPack(reader.CurrentIndex())) {
      WriteDailyLog("ResourceModule: pack %s: record %u lies outside the pack", pathText.c_str(),
                    reader.CurrentIndex());
      continue;
    }
    ResourceEntry e;
    e.key = {rec.rs, rec.js, rec.x31};
    e.extensionHash = rec.extensionHash;
    e.file = shared;
    e.kind = RESOURCE_PACKED;
    e.offset = rec.offset;
    e.length = rec.length;
    RegisterPacked(e);
  }
  return visited;
}

int ResourceModule::OpenPackImage(const void* image, size_t size) {
  PackMemoryReader reader(image, size);
  if (!reader.IsOpen()) {
    if (image)
      WriteDailyLog("ResourceModule: pack image refused: %s", reader.Problem().c_str());
    char text[64];
    std::snprintf(text, sizeof(text), "资源包%x加载失败!",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(image)));
    ReportPackFailure(text);
    return 0;
  }
  if (!reader.Problem().empty())
    WriteDailyLog("ResourceModule: pack image: %s", reader.Problem().c_str());
  int visited = 0;
  CvrPackEntry rec{};
  reader.First();
  for (bool more = reader.Current(rec); more; more = reader.Next(0) && reader.Current(rec)) {
    ++visited;
    ResourceKey key{rec.rs, rec.js, rec.x31};
    const uint8_t* src = reader.EntryBytes(reader.CurrentIndex());
    if (!src || rec.length > kMaxResourceBytes) {
      WriteDailyLog("ResourceModule: pack image: record %u lies outside the pack",
                    reader.CurrentIndex());
      continue;
    }
    // Testing before the allocation also ensures that RegisterPacked takes the block, which would
    // otherwise have no owner.
    if (Exists(key)) continue;  // the first registration of a key stays
    ResourceEntry e;
    e.key = key;
    e.extensionHash = rec.extensionHash;
    e.kind = RESOURCE_PACKED;
    e.offset = rec.offset;
    e.length = rec.length;
    // The entry has no file, so this copy is its only source of bytes; once released it cannot be
    // loaded again. The extra byte holds the closing zero.
    e.data = new uint8_t[static_cast<size_t>(rec.length) + 1];
    if (rec.length) std::memcpy(e.data, src, rec.length);
    e.data[rec.length] = 0;
    RegisterPacked(e);
  }
  return visited;
}

const uint8_t* ResourceModule::GetData(const ResourceKey& key) {
  ResourceEntry* e = LoadEntry(key);
  return e ? e->data : nullptr;
}

// Cached bytes are returned without touching the file. Otherwise the length is settled, the range
// is checked against the file's present size, and the bytes are read into a block that the entry
// receives only after a complete read, so a failed load can be tried again.
ResourceEntry* ResourceModule::LoadEntry(const ResourceKey& key) {
  ResourceEntry* e = Lookup(key);
  if (!e) return nullptr;
  if (e->data) return e;
  if (!e->file) return nullptr;
  int64_t fileSize = OpenFileSize(e->file);
  if (fileSize < 0) {
    WriteDailyLog("ResourceModule: resource %s: file cannot be measured", KeyWords(key).c_str());
    return nullptr;
  }
  // A loose file is measured at every load that finds no length; a packed
  // entry keeps the length of its record, which must lie inside the file.
  if (e->kind != RESOURCE_PACKED && e->length == 0) {
    if (static_cast<uint64_t>(fileSize) > kMaxResourceBytes) {
      WriteDailyLog("ResourceModule: resource %s: file too large", KeyWords(key).c_str());
      return nullptr;
    }
    e->length = static_cast<uint32_t>(fileSize);
  }
  // The sum is taken in 64 bits: offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in 32 bits
  // and pass.
  if (e->length > kMaxResourceBytes ||
      static_cast<uint64_t>(e->offset) + e->length > static_cast<uint64_t>(fileSize)) {
    WriteDailyLog("ResourceModule: resource %s: %u bytes at %u lie outside its file",
                  KeyWords(key).c_str(), e->length, e->offset);
    return nullptr;
  }
  std::unique_ptr<uint8_t[]> block(new uint8_t[static_cast<size_t>(e->length) + 1]);
  block[e->length] = 0;
  // Entries of one pack share a file position, so each load seeks first. A length of 0 skips the
  // read and yields a block with just the closing zero.
  if (fseeko(e->file, e->offset, SEEK_SET) != 0 ||
      (e->length && std::fread(block.get(), 1, e->length, e->file) != e->length)) {
    WriteDailyLog("ResourceModule: resource %s: short read", KeyWords(key).c_str());
    return nullptr;
  }
  e->data = block.release();
  return e;
}

void ResourceModule::RemoveFile(std::string_view path) {
  // The key depends on name and category alone, so removing "a.png" also removes an entry
  // registered from "a.jpg" or from a pack under that key.
  Remove(MakeResourceKey(ResourceKeyText(path)));
}

void ResourceModule::Remove(const ResourceKey& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  ResourceEntry& e = it->second;
  ReleaseData(&e);
  // A packed kind fails this test (0x21 & 0x11 is 0x01), which keeps the handle open for the other
  // entries of its pack.
  if ((e.kind & RESOURCE_LOOSE) == RESOURCE_LOOSE && e.file) CloseFile(e.file);
  entries_.erase(it);
}
