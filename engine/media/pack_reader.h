#pragma once
// Readers of ".cvr" resource packs: a 176-byte header, an index of 32-byte
// records right after it, and the entries' bytes (plain files, neither
// compressed nor enciphered). PackFileReader reads a pack file, keeping no
// file open between calls; PackMemoryReader reads a pack image held in
// memory, which it does not own.
//
// Packs that are not well-formed are bounded, never trusted: only the index
// records that the pack really holds are used (at most entryCount of them),
// a pack without a usable record, or shorter than its header, is refused, and
// a record whose bytes lie outside the pack is never read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Header, 176 bytes at offset 0. Only the two counts are interpreted.
struct CvrPackHeader {
  uint32_t entryCount = 0;  // bounds every iteration and every read by index
  uint32_t indexCount = 0;  // 32-byte records stored right after the header
};
constexpr size_t kCvrHeaderSize = 176;

// Index record, 32 bytes.
struct CvrPackEntry {
  uint32_t rs = 0;  // the entry's ResourceKey
  uint32_t js = 0;
  uint32_t x31 = 0;
  uint32_t offset = 0;         // from the start of the pack
  uint32_t length = 0;         // bytes of the entry
  uint32_t extensionHash = 0;  // HashRS of the entry's own lower-case extension
  // Not interpreted by the engine: the pack writer keeps where the entry's
  // names lie in the pack here, for its listing.
  uint32_t namesAt = 0;
  uint32_t namesLength = 0;
};
constexpr size_t kCvrRecordSize = 32;
constexpr size_t kCvrMaxPath = 259;  // longest pack path, in bytes

// The two records read and written through their layouts (little-endian).
CvrPackHeader DecodePackHeader(const uint8_t* bytes);
CvrPackEntry DecodePackEntry(const uint8_t* bytes);
void EncodePackHeader(const CvrPackHeader& h, uint8_t* out);
void EncodePackEntry(const CvrPackEntry& e, uint8_t* out);

// The native file-system path of a resource named by a GBK program path
// ("\" or "/"); a relative path is taken from the folder of the program's
// read-only resources when it is there, else from the program folder.
std::string ResourceNativePath(std::string_view programPath);

// Size of an open file, or -1; leaves the file position at the end.
int64_t OpenFileSize(FILE* f);

class PackFileReader {
 public:
  explicit PackFileReader(std::string_view path);
  virtual ~PackFileReader() = default;
  PackFileReader(const PackFileReader&) = delete;
  PackFileReader& operator=(const PackFileReader&) = delete;

  // Copies entry index into buffer; false (buffer untouched) when the index is
  // out of range, the buffer is smaller than the entry, the entry lies outside
  // the pack, or the read falls short.
  virtual bool ReadEntry(uint32_t index, void* buffer, size_t size);
  // The entry's bytes in a block of exactly its length; null when the reader
  // is closed, the index is out of range or the read fails.
  virtual std::unique_ptr<uint8_t[]> ReadEntryAlloc(uint32_t index);
  virtual bool IsOpen() const { return open_; }

  // The index walk: First(), Current(), then Current() after each Next(0)
  // that returns true visits every entry in index order.
  void First() { current_ = 0; }
  // Copies the current record; false when the reader holds none.
  bool Current(CvrPackEntry& out) const;
  // Moves to the following record (with a filter, to the next record whose
  // extension hash equals it); false on the last record or when no record
  // further on matches.
  bool Next(uint32_t extensionFilter);
  uint32_t CurrentIndex() const { return current_; }

  // Number of entries the reader uses: entryCount, bounded by the records
  // the pack really holds.
  uint32_t EntryCount() const { return static_cast<uint32_t>(records_.size()); }
  const CvrPackEntry& Record(uint32_t index) const { return records_[index]; }
  const CvrPackHeader& Header() const { return header_; }
  // True when the record's bytes lie inside the pack.
  bool EntryInPack(uint32_t index) const;
  const std::string& Path() const { return path_; }
  // Why the pack was refused or cut, for the log; empty for a sound pack.
  const std::string& Problem() const { return problem_; }
  uint64_t PackSize() const { return packSize_; }

 protected:
  PackFileReader() = default;
  // Reads the header and index out of the first bytes of a pack of packSize
  // bytes, of which `held` are available at `bytes`. Sets open_ on success.
  bool TakeIndex(const uint8_t* bytes, size_t held, uint64_t packSize);
  // Index and size checks shared by both readers: the record, or null.
  const CvrPackEntry* Readable(uint32_t index) const;

  std::string path_;
  std::string problem_;
  CvrPackHeader header_{};
  std::vector<CvrPackEntry> records_;
  uint32_t current_ = 0;
  uint64_t packSize_ = 0;
  bool open_ = false;
};

class PackMemoryReader : public PackFileReader {
 public:
  // A reader over the size bytes of a pack image at image (not owned; it must
  // outlive the reader). A null image makes a closed reader.
  PackMemoryReader(const void* image, size_t size);

  bool ReadEntry(uint32_t index, void* buffer, size_t size) override;
  std::unique_ptr<uint8_t[]> ReadEntryAlloc(uint32_t index) override;
  bool IsOpen() const override { return image_ != nullptr && open_; }

  // The entry's bytes inside the image (no copy), or null.
  const uint8_t* EntryBytes(uint32_t index) const;

 private:
  const uint8_t* image_ = nullptr;
};
