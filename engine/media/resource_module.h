#pragma once
// The registry of every file the engine shows or plays: engine module 1001.
// A resource is named by the ResourceKey of its key text (name + category
// extension); its bytes come from a loose file, a memory block handed over
// by a caller, or an entry of a ".cvr" pack (a file, or an image in memory).
//
// Precedence for one key: a later loose file or memory block replaces what
// was registered; a pack entry never replaces anything, so the first pack
// holding a key wins and a loose file registered before it stays.
//
// Byte blocks held in entries are allocated with new[] and freed with
// delete[] (ReleaseData): the module's own loads, and the blocks handed to
// AddMemory, which the module takes over.
#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_module.h"
#include "engine/core/module_interfaces.h"
#include "engine/core/resource_key.h"

// Module messages of the resource module.
enum : int {
  MM_RES_ADD_FILE = 1038,    // param: GBK path
  MM_RES_SCAN_DIR = 1039,    // param: GBK folder path
  MM_RES_OPEN_PACK = 1040,   // param: GBK pack path
  MM_RES_OPEN_IMAGE = 1041,  // param: pack image, extra: its size in bytes
};

enum ResourceKind : uint32_t {
  RESOURCE_OWNS_FILE = 0x10,
  RESOURCE_LOOSE = 0x11,   // a file of its own, or a memory block
  RESOURCE_PACKED = 0x21,  // an entry of a pack
};

struct ResourceEntry {
  ResourceKey key;
  uint32_t extensionHash = 0;  // HashRS of the file's own extension (".png")
  FILE* file = nullptr;        // where the bytes are read from, or null
  uint32_t kind = 0;
  uint32_t offset = 0;
  uint32_t length = 0;  // 0 for a loose file until its first load
  // Cached bytes, length + 1 of them with a zero last; new[] block or null.
  uint8_t* data = nullptr;
};

class ResourceModule : public ResourceModuleBase {
 public:
  // Largest resource the module loads or copies.
  static constexpr uint32_t kMaxResourceBytes = 0x40000000;

  ResourceModule();
  ~ResourceModule() override;

  // The process's resource module: made at the first call, the same module
  // while it lives. Once it is destroyed (unloaded from its core, or refused
  // by LoadModule) the next call makes a new one.
  static ResourceModule* Instance();

  int Initialize() override { return 1; }
  void Shutdown() override;
  void Update() override {}
  int GetId() const override { return MODULE_RESOURCE; }
  const char* GetName() const override { return "ResourceModule"; }
  int OnMessage(int message, intptr_t param, intptr_t extra) override;

  // Registers a loose file under its name (or alias) + its category; the zero
  // key when the file cannot be opened.
  ResourceKey AddFile(std::string_view path, std::string_view alias = {}) override;
  // Registers a new[] block of length bytes under the name and extension of
  // path; the module takes the block over.
  ResourceKey AddMemory(std::string_view path, uint8_t* data, uint32_t length);
  // Registers every file (not folders, no recursion) of a folder; the number
  // of files passed to AddFile.
  int ScanDirectory(std::string_view directory);
  // Registers the entries of a pack file; the number of index records
  // visited, 0 when the pack cannot be used.
  int OpenPack(std::string_view path);
  // The same over a pack image of size bytes, whose entries are copied at
  // once; the caller keeps the image.
  int OpenPackImage(const void* image, size_t size);

  bool Exists(const ResourceKey& key) const override { return entries_.count(key) != 0; }
  // The resource's bytes (length + 1, the last 0), or null.
  const uint8_t* GetData(const ResourceKey& key) override;
  // The entry with its bytes loaded, or null. Valid until the key is removed.
  ResourceEntry* LoadEntry(const ResourceKey& key);
  void RemoveFile(std::string_view path);
  void Remove(const ResourceKey& key) override;

  // Frees an entry's cached bytes (the next load reads them again when the
  // entry has a file).
  static void ReleaseData(ResourceEntry* entry);

  // Inspection.
  size_t Count() const { return entries_.size(); }
  size_t OpenFileCount() const { return openFiles_.size(); }
  const ResourceEntry* Find(const ResourceKey& key) const;

 private:
  ResourceEntry* Lookup(const ResourceKey& key);
  // Registers an entry unless its key is taken; true when it was registered.
  bool RegisterPacked(const ResourceEntry& entry);
  void ReplaceLoose(const ResourceEntry& entry);
  void ReportPackFailure(std::string text);
  void CloseFile(FILE* f);

  std::map<ResourceKey, ResourceEntry> entries_;
  std::vector<FILE*> openFiles_;
  // Texts of failure reports handed to the core by pointer; kept for the
  // module's life.
  std::list<std::string> reports_;
  bool shutDown_ = false;
};
