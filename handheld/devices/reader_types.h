// The values that screens and the reader thread share: link states, reader
// kinds, tag formats and light patterns. Plain values; no behaviour.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace veltrano::trugo {

// m_state of a reader link. 2 and above is connected, 3 is ready for a tag.
enum ReaderState : int16_t {
  kReaderTimeoutsRefused = -3,  // the port refused its time-outs; closed again
  kReaderSettingsRefused = -2,  // the port refused its line settings; closed again
  kReaderPortFailed = -1,       // the port could not be opened
  kReaderClosed = 0,
  kReaderConnecting = 1,        // Attach has bound the link and asked the thread to open
  kReaderStandby = 2,           // port open, connected, not reading
  kReaderReading = 3,           // ready for the next tag
  kReaderTagAnnounced = 4,      // own protocol 'B' seen / MultiReader read command sent
  kReaderAckRepeated = 5,
  kReaderAcknowledged = 6,
};

// m_kind: which protocol the reader speaks, picked by the device's name.
enum ReaderKind : int16_t {
  kReaderOwnProtocol = 0,
  kReaderAllflex = 1,
  kReaderMultiReader = 2,
  kReaderDestron = 3,
  kReaderPsion = 4,
};

// The type field of the reader settings: how tag numbers are formed.
enum TagFormat : int16_t {
  kTagFormatNone = 0,       // "Non": no tag reader
  kTagFormatHdx = 1,        // "HDX"
  kTagFormatIso = 2,        // "ISO"
  kTagFormat5Digits = 3,    // "5 Digits"
  kTagFormatNedap = 4,      // "Nedap"
  kTagFormat4Digits = 5,    // "4 Digits"
  kTagFormat15Digits = 6,   // "15 Digits"
  kTagFormat7Digits = 7,    // "7 Digits"
  kTagFormat12Digits = 8,   // "12 Digits"
};
inline constexpr int kTagFormatCount = 9;

// A light pattern is named by one character; these are the seven there are.
namespace light_mode {
inline constexpr char kOff = '0';
inline constexpr char kOn = '1';
inline constexpr char kFlash = 'f';
inline constexpr char kSlow = 'l';
inline constexpr char kNormal = 'm';
inline constexpr char kFast = 'h';
inline constexpr char kExtreme = 'e';
}  // namespace light_mode

// The MultiReader's two pattern bytes of a light mode; nullopt for a
// character that names no pattern.
std::optional<std::pair<uint8_t, uint8_t>> LightModePattern(char mode);
bool IsLightMode(char mode);

}  // namespace veltrano::trugo
