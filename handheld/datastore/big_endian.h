// Numbers as the feeding computers store them: most significant byte first.
// p points to the first byte; nothing needs to be aligned.
#pragma once

#include <cstdint>

namespace veltrano::trugo {

int16_t GetBigEndian16(const uint8_t* p);
void PutBigEndian16(uint8_t* p, int16_t value);
int32_t GetBigEndian32(const uint8_t* p);
void PutBigEndian32(uint8_t* p, int32_t value);
// IEEE 754 single precision, high byte first.
float GetBigEndianFloat(const uint8_t* p);
void PutBigEndianFloat(uint8_t* p, float value);

}  // namespace veltrano::trugo
