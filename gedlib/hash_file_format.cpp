/*
 * Turns the 290-byte table record into and out of the fixed little-endian layout that
 * hash_file_format.h gives, and writes entry headers. encode_record and decode_record use the same
 * field offsets and the same signed-to-unsigned casts, so a record encoded and then decoded comes
 * back the same, except that names are cut to 119 bytes. Both rely on put16/put32 and get16/get32
 * from the header for byte order.
 */
#include "gedlib/hash_file_format.h"

namespace hash_file {

namespace {

// Copies a name field and makes sure it ends within its 120 bytes.
void copy_name(char* to, const unsigned char* from) {
  std::memcpy(to, from, kNameSize);
  // The stored bytes need not hold a NUL, so the last byte is forced to one: a full 120-byte field
  // is read as its first 119 bytes.
  to[kNameSize - 1] = '\0';
}

}  // namespace

void encode_record(const Record& record, unsigned char out[kRecordSize]) {
  // Zeroing first leaves every byte behind a name's text zero, so each name field ends in a NUL
  // without writing one.
  std::memset(out, 0, kRecordSize);
  put32(out + field::kBucketCount, record.bucket_count);
  put32(out + field::kPool, record.pool);
  put32(out + field::kBuckets, record.buckets);
  put32(out + field::kIterationBucket, record.iteration_bucket);
  put32(out + field::kIterationEntry, record.iteration_entry);
  put32(out + field::kIterationPosition, record.iteration_position);
  put32(out + field::kMemoryLimit, record.memory_limit);
  // A negative memory_left is stored as its two's-complement bits, for example -1 as FF FF FF FF;
  // decode_record casts it back to -1.
  put32(out + field::kMemoryLeft, static_cast<std::uint32_t>(record.memory_left));
  // At most 119 bytes are copied, so the 120th byte keeps the zero from the memset; a longer name
  // is cut.
  std::memcpy(out + field::kFileName, record.file_name, strnlen(record.file_name, kNameSize - 1));
  put16(out + field::kTemporary, static_cast<std::uint16_t>(record.temporary));
  put16(out + field::kFileHandle, static_cast<std::uint16_t>(record.file_handle));
  std::memcpy(out + field::kDataPath, record.data_path, strnlen(record.data_path, kNameSize - 1));
  put32(out + field::kSpread, record.spread);
  put32(out + field::kDataFile, record.data_file);
  put16(out + field::kVolume, static_cast<std::uint16_t>(record.volume));
  put32(out + field::kEntryCount, record.entry_count);
}

Record decode_record(const unsigned char in[kRecordSize]) {
  // Value-initialised, so padding and anything not read below start as zero.
  Record record{};
  record.bucket_count = get32(in + field::kBucketCount);
  record.pool = get32(in + field::kPool);
  record.buckets = get32(in + field::kBuckets);
  record.iteration_bucket = get32(in + field::kIterationBucket);
  record.iteration_entry = get32(in + field::kIterationEntry);
  record.iteration_position = get32(in + field::kIterationPosition);
  record.memory_limit = get32(in + field::kMemoryLimit);
  record.memory_left = static_cast<std::int32_t>(get32(in + field::kMemoryLeft));
  copy_name(record.file_name, in + field::kFileName);
  record.temporary = static_cast<std::int16_t>(get16(in + field::kTemporary));
  record.file_handle = static_cast<std::int16_t>(get16(in + field::kFileHandle));
  copy_name(record.data_path, in + field::kDataPath);
  record.spread = get32(in + field::kSpread);
  record.data_file = get32(in + field::kDataFile);
  record.volume = static_cast<std::int16_t>(get16(in + field::kVolume));
  record.entry_count = get32(in + field::kEntryCount);
  return record;
}

// Fills the 8-byte header: key length at 0, data length at 2, slot size at 4. A marker entry is
// written with key length 0 and the marker as data length.
void write_entry_header(unsigned char* at, std::uint16_t key_length, std::uint16_t data_length,
                        std::uint32_t slot) {
  put16(at, key_length);
  put16(at + 2, data_length);
  put32(at + 4, slot);
}

}  // namespace hash_file
