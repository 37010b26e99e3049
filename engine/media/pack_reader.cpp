/*
 * Reads resource packs from a file or from an image in memory through one shared index. Both
 * constructors pass the pack's first bytes to TakeIndex, which fills records_ and decides whether
 * the reader is open. Reads of an entry's bytes then go through Readable, which checks the index
 * and the entry's bounds against packSize_. The file reader opens its path anew for each read,
 * while the memory reader points into the image or copies from it.
 */
#include "engine/media/pack_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/record_layout.h"

namespace {

// Lets FilePtr close the file on each early return of the functions below.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

constexpr auto kPackHeader = layout::Make<CvrPackHeader>(kCvrHeaderSize, layout::U32(100, &CvrPackHeader::entryCount),
                                                        layout::U32(104, &CvrPackHeader::indexCount));
using E = CvrPackEntry;
// Eight consecutive 32-bit fields, 8 x 4 = 32 bytes, fill the record without a gap.
constexpr auto kPackEntry = layout::Make<E>(
    kCvrRecordSize, layout::U32(0, &E::rs), layout::U32(4, &E::js), layout::U32(8, &E::x31),
    layout::U32(12, &E::offset), layout::U32(16, &E::length), layout::U32(20, &E::extensionHash),
    layout::U32(24, &E::namesAt), layout::U32(28, &E::namesLength));

FilePtr OpenForRead(const std::string& programPath) {
  std::string native = ResourceNativePath(programPath);
  if (native.empty()) return nullptr;
  return FilePtr(std::fopen(native.c_str(), "rb"));
}

// The read must deliver the full length; a short one counts as failure. A zero length succeeds
// after the seek alone. Offsets above INT64_MAX are refused before the cast to the signed off_t.
bool ReadAt(FILE* f, uint64_t offset, void* out, size_t length) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return length == 0 || std::fread(out, 1, length, f) == length;
}

}  // namespace

CvrPackHeader DecodePackHeader(const uint8_t* bytes) {
  CvrPackHeader h;
  (void)kPackHeader.Read(bytes, kCvrHeaderSize, h);  // the caller holds the header's bytes
  return h;
}

CvrPackEntry DecodePackEntry(const uint8_t* bytes) {
  CvrPackEntry e;
  (void)kPackEntry.Read(bytes, kCvrRecordSize, e);  // the caller holds the record's bytes
  return e;
}

// out must have room for the full 176 bytes of the header, not just for the two counts.
void EncodePackHeader(const CvrPackHeader& h, uint8_t* out) {
  std::memcpy(out, kPackHeader.Write(h).data(), kCvrHeaderSize);
}

void EncodePackEntry(const CvrPackEntry& e, uint8_t* out) {
  std::memcpy(out, kPackEntry.Write(e).data(), kCvrRecordSize);
}

// An empty path stays empty, which OpenForRead takes as a reason to open nothing.
std::string ResourceNativePath(std::string_view programPath) {
  return programPath.empty() ? std::string() : plat::ResourcePath(programPath);
}

int64_t OpenFileSize(FILE* f) {
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  off_t end = ftello(f);
  return end < 0 ? -1 : static_cast<int64_t>(end);
}

// ---------------------------------------------------------------------------

PackFileReader::PackFileReader(std::string_view path) {
  std::string copy(path);
  // Replacing byte by byte cannot split a GBK character, since the second byte of one is 0x40 or
  // above and '/' is 0x2F.
  std::replace(copy.begin(), copy.end(), '/', '\\');
  if (copy.empty() || copy.size() > kCvrMaxPath) {
    problem_ = copy.empty() ? "empty path" : "path longer than 259 bytes";
    return;
  }
  FilePtr f = OpenForRead(copy);
  if (!f) {
    problem_ = "cannot open";
    return;
  }
  // Set once the file has opened, so Path() stays empty for a pack that could not be opened.
  path_ = std::move(copy);
  int64_t size = OpenFileSize(f.get());
  // The -1 of a failed OpenFileSize is caught here as well, so the subtraction below cannot wrap.
  if (size < static_cast<int64_t>(kCvrHeaderSize)) {
    problem_ = "shorter than its header";
    return;
  }
  std::vector<uint8_t> bytes(kCvrHeaderSize);
  if (!ReadAt(f.get(), 0, bytes.data(), kCvrHeaderSize)) {
    problem_ = "header cannot be read";
    return;
  }
  // Only the records that are both announced and present are read, so the
  // allocation is bounded by the file's size.
  CvrPackHeader h = DecodePackHeader(bytes.data());
  // Division drops a partial record at the end. A file of 304 bytes has room for (304 - 176) / 32
  // = 4 records; with counts of 6 and 5 in the header, wanted is 4 and 128 bytes are read.
  uint64_t present = (static_cast<uint64_t>(size) - kCvrHeaderSize) / kCvrRecordSize;
  uint64_t wanted = std::min<uint64_t>({h.entryCount, h.indexCount, present});
  bytes.resize(kCvrHeaderSize + wanted * kCvrRecordSize);
  if (!ReadAt(f.get(), kCvrHeaderSize, bytes.data() + kCvrHeaderSize, wanted * kCvrRecordSize)) {
    problem_ = "index cannot be read";
    return;
  }
  // The buffer holds just the header and index, but entries are checked against the size of the
  // whole file, so both sizes are passed.
  TakeIndex(bytes.data(), bytes.size(), static_cast<uint64_t>(size));
}

