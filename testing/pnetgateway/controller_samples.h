// What the feeding and climate controllers behind a gateway hold, put into
// the simulator's registers: a transponder-station controller with its
// texts, stations, sows and alarms; a DM5020 feeding computer's alarm table
// and front-panel texts and mixers; a row of climate controllers. Tests and
// the simulator program (--controllers) use them; numbers high byte first,
// texts length-prefixed in code page 865 as the controllers keep them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "testing/pnetgateway/pnet_gateway.h"

namespace veltrano::testing {

// Register writers, high byte first.
void PutInt16(PnetGateway& g, int node, uint16_t reg, size_t offset, int16_t value);
void PutInt32(PnetGateway& g, int node, uint16_t reg, size_t offset, int32_t value);
void PutFloat(PnetGateway& g, int node, uint16_t reg, size_t offset, float value);
void PutByte(PnetGateway& g, int node, uint16_t reg, size_t offset, uint8_t value);
// A length-prefixed text of `size` bytes; `text` is Latin-1 and its Danish
// letters are stored in code page 865.
void PutText(PnetGateway& g, int node, uint16_t reg, size_t offset, size_t size, std::string_view text);

// A transponder-station controller of `type` (4000 or another): language 0,
// stations 1, 2, 3 and 5 present; station 1 holds the sow 1234 (slot 3,
// transponder 987654, 2.5 + 0.75 kg a day, 1.0 + 0.25 eaten), station 2 is
// empty since 90 s before the clock, station 3 stopped on fault code 4;
// three alarms, the first current.
void SeedStationController(PnetGateway& g, int node, int16_t type);
inline constexpr int32_t kSampleStationClock = 1000000;

// A DM5020 alarm table: entries 0 and 2 hold alarms (the second with a
// 40-character text), change register 751 = 1.
void SeedDm5020Alarms(PnetGateway& g, int node);

// `count` climate controllers from `first_node` on, each with its values of
// the three views; the first also with outdoor values and a wind direction.
void SeedClimateControllers(PnetGateway& g, int first_node, int count);

// A DM5020's front-panel texts (language 0) and mixers 1, 3 and 5 in use;
// mixer 1 in state 1, step 8 with a recipe that has a time.
void SeedDm5020Panel(PnetGateway& g, int node);
// Sets mixer `m`'s status record and raises its change counter.
void SetMixerStatus(PnetGateway& g, int node, int m, std::span<const uint8_t> record);

}  // namespace veltrano::testing
