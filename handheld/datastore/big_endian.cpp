/*
 * Reads and writes big-endian 16- and 32-bit integers and floats through the platform's byte-order
 * helpers; a float travels as its raw 32-bit pattern through std::bit_cast, so its value is never
 * converted.
 */
#include "handheld/datastore/big_endian.h"

#include <bit>

#include "platform/base/byte_order.h"

namespace veltrano::trugo {

int16_t GetBigEndian16(const uint8_t* p) { return LoadBe16(p); }

void PutBigEndian16(uint8_t* p, int16_t value) { StoreBe16(p, value); }

int32_t GetBigEndian32(const uint8_t* p) { return LoadBe32(p); }

void PutBigEndian32(uint8_t* p, int32_t value) { StoreBe32(p, value); }

float GetBigEndianFloat(const uint8_t* p) { return std::bit_cast<float>(LoadBeU32(p)); }

void PutBigEndianFloat(uint8_t* p, float value) { StoreBeU32(p, std::bit_cast<uint32_t>(value)); }

}  // namespace veltrano::trugo