// State is reset first, so a refused pack leaves the reader closed and without records.
bool PackFileReader::TakeIndex(const uint8_t* bytes, size_t held, uint64_t packSize) {
  open_ = false;
  records_.clear();
  current_ = 0;
  if (!bytes || held < kCvrHeaderSize) {
    problem_ = "shorter than its header";
    return false;
  }
  header_ = DecodePackHeader(bytes);
  packSize_ = packSize;
  if (header_.entryCount == 0 || header_.indexCount == 0) {
    problem_ = "no entries";
    return false;
  }
  size_t present = (held - kCvrHeaderSize) / kCvrRecordSize;
  size_t use = static_cast<size_t>(std::min<uint64_t>({header_.entryCount, header_.indexCount, present}));
  if (use == 0) {
    problem_ = "index missing";
    return false;
  }
  // These two problems do not refuse the pack: it opens with the records it has, and Problem()
  // tells why there are fewer. With 10 entries announced and 8 indexed, 8 are used.
  if (header_.entryCount > header_.indexCount) {
    problem_ = "entry count above index count";
  } else if (use < header_.entryCount) {
    problem_ = "index cut short";
  }
  records_.reserve(use);
  for (size_t i = 0; i < use; ++i)
    records_.push_back(DecodePackEntry(bytes + kCvrHeaderSize + i * kCvrRecordSize));
  open_ = true;
  return true;
}

bool PackFileReader::EntryInPack(uint32_t index) const {
  if (index >= records_.size()) return false;
  const CvrPackEntry& e = records_[index];
  // Added in 64 bits because a 32-bit sum could wrap: 0xFFFFFFF0 + 0x20 would become 0x10 and
  // pass. An entry ending exactly at the pack's end is accepted.
  return static_cast<uint64_t>(e.offset) + e.length <= packSize_;
}

const CvrPackEntry* PackFileReader::Readable(uint32_t index) const {
  if (!open_ || index >= records_.size() || !EntryInPack(index)) return nullptr;
  return &records_[index];
}

bool PackFileReader::ReadEntry(uint32_t index, void* buffer, size_t size) {
  const CvrPackEntry* e = Readable(index);
  if (!e || !buffer || size < e->length) return false;
  // The file may have changed since the index was read; if it is now too short, ReadAt fails.
  FilePtr f = OpenForRead(path_);
  return f && ReadAt(f.get(), e->offset, buffer, e->length);
}

std::unique_ptr<uint8_t[]> PackFileReader::ReadEntryAlloc(uint32_t index) {
  const CvrPackEntry* e = Readable(index);
  if (!e) return nullptr;
  FilePtr f = OpenForRead(path_);
  if (!f) return nullptr;
  // A zero-length entry gets one byte, so a non-null block means success.
  std::unique_ptr<uint8_t[]> block(new uint8_t[e->length ? e->length : 1]);
  if (!ReadAt(f.get(), e->offset, block.get(), e->length)) return nullptr;
  return block;
}

bool PackFileReader::Current(CvrPackEntry& out) const {
  if (current_ >= records_.size()) return false;
  out = records_[current_];
  return true;
}

// The search starts after the current record, so a caller that filters must test record 0 itself
// after First(). When no later record matches, current_ is left on the last record.
bool PackFileReader::Next(uint32_t extensionFilter) {
  size_t n = records_.size();
  if (current_ + 1 >= n) return false;
  ++current_;
  if (extensionFilter == 0) return true;
  while (records_[current_].extensionHash != extensionFilter) {
    if (current_ + 1 >= n) return false;
    ++current_;
  }
  return true;
}

// ---------------------------------------------------------------------------

PackMemoryReader::PackMemoryReader(const void* image, size_t size) {
  if (!image) {
    problem_ = "no image";
    return;
  }
  image_ = static_cast<const uint8_t*>(image);
  // The whole image is at hand, so the bytes held and the pack size are the same.
  TakeIndex(image_, size, size);
}

// The pointer leads into the caller's image and lasts as long as that does. For an entry of length
// 0 it may lie just past the end and must not be read.
const uint8_t* PackMemoryReader::EntryBytes(uint32_t index) const {
  const CvrPackEntry* e = image_ ? Readable(index) : nullptr;
  return e ? image_ + e->offset : nullptr;
}

bool PackMemoryReader::ReadEntry(uint32_t index, void* buffer, size_t size) {
  const uint8_t* src = EntryBytes(index);
  // EntryBytes has checked the index, so records_ can be indexed directly from here on.
  if (!src || !buffer || size < records_[index].length) return false;
  if (records_[index].length) std::memcpy(buffer, src, records_[index].length);
  return true;
}

std::unique_ptr<uint8_t[]> PackMemoryReader::ReadEntryAlloc(uint32_t index) {
  const uint8_t* src = EntryBytes(index);
  if (!src) return nullptr;
  uint32_t length = records_[index].length;
  std::unique_ptr<uint8_t[]> block(new uint8_t[length ? length : 1]);
  if (length) std::memcpy(block.get(), src, length);
  return block;
}
