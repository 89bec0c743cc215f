#include "handheld/feeding/textdisplay/controller_texts.h"

#include <vector>

#include "handheld/datastore/text_helpers.h"

namespace veltrano::trugo {

namespace {

// A static string, so the references returned by Label, State and Step for unknown numbers stay
// valid.
const std::string kUnknown = "???";

struct LabelRegister {
  uint16_t reg;  // 0: no register, the label is "???"
  uint8_t size;
};
// Indexed by label number. Labels 13, 24 and 32 have register 0 and read nothing. Label 35 reads
// 16 bytes at 1341, which the seeded panel shows as " Blander nr ".
constexpr std::array<LabelRegister, kControllerLabels> kLabelRegisters = {{
    {2850, 2},  {2845, 4},  {2846, 12}, {2851, 6},  {2849, 12}, {2816, 12}, {2848, 6},  {2844, 8},
    {2817, 12}, {2818, 12}, {2819, 12}, {2820, 4},  {2821, 10}, {0, 0},     {2822, 18}, {2824, 16},
    {2825, 6},  {2826, 16}, {2827, 4},  {2828, 14}, {2829, 14}, {2830, 20}, {2831, 14}, {2832, 14},
    {0, 0},     {2834, 4},  {2835, 10}, {2836, 18}, {2837, 8},  {2839, 10}, {2840, 10}, {2841, 10},
    {0, 0},     {2842, 10}, {2843, 16}, {1341, 16},
}};

// Registers that hold two language entries per text: another language byte
// would read the next text's entry.
constexpr int kTwoLanguageEntries = 2;

// Reads `size` raw bytes and converts them with CopyOemText into a zeroed buffer one byte longer,
// so `out` ends at the first NUL. A failed read returns early and leaves `out` as it was.
Status ReadText(const ControllerNode& node, uint16_t reg, int64_t offset, size_t size, std::string& out) {
  std::vector<uint8_t> raw(size);
  Status read = node.Read(reg, offset, raw);
  if (!read.ok()) return read;
  std::vector<char> text(size + 1, '\0');
  CopyOemText(text, raw);
  out = text.data();
  return Status::Ok();
}

}  // namespace

const std::string& ControllerTexts::Label(int n) const {
  return n >= 0 && n < kControllerLabels ? labels[static_cast<size_t>(n)] : kUnknown;
}

const std::string& ControllerTexts::State(int s1) const {
  return s1 >= 0 && s1 < static_cast<int>(states.size()) ? states[static_cast<size_t>(s1)] : kUnknown;
}

const std::string& ControllerTexts::Step(int s2) const {
  return s2 >= 0 && s2 < static_cast<int>(steps.size()) ? steps[static_cast<size_t>(s2)] : kUnknown;
}

Status LoadControllerTexts(const ControllerNode& node, ControllerTexts& texts) {
  const Result<uint8_t> language = node.ReadByte(kControllerLanguageRegister, 0);
  if (!language.ok()) return language.status();
  const int64_t L = *language;
  ControllerTexts t;
  Status s;
  // The two type names sit in 2852 and 2853, at 12 bytes per language: language 1 reads offset 12.
  for (int i = 0; i < 2 && s.ok(); ++i) s = ReadText(node, static_cast<uint16_t>(2852 + i), L * 12, 12, t.type_names[i]);
  // The state, step and flag registers keep two languages per text; with
  // another language byte their texts show "???" rather than a neighbour's.
  const bool two_entries = L < kTwoLanguageEntries;
  // Each state takes 48 bytes, two 24-byte language entries. State 2 in language 1 is read at 2 ×
  // 48 + 24 = 120.
  for (size_t i = 0; i < t.states.size() && s.ok(); ++i) {
    if (two_entries) s = ReadText(node, 2857, int64_t(i) * 48 + L * 24, 24, t.states[i]);
    else t.states[i] = kUnknown;
  }
  for (size_t i = 0; i < t.steps.size() && s.ok(); ++i) {
    // Step 3 in language 1 is read at 3 × 52 + 26 = 182.
    if (two_entries) s = ReadText(node, 2858, int64_t(i) * 52 + L * 26, 26, t.steps[i]);
    else t.steps[i] = kUnknown;
  }
  for (size_t i = 0; i < t.flags.size() && s.ok(); ++i) {
    if (two_entries) s = ReadText(node, 2856, int64_t(i) * 28 + L * 14, 14, t.flags[i]);
    else t.flags[i] = kUnknown;
  }
  if (s.ok()) s = ReadText(node, 2847, L * 4, 4, t.submode);
  if (s.ok()) s = ReadText(node, 2823, L * 44, 44, t.step8_heading_first);
  if (s.ok()) s = ReadText(node, 2833, L * 44, 44, t.heading_25_28);
  if (s.ok()) s = ReadText(node, 2855, L * 30, 30, t.step8_heading_other);
  for (size_t n = 0; n < t.labels.size() && s.ok(); ++n) {
    const LabelRegister& r = kLabelRegisters[n];
    if (r.reg == 0) t.labels[n] = kUnknown;
    else s = ReadText(node, r.reg, L * r.size, r.size, t.labels[n]);
  }
  // On any failure `texts` keeps its old contents and its `loaded` flag, so a later Open tries the
  // whole load again.
  if (!s.ok()) return s;
  t.loaded = true;
  texts = std::move(t);
  return Status::Ok();
}

// A function-local static, built on first call and shared by every caller.
ControllerTexts& ProcessControllerTexts() {
  static ControllerTexts texts;
  return texts;
}

}  // namespace veltrano::trugo
