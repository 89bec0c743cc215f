/*
 * Converts between the 12-byte data-file header and its three fields, each a little-endian 32-bit
 * word at a fixed offset.
 */
#include "handheld/datastore/data_file_header.h"

#include "platform/base/byte_order.h"

namespace veltrano::trugo {

DataFileHeader DecodeDataFileHeader(const uint8_t* bytes) {
  return DataFileHeader{LoadLe32(bytes + kBaseCountOffset), LoadLe32(bytes + kAddedCountOffset),
                        LoadLe32(bytes + kGenerationOffset)};
}

std::array<uint8_t, kDataFileHeaderSize> EncodeDataFileHeader(const DataFileHeader& header) {
  // Zero-initialised, though the three words at offsets 0, 4 and 8 then fill all twelve bytes.
  std::array<uint8_t, kDataFileHeaderSize> bytes{};
  StoreLe32(bytes.data() + kBaseCountOffset, header.base_count);
  StoreLe32(bytes.data() + kAddedCountOffset, header.added_count);
  StoreLe32(bytes.data() + kGenerationOffset, header.generation);
  return bytes;
}

}  // namespace veltrano::trugo
