// Writes the fuzz targets' seed corpus, built from the record layouts with
// the encoders the programs use, and the inputs that reproduced the faults
// found so far ("finding-<letter>-...", kept so that they stay mended).
//
//   make-fuzz-corpus FUZZ-FOLDER
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "feedlink/device_table.h"
#include "fuzz/data_file_set_input.h"
#include "fuzz/feeding_screen_runs.h"
#include "fuzz/work_list_herd.h"
#include "feedlink/ipcc_msg.h"
#include "handheld/datastore/data_file_header.h"
#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/handheld_settings.h"
#include "handheld/devices/reader_multi_frame.h"
#include "handheld/devices/reader_types.h"
#include "handheld/devices/sync/sync_journal.h"
#include "handheld/devices/sync/sync_wire.h"
#include "handheld/feeding/link/feed_net_telegram.h"
#include "handheld/registers/gilts/gilt_record.h"
#include "platform/base/byte_order.h"
#include "testing/pnetgateway/controller_samples.h"
#include "testing/pnetgateway/pnet_gateway.h"
#include "testing/sampleherd/sample_herd.h"

namespace veltrano::fuzz {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Copies the span's bytes onto the end of `to`; the string_view overload below lets text be used
// as payload, each char stored as one byte.
void Append(Bytes& to, std::span<const uint8_t> bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }
void Append(Bytes& to, std::string_view text) { to.insert(to.end(), text.begin(), text.end()); }

// Truncates any earlier file at `path`. A failed write is only reported on stderr: the run goes
// on, and main still returns 0.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector.
Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lays every seed out as FOLDER/corpus/<target>/<name>, one folder per fuzz target.
class CorpusWriter {
 public:
  explicit CorpusWriter(fs::path folder) : folder_(std::move(folder)) {}

  // A second seed with the same target and name replaces the first, because WriteBytes truncates.
  void Seed(std::string_view target, std::string_view name, const Bytes& bytes) {
    Write(folder_ / "corpus" / target / name, bytes);
  }

 private:
  // Creates the target's folder on every write, so no call order between targets is needed.
  // create_directories without an error_code throws if it cannot create the folder.
  static void Write(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    WriteBytes(path, bytes);
  }

  // The FUZZ-FOLDER given on the command line.
  fs::path folder_;
};

// --- Synchronisation -------------------------------------------------------

Bytes StatusEntry(std::string_view name, int8_t state, std::string_view text) {
  using namespace trugo::sync;
  // The entry starts all zero, so a short name or text is padded with zeros. The state byte sits
  // at kDeviceNameSize and the text begins one byte after it. An empty text, as for PDA3, leaves
  // that field all zero.
  Bytes entry(kStatusEntrySize, 0);
  std::copy(name.begin(), name.end(), entry.begin());
  entry[kDeviceNameSize] = static_cast<uint8_t>(state);
  std::copy(text.begin(), text.end(), entry.begin() + kDeviceNameSize + 1);
  return entry;
}

// The sync client seeds differ in their first byte: 0 for the status-list seeds, 1 for the
// downloads and 2 for the upload. The second byte is 0 here, and the read size limit in the
// "pieces" copy.
void SyncSeeds(CorpusWriter& out) {
  using namespace trugo::sync;
  // Encoded once and reused wherever a reply carries the accepted status.
  const auto accepted = EncodeMagicValue(kStatusAccepted);
  Bytes poll = {0, 0};
  Append(poll, accepted);
  // The count 3 matches the three status entries appended after it.
  poll.push_back(3);
  Append(poll, StatusEntry("PDA2", static_cast<int8_t>(SyncJobState::kInPda), "In PDA"));
  Append(poll, StatusEntry("PDA1", static_cast<int8_t>(SyncJobState::kReadyForPda), "Ready for PDA"));
  Append(poll, StatusEntry("PDA3", static_cast<int8_t>(SyncJobState::kEmpty), ""));
  out.Seed("fuzz_sync_client", "seed-status-list", poll);
  poll[1] = 7;  // the same list in reads of at most 7 bytes
  out.Seed("fuzz_sync_client", "seed-status-list-pieces", poll);

  Bytes unknown = {0, 0};
  Append(unknown, EncodeMagicValue(kStatusUnknownDevice));
  out.Seed("fuzz_sync_client", "seed-unknown-device", unknown);

  // The announced total is 112 + 23 = 135 bytes for 2 files, because the code text is 10 + 13
  // characters ("1 Mating\r\n", "2 Farrowing\r\n").
  const std::string soer(112, 'S');
  const std::string koder = "1 Mating\r\n2 Farrowing\r\n";
  Bytes download = {1, 0};
  Append(download, accepted);
  Append(download, EncodeFileSetHeader({2, static_cast<uint32_t>(soer.size() + koder.size())}));
  Append(download, EncodeFileEntry({"Soer.dat", static_cast<uint32_t>(soer.size())}));
  Append(download, soer);
  Append(download, EncodeFileEntry({"koder.txt", static_cast<uint32_t>(koder.size())}));
  Append(download, koder);
  // A second accepted status follows the last file's bytes.
  Append(download, accepted);
  out.Seed("fuzz_sync_client", "seed-download", download);

  // One file whose entry name climbs out of the folder with "..\\" parts. Its declared size 4
  // matches the four bytes "evil".
  Bytes hostile_name = {1, 0};
  Append(hostile_name, accepted);
  Append(hostile_name, EncodeFileSetHeader({1, 4}));
  Append(hostile_name, EncodeFileEntry({"..\\..\\Windows\\registry.reg", 4}));
  Append(hostile_name, std::string_view("evil"));
  out.Seed("fuzz_sync_client", "seed-download-hostile-name", hostile_name);

  // The upload seed carries nothing but two accepted statuses.
  Bytes upload = {2, 0};
  Append(upload, accepted);
  Append(upload, accepted);
  out.Seed("fuzz_sync_client", "seed-upload", upload);
}

// --- VeltIPCC --------------------------------------------------------------

Bytes Message(uint16_t id, uint8_t destination, const Bytes& payload) {
  // Every message is encoded as coming from kControllerAddress; only the id, destination and
  // payload vary.
  return feedlink::EncodeMsg(feedlink::TIPCCMsg{id, destination, feedlink::kControllerAddress, payload});
}

// Builds a zero-filled table of kDeviceTableSize bytes. The count 2 is stored little-endian in
// bytes 0–1, and the records start at offset 2, each kDeviceRecordSize long. Record 0 gets key
// bytes 'A', number 1 and type 500; record 1 gets 'B', 2 and kFallbackDeviceType.
Bytes DeviceTablePayload() {
  using namespace feedlink;
  Bytes payload(kDeviceTableSize, 0);
  StoreLe16(payload.data(), 2);
  for (int i = 0; i < 2; ++i) {
    uint8_t* record = payload.data() + 2 + static_cast<size_t>(i) * kDeviceRecordSize;
    for (size_t k = 0; k < kDeviceKeySize; ++k) record[k] = static_cast<uint8_t>('A' + i);
    record[kDeviceNumberOffset] = static_cast<uint8_t>(i + 1);
    StoreLe16(record + kDeviceTypeOffset, static_cast<int16_t>(i == 0 ? 500 : kFallbackDeviceType));
  }
  return payload;
}

void IpccSeeds(CorpusWriter& out) {
  using namespace feedlink;
  Bytes session = {0};
  Append(session, Message(kAssignAddress, 7, {}));
  Append(session, Message(kPing, 7, {}));
  Append(session, Message(kDeviceTable, 7, DeviceTablePayload()));
  // 18 zero bytes, then a length byte 5 that matches the five characters of "Busy!".
  Bytes refused(18, 0);
  refused.push_back(5);
  Append(refused, std::string_view("Busy!"));
  Append(session, Message(kSelectResult, 7, refused));
  // A second select result, this time with the one-byte payload {1}.
  Append(session, Message(kSelectResult, 7, {1}));
  Append(session, Message(kDataFromDevice, 7, {0x01, 0x02, 0xFE}));
  // A 300-byte payload, longer than any one-byte length could state.
  Append(session, Message(kDataFromDevice, 7, Bytes(300, 0x5A)));
  Append(session, Message(kClose, 7, {}));
  out.Seed("fuzz_ipcc_link", "seed-session", session);
  session[0] = 5;  // the same stream in reads of at most 5 bytes
  out.Seed("fuzz_ipcc_link", "seed-session-pieces", session);

  // A header that announces more than a message holds, its payload, a ping.
  Bytes oversized = {0, 0x3C, 0x01, 7, 1, 0x70, 0x17};
  // After the raw seven-byte header come 6000 filler bytes. The well-formed ping that follows
  // shows whether the link gets past the oversized message.
  oversized.resize(oversized.size() + 6000, 0xEE);
  Append(oversized, Message(kPing, 7, {}));
  out.Seed("fuzz_ipcc_link", "seed-oversized-message", oversized);
}

// --- Feeding network -------------------------------------------------------

// A gateway's answer to the request the link sends first (sequence 0x81),
// as the gateway simulator lays it out: the request's head with byte 7
// replaced, the control code | 0x20, the count byte and the data.
Bytes ReadAnswer(trugo::feednet::TelegramTarget target, uint16_t reg, uint16_t offset, const Bytes& data) {
  using namespace trugo::feednet;
  // The one-byte request data holds the answer's data count, 4 in the seeds below.
  const uint8_t count[1] = {static_cast<uint8_t>(data.size())};
  TelegramRequest request{target, 1, kFirstSequence, kControlRead, reg, offset, count, std::nullopt};
  // The encoded request supplies the answer's head: every byte before its control code.
  const Telegram telegram = *EncodeTelegram(request);
  Bytes answer(telegram.bytes.begin(), telegram.bytes.begin() + telegram.control_position);
  // Per the comment above, sequence 0x81 minus 0x80 gives 0x01 in the answer.
  answer[kAnswerSequenceByte] = static_cast<uint8_t>(kFirstSequence - 0x80);
  answer.push_back(kControlRead | 0x20);
  // For 4 data bytes this pushes 5, then 4, then the four data bytes.
  answer.push_back(static_cast<uint8_t>(data.size() + 1));
  answer.push_back(static_cast<uint8_t>(data.size()));
  Append(answer, data);
  return answer;
}

// Prefixes a datagram with its size in one byte. The datagrams built here are all far below 256
// bytes.
Bytes WithLength(const Bytes& datagram) {
  Bytes framed = {static_cast<uint8_t>(datagram.size())};
  Append(framed, datagram);
  return framed;
}

void FeedNetSeeds(CorpusWriter& out) {
  using namespace trugo::feednet;
  const Bytes data = {0x10, 0x20, 0x30, 0x40};
  // The first byte differs per seed (0 gateway read, 1 node read, 2 node write). The second is the
  // data count minus one, 3 for the four data bytes.
  Bytes gateway_read = {0, static_cast<uint8_t>(data.size() - 1)};
  Append(gateway_read, WithLength(ReadAnswer(TelegramTarget::Gateway(), 0x12, 0, data)));
  out.Seed("fuzz_feed_net_answers", "seed-gateway-read", gateway_read);

  Bytes node_read = {1, static_cast<uint8_t>(data.size() - 1)};
  // An eight-byte datagram that is not the awaited answer comes before the real one.
  Append(node_read, WithLength({0x02, 0, 0, 0, 1, 1, 0, 0x55}));  // a stray datagram first
  Append(node_read, WithLength(ReadAnswer(TelegramTarget::Node(3), 0x34, 2, data)));
  out.Seed("fuzz_feed_net_answers", "seed-node-read", node_read);

  Bytes write = {2, 3};
  // An eight-byte answer that is all zero except its sequence byte.
  Bytes acknowledgement(8, 0);
  acknowledgement[kAnswerSequenceByte] = static_cast<uint8_t>(kFirstSequence - 0x80);
  Append(write, WithLength(acknowledgement));
  out.Seed("fuzz_feed_net_answers", "seed-node-write", write);
}

// --- Tag readers -----------------------------------------------------------

Bytes Piece(std::span<const uint8_t> bytes) {
  // Each piece is one delivery from the reader, prefixed with a one-byte length. Only pieces under
  // 256 bytes keep their length exact.
  Bytes piece = {static_cast<uint8_t>(bytes.size())};
  Append(piece, bytes);
  return piece;
}
// Views the text's chars as bytes without copying them.
Bytes Piece(std::string_view text) {
  return Piece(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Encodes one multi-reader frame with the same encoder the reader code uses.
Bytes MultiFrame(char command_class, char command, std::string_view data) {
  return trugo::EncodeMultiFrame(command_class, command,
                                 std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
}

// Voltage answer, read key, then the read answer with `answer_data`.
Bytes MultiReaderSession(int16_t format, uint8_t switch_byte, std::string_view answer_data) {
  // Three header bytes: the reader kind, the format cut to one byte, and the switch byte. Three
  // length-prefixed frames follow: RV with two data bytes, CU with 0x01, and CA with
  // `answer_data`.
  Bytes input = {trugo::kReaderMultiReader, static_cast<uint8_t>(format), switch_byte};
  Append(input, Piece(MultiFrame('R', 'V', std::string_view("\x20\x03", 2))));
  Append(input, Piece(MultiFrame('C', 'U', "\x01")));
  Append(input, Piece(MultiFrame('C', 'A', answer_data)));
  return input;
}

void TagReaderSeeds(CorpusWriter& out) {
  using namespace trugo;
  // Own-protocol session: three one-character replies, then a read line whose last piece carries a
  // stray 'Z' after its line ending.
  Bytes own = {kReaderOwnProtocol, kTagFormatIso, 0};
  Append(own, Piece("3"));
  Append(own, Piece("B"));
  Append(own, Piece("A"));
  Append(own, Piece("I" + std::string(8, '.') + "00075BCD15\r\nZ"));
  out.Seed("fuzz_tag_reader", "seed-own-protocol", own);

  // The same answer data under two formats, so the formatting paths can be compared on one reader
  // answer.
  out.Seed("fuzz_tag_reader", "seed-multireader-iso", MultiReaderSession(kTagFormatIso, 0, "0A2080000075BCD15"));
  out.Seed("fuzz_tag_reader", "seed-multireader-15-digits",
           MultiReaderSession(kTagFormat15Digits, 0, "0A2080000075BCD15"));
  // A read answer in a different form, beginning "xN" and ending in a bare CR.
  out.Seed("fuzz_tag_reader", "seed-multireader-number", MultiReaderSession(kTagFormatIso, 0, "xN12345\r"));

  Bytes allflex = {kReaderAllflex, kTagFormatHdx, 0};
  // The first piece has junk in front of a valid line; the second is clean.
  Append(allflex, Piece("junk L 208 000123456789\r\n"));
  Append(allflex, Piece("L 208 000987654321\r\n"));
  out.Seed("fuzz_tag_reader", "seed-allflex", allflex);

  Bytes destron = {kReaderDestron, kTagFormat12Digits, 0};
  // A line with a leading blank, then a full 15-digit line.
  Append(destron, Piece(" 0000123456789\r\n"));
  Append(destron, Piece("982000123456789\r\n"));
  out.Seed("fuzz_tag_reader", "seed-destron", destron);

  Bytes psion = {kReaderPsion, kTagFormat15Digits, 0};
  // The Psion line ends in the byte 0x10 instead of a line ending.
  Append(psion, Piece("#208000123456789\x10"));
  out.Seed("fuzz_tag_reader", "seed-psion", psion);

  // The format changes from ISO to 15 digits (after the second read-over
  // command) while a 12-byte read answer, usable under ISO, is being taken.
  out.Seed("fuzz_tag_reader", "finding-b-read-answer-format-switch",
           MultiReaderSession(kTagFormatIso, 0x80 | 0x10 | kTagFormat15Digits, "0A0000075BCD"));

  // 30 digits where a Destron line holds 18: no tag may come of its tail.
  Bytes long_destron = {kReaderDestron, kTagFormatIso, 0};
  // A single 30-digit line ending in CR LF.
  Append(long_destron, Piece("123456789012345678901234567890\r\n"));
  out.Seed("fuzz_tag_reader", "finding-i-destron-long-line", long_destron);
  Bytes long_allflex = {kReaderAllflex, kTagFormatHdx, 0};
  // An 'L' and 45 ones run straight into a valid Allflex line without any separator.
  Append(long_allflex, Piece("L" + std::string(45, '1') + "L 208 000123456789\r\n"));
  out.Seed("fuzz_tag_reader", "finding-i-allflex-long-line", long_allflex);

  // Tag-number inputs are the kind index and the format byte followed by the bare line, with no
  // length prefix and no line ending.
  auto line_rule = [](uint8_t kind_index, int16_t format, std::string_view line) {
    Bytes input = {kind_index, static_cast<uint8_t>(format)};
    Append(input, line);
    return input;
  };
  out.Seed("fuzz_tag_number", "seed-allflex-hdx", line_rule(0, kTagFormatHdx, "L 208 000123456789"));
  out.Seed("fuzz_tag_number", "seed-destron-7-digits", line_rule(1, kTagFormat7Digits, "0000123456789"));
  out.Seed("fuzz_tag_number", "seed-psion-15-digits", line_rule(2, kTagFormat15Digits, "208000123456789"));
  out.Seed("fuzz_tag_number", "seed-signed", line_rule(1, kTagFormatIso, " -2147483647"));
  // The most negative 32-bit value, one below the signed seed above it.
  out.Seed("fuzz_tag_number", "finding-h-atol-most-negative", line_rule(1, kTagFormatIso, "-2147483648"));
}

// --- Settlement ------------------------------------------------------------

void SettlementSeeds(CorpusWriter& out) {
  // Settlement inputs are plain text, copied byte for byte.
  auto text = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
  // Semicolon-separated rows with CR LF endings and decimal commas.
  out.Seed("fuzz_settlement_merge", "seed-settlement",
           text("Leverandoer;Dato;Antal;Vaegt\r\n12345;2026-11-02;14;1234,5\r\n12345;2026-11-09;12;1100,0\r\n"));
  // The literal is split after \xF8 because a hex escape would otherwise swallow the following
  // 'b'. The header runs into the first row with no line ending between them.
  out.Seed("fuzz_settlement_merge", "seed-site-reply",
           text("\"Nr\";\"Dato\";\"Fakturabel\xF8"
                "b\"\"12345\";\"2026-11-02\";\"1234,50\"\n\"12346\";\"x\";\"1\""));
  // An error reply with a run of blanks inside it.
  out.Seed("fuzz_settlement_merge", "seed-error-reply", text("Error: supplier   unknown\n"));
}

// --- Data-file set ---------------------------------------------------------

// The set's files as the data-file set target reads them: a name byte (the
// file's place in the target's list of names), a 16-bit length, the bytes.
class FileSetInput {
 public:
  // The index of a name in names_ becomes the file's name byte in Add, so this order has to match
  // the target's list: the data-file table, the settings file, the code list, the journal list,
  // then the settled folder names.
  FileSetInput() {
    for (const trugo::DataFileSpec& spec : trugo::DataFileTable()) names_.emplace_back(spec.name);
    names_.emplace_back(trugo::kSettingsFileName);
    names_.emplace_back(trugo::kCodeListName);
    names_.emplace_back(trugo::kJournalListName);
    for (std::string_view name : SettledFolderNames()) names_.emplace_back(name);
  }

  // Every file of `folder` the target knows, in name order.
  void AddFolder(const fs::path& folder) {
    // directory_iterator gives no fixed order, so the paths are sorted to make the same herd
    // always pack to the same bytes.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      Add(file.filename().string(), ReadBytes(file));
    }
  }
  // Names the target does not know, and files over 65535 bytes, are reported and left out.
  // Otherwise it writes the name byte, a little-endian 16-bit length and the bytes; a 300-byte
  // file gets 0x2C, 0x01.
  void Add(const std::string& name, const Bytes& bytes) {
    const auto at = std::find(names_.begin(), names_.end(), name);
    if (at == names_.end() || bytes.size() > 0xFFFF) {
      std::fprintf(stderr, "left out of the data-file set input: %s\n", name.c_str());
      return;
    }
    bytes_.push_back(static_cast<uint8_t>(at - names_.begin()));
    bytes_.push_back(static_cast<uint8_t>(bytes.size() & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(bytes.size() >> 8));
    Append(bytes_, bytes);
  }
  // The packed files in the order they were added.
  const Bytes& bytes() const { return bytes_; }

 private:
  // Known file names; a name's position is its name byte.
  std::vector<std::string> names_;
  // The packed input built up by Add.
  Bytes bytes_;
};

// A small sample herd, with `change` applied to its files before they are
// packed.
template <typename Change>
Bytes SampleSet(const fs::path& scratch, sampleherd::SampleHerdOptions options, Change change) {
  // Every set reuses one scratch folder, so the last herd's files are cleared first. Otherwise
  // they would be packed along with the new herd.
  fs::remove_all(scratch);
  options.root = scratch;
  auto summary = sampleherd::WriteSampleHerd(options);
  // If the herd cannot be written, the empty result is still seeded by the caller.
  if (!summary.ok()) {
    std::fprintf(stderr, "sample herd: %s\n", summary.status().ToString().c_str());
    return {};
  }
  // `change` edits the written files before they are read back, so each variation is packed just
  // like a real set.
  change(summary->data_folder);
  FileSetInput input;
  input.AddFolder(summary->data_folder);
  return input.bytes();
}

// Rewrites one 32-bit little-endian word at `offset` of `file`, leaving all other bytes as they
// were.
void SetHeaderWord(const fs::path& file, int offset, int32_t value) {
  Bytes bytes = ReadBytes(file);
  StoreLe32(bytes.data() + offset, value);
  WriteBytes(file, bytes);
}

// Declared here because DataFileSetSeeds calls it before its definition below.
void SettledFolderSeeds(CorpusWriter& out, const fs::path& scratch, const sampleherd::SampleHerdOptions& small);

void DataFileSetSeeds(CorpusWriter& out, const fs::path& scratch) {
  // The small herd used by every data-file set seed.
  sampleherd::SampleHerdOptions small;
  small.sows = 8;
  small.appended = 2;
  small.events = 12;
  small.gilts = 3;
  small.pens = 3;
  small.young_stock = 3;
  auto unchanged = [](const fs::path&) {};
  out.Seed("fuzz_data_file_set", "seed-sample-herd", SampleSet(scratch, small, unchanged));
  // A copy of the small herd without gilts, pens or stations.
  sampleherd::SampleHerdOptions bare = small;
  bare.gilts = 0;
  bare.pens = 0;
  bare.stations = false;
  out.Seed("fuzz_data_file_set", "seed-sows-only", SampleSet(scratch, bare, unchanged));

  // The small herd with one header word of one file changed.
  auto with_header_word = [&](std::string_view file, int offset, int32_t value) {
    // The inner lambda copies file, offset and value, because it is passed on and run inside
    // SampleSet.
    return SampleSet(scratch, small, [=](const fs::path& folder) { SetHeaderWord(folder / file, offset, value); });
  };
  // These two seeds differ only in the stored count: 0x0FFFFFFF, then one more.
  out.Seed("fuzz_data_file_set", "finding-c-visit-cell-count",
           with_header_word("Besog.dat", trugo::kBaseCountOffset, 0x0FFFFFFF));
  out.Seed("fuzz_data_file_set", "finding-c-visit-cell-size-overflow",
           with_header_word("Besog.dat", trugo::kBaseCountOffset, 0x10000000));
  out.Seed("fuzz_data_file_set", "finding-d-young-stock-added-count",
           with_header_word("Ungdyr.dat", trugo::kAddedCountOffset, 0x7FFFFFFF));
  out.Seed("fuzz_data_file_set", "finding-e-desktop-sows-out-of-order",
           SampleSet(scratch, small, [](const fs::path& folder) {
             // The first and the last desktop sow change places.
             const fs::path file = folder / "Soer.dat";
             // Swaps record 0 with record 5, the sixth, counting after the header.
             Bytes bytes = ReadBytes(file);
             const size_t first = trugo::kDataFileHeaderSize;
             const size_t last = first + 5 * size_t{trugo::kSowRecordSize};
             std::swap_ranges(bytes.begin() + first, bytes.begin() + first + trugo::kSowRecordSize,
                              bytes.begin() + last);
             WriteBytes(file, bytes);
           }));
  // The settled-folder seeds reuse the same scratch folder and small herd.
  SettledFolderSeeds(out, scratch, small);
}

// The journals and raise notes the start settles before the set opens.
void SettledFolderSeeds(CorpusWriter& out, const fs::path& scratch, const sampleherd::SampleHerdOptions& small) {
  namespace sync = trugo::sync;
  // Builds a journal that names each file in `names` under its bare name, while describing the
  // file found at name + suffix. The journal is then written into `folder`; WriteJournal's result
  // is ignored.
  const auto journal = [](const fs::path& folder, sync::FolderChangeKind kind, const std::vector<std::string>& names,
                          std::string_view suffix) {
    sync::FolderChange change{kind, false, {}};
    for (const std::string& name : names) {
      change.files.push_back(*sync::DescribeFile(trugo::PosixFileSystem(), folder / (name + std::string(suffix)), name));
    }
    (void)sync::WriteJournal(trugo::PosixFileSystem(), folder, change);
  };
  out.Seed("fuzz_data_file_set", "seed-journal-of-an-earlier-version", SampleSet(scratch, small, [](const fs::path& folder) {
             // The explicit length 31 keeps both embedded NUL bytes. Without it, the string would
             // end at the first NUL after "delete".
             const std::string bytes("delete\0../Windows/registry.reg\0", 31);
             WriteBytes(folder / std::string(sync::kJournalName), Bytes(bytes.begin(), bytes.end()));
           }));
  // A deletion journal of the very set beside it.
  out.Seed("fuzz_data_file_set", "seed-deletion-journal-of-the-set", SampleSet(scratch, small, [&](const fs::path& folder) {
             // A deletion journal naming two files of the set, described as they stand in the
             // folder.
             journal(folder, sync::FolderChangeKind::kDelete, {"Soer.dat", "Haen.dat"}, "");
           }));
  // An install of a received sow file.
  out.Seed("fuzz_data_file_set", "seed-install-journal-of-the-sow-file",
           SampleSet(scratch, small, [&](const fs::path& folder) {
             // The sow file is moved to its "__" name first, so the install journal describes the
             // received copy that is waiting to be installed.
             fs::rename(folder / "Soer.dat", folder / "Soer.dat__");
             journal(folder, sync::FolderChangeKind::kInstall, {"Soer.dat"}, "__");
           }));
  // A raise cut short: the note, the sow file raised, the rest behind.
  out.Seed("fuzz_data_file_set", "seed-raise-cut-short", SampleSet(scratch, small, [](const fs::path& folder) {
             // Only Soer.dat moves to generation + 1. The note holds the old generation at byte 0
             // and the new one at byte 4; any remaining bytes stay zero.
             const int32_t generation = LoadLe32(ReadBytes(folder / "Soer.dat").data() + trugo::kGenerationOffset);
             SetHeaderWord(folder / "Soer.dat", trugo::kGenerationOffset, generation + 1);
             Bytes note(trugo::kGenerationRaiseSize);
             StoreLe32(note.data(), generation);
             StoreLe32(note.data() + 4, generation + 1);
             WriteBytes(folder / std::string(trugo::kGenerationRaiseName), note);
           }));
  // Every file at the largest generation: the raise wraps.
  out.Seed("fuzz_data_file_set", "seed-largest-generation", SampleSet(scratch, small, [](const fs::path& folder) {
             // Each ".dat" file except Herdwise.dat is set to INT32_MAX, so raising any of them by
             // one overflows the 32-bit word.
             for (const auto& entry : fs::directory_iterator(folder)) {
               if (entry.path().extension() == ".dat" && entry.path().filename() != "Herdwise.dat") {
                 SetHeaderWord(entry.path(), trugo::kGenerationOffset, INT32_MAX);
               }
             }
           }));
}

// The sow card's input: the sow picked, the page (low two bits; the others
// turn her desktop records round), then the set's files.
template <typename Change>
Bytes SowCardInput(uint8_t sow, uint8_t page, const fs::path& scratch, const sampleherd::SampleHerdOptions& options,
                   Change change) {
  // The sow byte and the page byte come first, then the packed set.
  Bytes bytes{sow, page};
  Append(bytes, SampleSet(scratch, options, change));
  return bytes;
}

// More events per sow (60), and no gilts, pens or stations, so the card's history has more records
// to work through.
void SowCardSeeds(CorpusWriter& out, const fs::path& scratch) {
  sampleherd::SampleHerdOptions herd;
  herd.sows = 8;
  herd.appended = 2;
  herd.events = 60;
  herd.gilts = 0;
  herd.pens = 0;
  herd.stations = false;
  auto unchanged = [](const fs::path&) {};
  // Seeds the card with sow 1 on page 3; the next seed uses sow 7 on page 0.
  out.Seed("fuzz_sow_card", "seed-desktop-sow", SowCardInput(1, 3, scratch, herd, unchanged));
  out.Seed("fuzz_sow_card", "seed-handheld-sow", SowCardInput(7, 0, scratch, herd, unchanged));
  // Record 2 of "Soer.dat" (the second sow shown) carries the file number
  // of record 4: showing her wrote her derived record over the other one's.
  out.Seed("fuzz_sow_card", "finding-a-sow-file-number-not-its-place",
           SowCardInput(1, 3, scratch, herd, [](const fs::path& folder) {
             const fs::path file = folder / "Soer.dat";
             Bytes bytes = ReadBytes(file);
             // Overwrites the first 16 bits of record index 1, the second sow, with 4.
             StoreLe16(bytes.data() + trugo::kDataFileHeaderSize + trugo::kSowRecordSize, 4);
             WriteBytes(file, bytes);
           }));
  // The desktop's part of "Haen.dat" turned round: the binary search on the
  // animal missed events, and the card wrote a status derived from the rest.
  for (uint8_t sow = 0; sow < 3; ++sow) {
    out.Seed("fuzz_sow_card", "finding-b-unsorted-desktop-events-" + std::to_string(sow),
             SowCardInput(sow, 3, scratch, herd, [](const fs::path& folder) {
               const fs::path file = folder / "Haen.dat";
               Bytes bytes = ReadBytes(file);
               // The count of records to reverse is read from the file's first 32-bit word.
               const int32_t desktop = LoadLe32(bytes.data());
               // Reverses the first `desktop` event records by swapping from both ends inward.
               // With 5 records it swaps 0↔4 and 1↔3, and record 2 stays put. With 0 or 1 records
               // nothing moves.
               for (int32_t low = 0, high = desktop - 1; low < high; ++low, --high) {
                 std::swap_ranges(bytes.begin() + trugo::kDataFileHeaderSize + low * trugo::kEventRecordSize,
                                  bytes.begin() + trugo::kDataFileHeaderSize + (low + 1) * trugo::kEventRecordSize,
                                  bytes.begin() + trugo::kDataFileHeaderSize + high * trugo::kEventRecordSize);
               }
               WriteBytes(file, bytes);
             }));
  }
  // The sow's desktop records turned round among their places (the file still
  // sorted by sow): her cycle was derived in file order, and showing her
  // wrote an old cycle's status over her stored one.
  constexpr uint8_t kOverviewTurnedRound = 3 + 4 * 1;
  for (uint8_t sow = 0; sow < 4; ++sow) {
    out.Seed("fuzz_sow_card", "finding-c-history-out-of-day-order-" + std::to_string(sow),
             SowCardInput(sow, kOverviewTurnedRound, scratch, herd, unchanged));
  }
}

// --- Work lists, gilts and batches -------------------------------------------

// The work-list target's herd and its rules: the counts and rule bytes of its
// settings file.
void WorkListSeeds(CorpusWriter& out, const fs::path& scratch) {
  // The work-list herd is written without SampleSet, because only its settings and sow numbers are
  // needed.
  fs::remove_all(scratch);
  auto written = sampleherd::WriteSampleHerd(WorkListHerdOptions(scratch));
  if (!written.ok()) {
    std::fprintf(stderr, "sample herd: %s\n", written.status().ToString().c_str());
    return;
  }
  const Bytes settings = ReadBytes(written->data_folder / std::string(trugo::kSettingsFileName));
  using namespace trugo::settings_layout;
  // Copies the settings bytes from the rule counts through the end of the rule block. Each input
  // is that slice, a pick byte and the list file's text.
  const Bytes rules(settings.begin() + kWorkListRuleCounts, settings.begin() + kWorkListRules + kWorkListRulesSize);
  // The seeds below index up to numbers[7], so they rely on the herd having at least eight sow
  // numbers.
  const std::vector<std::string>& numbers = written->sow_numbers;
  auto input = [&](uint8_t pick, std::string_view list_file) {
    Bytes bytes = rules;
    bytes.push_back(pick);
    Append(bytes, list_file);
    return bytes;
  };
  const std::string saved = numbers[2] + ";010121; Brunst, Udf\xF8rt\r\n" + numbers[5] + ";; Brunst, Ej udf\xF8rt\r\n";
  out.Seed("fuzz_work_list_files", "seed-saved-list-on-the-find-list", input(0, saved));
  // A leading blank, a line with no ';', an unknown number and a last line without its own ending.
  // ";1\n" is appended to that last line below.
  const std::string by_hand = "  " + numbers[7] + " ;x\n" + numbers[1] + ";\nno separator\n99999;;\n" + numbers[3];
  out.Seed("fuzz_work_list_files", "seed-line-feeds-blanks-and-unknown-numbers", input(0, by_hand + ";1\n"));
  // One saved-list seed for each of the picks 9, 10 and 11.
  for (uint8_t pick : {9, 10, 11}) {
    out.Seed("fuzz_work_list_files", "seed-rule-list-" + std::to_string(pick), input(pick, saved));
  }
  Bytes full_counts = input(9, saved);
  // The 16-bit counts sit at the start of the slice, 2 bytes apart. List 2 gets 40 and every other
  // list gets -3, so all of them fall outside 0–20.
  for (int list = 0; list < kWorkListRuleCountCount; ++list) StoreLe16(full_counts.data() + 2 * list, list == 2 ? 40 : -3);
  out.Seed("fuzz_work_list_files", "seed-counts-outside-0-to-20", full_counts);
}

// The gilt ids of a "Polte.dat".
std::vector<std::string> GiltIds(const fs::path& polte) {
  // Walks whole records after the header and ignores a trailing partial record. strnlen keeps an
  // id without a terminating NUL inside its field.
  const Bytes bytes = ReadBytes(polte);
  std::vector<std::string> ids;
  for (size_t at = trugo::kDataFileHeaderSize; at + trugo::kGiltRecordSize <= bytes.size(); at += trugo::kGiltRecordSize) {
    const auto* id = reinterpret_cast<const char*>(bytes.data() + at + trugo::gilt_layout::kDyrId);
    ids.emplace_back(id, strnlen(id, trugo::gilt_layout::kDyrIdSize));
  }
  return ids;
}

void GiltBatchSeeds(CorpusWriter& out, const fs::path& scratch) {
  sampleherd::SampleHerdOptions herd;
  herd.sows = 6;
  herd.appended = 1;
  herd.events = 20;
  herd.gilts = 8;
  herd.gilt_stations = true;
  herd.pens = 0;
  herd.stations = false;
  herd.young_stock = 2;
  std::vector<std::string> ids;
  // The ids are collected inside the change callback, before the folder is packed. If the herd is
  // not written, ids stays empty and the check below stops.
  const Bytes set = SampleSet(scratch, herd, [&](const fs::path& folder) { ids = GiltIds(folder / "Polte.dat"); });
  auto input = [&](std::string_view list_file) {
    Bytes bytes;
    // The list file's length, little-endian in 16 bits, then the list, then the packed set.
    bytes.push_back(static_cast<uint8_t>(list_file.size() & 0xFF));
    bytes.push_back(static_cast<uint8_t>(list_file.size() >> 8));
    Append(bytes, list_file);
    Append(bytes, set);
    return bytes;
  };
  if (ids.size() < 4) {
    std::fprintf(stderr, "the gilt herd has too few gilts\n");
    return;
  }
  out.Seed("fuzz_gilt_batch_files", "seed-saved-list",
           input(ids[1] + ";010121; 12, Udf\xF8rt\r\n" + ids[3] + ";; 12, Ej udf\xF8rt\r\n"));
  out.Seed("fuzz_gilt_batch_files", "seed-line-feeds-unknown-and-long-lines",
           input(ids[0] + ";x\n" + std::string(300, '7') + ";x\nDK0000199;;\n\n" + ids[2]));
}

// --- Feeding screens ---------------------------------------------------------

// The simulator's sample controllers as a RegisterSource, keeping every
// read's bytes in order: the fuzz target's input for the same run.
class RecordingRegisters : public trugo::feeding_fuzz::RegisterSource {
 public:
  // Holds a reference, so the gateway must outlive this object.
  explicit RecordingRegisters(testing::PnetGateway& gateway) : gateway_(gateway) {}
  std::vector<uint8_t> Read(int node, uint16_t reg, uint16_t offset, size_t count) override {
    // A negative node stands for the gateway itself.
    const Bytes held = gateway_.Register(node < 0 ? testing::PnetGateway::kGatewayNode : node, reg);
    Bytes bytes(count, 0);
    // Bytes beyond the held register stay zero. An offset past its end yields `count` zero bytes.
    for (size_t i = 0; i < count && offset + i < held.size(); ++i) bytes[i] = held[offset + i];
    // Read and recorded() take the same lock around recorded_.
    std::lock_guard lock(mutex_);
    Append(recorded_, bytes);
    return bytes;
  }
  // Returns a copy of all bytes read so far, in read order.
  Bytes recorded() {
    std::lock_guard lock(mutex_);
    return recorded_;
  }

 private:
  testing::PnetGateway& gateway_;
  std::mutex mutex_;
  Bytes recorded_;
};

template <typename Seed>
void FeedingSeed(CorpusWriter& out, std::string_view name, int screen, uint8_t choice, Seed seed) {
  // Each seed starts its own simulator. If one cannot start, that seed is skipped with a message.
  auto gateway = testing::PnetGateway::Start();
  if (!gateway.ok()) {
    std::fprintf(stderr, "gateway simulator: %s\n", gateway.status().ToString().c_str());
    return;
  }
  // The controller is seeded before the screen runs, so the screen's reads see those registers.
  seed(**gateway, trugo::feeding_fuzz::kNode);
  RecordingRegisters registers(**gateway);
  // The seed is the screen and choice bytes followed by every byte the screen read. Replaying it
  // hands the target the same register values in the same order.
  trugo::feeding_fuzz::RunFeedingScreen(screen, choice, registers);
  Bytes bytes{static_cast<uint8_t>(screen), choice};
  Append(bytes, registers.recorded());
  out.Seed("fuzz_feeding_registers", name, bytes);
}

void FeedingSeeds(CorpusWriter& out) {
  using testing::PnetGateway;
  // Screen 0 with choice byte 0x52.
  FeedingSeed(out, "seed-text-display", 0, 0x52, [](PnetGateway& g, int node) { testing::SeedDm5020Panel(g, node); });
  // For each of the three station types, an activity seed on screen 1 and an alarm seed on screen
  // 2.
  for (int16_t type : {4000, 602, 3000}) {
    FeedingSeed(out, "seed-station-activity-" + std::to_string(type), 1, 0,
                [type](PnetGateway& g, int node) { testing::SeedStationController(g, node, type); });
    FeedingSeed(out, "seed-station-alarms-" + std::to_string(type), 2, 0,
                [type](PnetGateway& g, int node) { testing::SeedStationController(g, node, type); });
  }
  FeedingSeed(out, "seed-controller-alarms", 3, 0, [](PnetGateway& g, int node) { testing::SeedDm5020Alarms(g, node); });
  // One seed per climate view, the view passed as the choice byte.
  for (uint8_t view = 0; view < trugo::kClimateViews; ++view) {
    FeedingSeed(out, "seed-climate-view-" + std::to_string(view), 4, view,
                [](PnetGateway& g, int node) { testing::SeedClimateControllers(g, node, 3); });
  }
  FeedingSeed(out, "seed-station-monitor", 5, 2, [](PnetGateway& g, int node) {
    // Eight monitor records filled with i*37 mod 256; byte 7, for example, holds 259 mod 256 = 3.
    Bytes record(8 * trugo::kMonitorRecordSize, 0);
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 37);
    g.SetRegister(node, trugo::kMonitorRegister, record);
  });
}

// --- Registry and profiles -------------------------------------------------

Bytes Parts(std::initializer_list<std::string_view> parts) {
  // Joins the parts with single NUL bytes and puts none after the last. An empty part gives two
  // NULs in a row: {"a", "", "b"} becomes a\0\0b.
  Bytes bytes;
  bool first = true;
  for (std::string_view part : parts) {
    if (!first) bytes.push_back(0);
    first = false;
    Append(bytes, part);
  }
  return bytes;
}

void RegistrySeeds(CorpusWriter& out) {
  // The file holds a text, a dword and a wrapped hex value, a default value "@", and a second key.
  const std::string_view file =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Trugo\\VeltSync]\r\n"
      "\"Ip\"=\"192.168.1.10\"\r\n"
      "\"Port\"=dword:00003039\r\n"
      "\"Blob\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,\\\r\n"
      "  1a,1b,1c\r\n"
      "@=\"default value\"\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Ident]\r\n"
      "\"Name\"=\"PDA1\"\r\n";
  // The last part's first byte picks the value's type: '0' text, '1' dword, '2' binary.
  out.Seed("fuzz_registry", "seed-text-value",
           Parts({file, "Software\\Veltrano\\Trugo\\VeltSync", "Ip", "0127.0.0.1"}));
  // Type '1' followed by the single byte 0x05.
  out.Seed("fuzz_registry", "seed-dword-value",
           Parts({file, "Software\\Veltrano\\Trugo\\VeltSync", "Timeout", "1\x05"}));
  out.Seed("fuzz_registry", "seed-binary-value", Parts({file, "Ident", "Key", "2\x01\x02\x03"}));
  // A REGEDIT4 file with escaped quotes and backslashes, and an empty value name.
  out.Seed("fuzz_registry", "seed-regedit4",
           Parts({"REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n\"Quoted \\\"name\\\"\"=\"a\\\\b\"\n", "Software", "",
                  "0default"}));

  // A binary value long enough to wrap, under a name holding "=".
  const std::string wrapped_binary = "2" + std::string(40, '\x5A');
  out.Seed("fuzz_registry", "finding-f-value-name-with-equals", Parts({file, "Software\\Odd", "a=b", wrapped_binary}));
  // The key's last value ends in two backslashes: a value added behind it.
  out.Seed("fuzz_registry", "finding-f-hex-line-double-backslash",
           Parts({"Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\Software\\One]\r\n"
                  "\"Blob\"=hex:01,02\\\\\r\n",
                  "Software\\One", "New", "0value"}));
  // A key path ending in a blank.
  out.Seed("fuzz_registry", "finding-f-key-trailing-blank", Parts({file, "Software\\Trailing ", "x", "0y"}));
}

void ProfileSeeds(CorpusWriter& out) {
  // Blanks around "=" and a quoted value, with CR LF line endings.
  const std::string_view file =
      "; VeltIPCC\r\n[SocketSettings]\r\nIpccIpAddress=127.0.0.1\r\nIpccIpPort = 5103 \r\n\r\n"
      "[Internet]\r\nFtpPassive=1\r\nFtpProxy=\"proxy.example\"\r\n";
  out.Seed("fuzz_profile", "seed-existing-key", Parts({file, "SocketSettings", "IpccIpPort", "5104"}));
  out.Seed("fuzz_profile", "seed-new-key", Parts({file, "Internet", "CaFile", " 'ca.pem' "}));
  // An empty first part gives a profile with no existing content.
  out.Seed("fuzz_profile", "seed-new-file", Parts({"", "Services", "Portal", "https://portal.example"}));
  // The file's last line ends in a bare CR.
  out.Seed("fuzz_profile", "finding-g-bare-cr-last-line",
           Parts({"[Services]\r\nPortal=\"https://portal.example\"\r", "Services", "Portal", "x"}));
}

}  // namespace
}  // namespace veltrano::fuzz

// Exit status 2 on a wrong argument count, otherwise 0 even when writes failed. Seeds that need no
// sample herd come first; the herd seeds share one scratch folder, removed once they are done.
int main(int argc, char** argv) {
  using namespace veltrano::fuzz;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FUZZ-FOLDER\n", argv[0]);
    return 2;
  }
  CorpusWriter out{fs::path(argv[1])};
  SyncSeeds(out);
  IpccSeeds(out);
  FeedNetSeeds(out);
  TagReaderSeeds(out);
  SettlementSeeds(out);
  // The process id keeps runs started side by side from sharing a scratch folder.
  const fs::path scratch = fs::temp_directory_path() / ("make-fuzz-corpus-" + std::to_string(::getpid()));
  DataFileSetSeeds(out, scratch);
  SowCardSeeds(out, scratch);
  WorkListSeeds(out, scratch);
  GiltBatchSeeds(out, scratch);
  FeedingSeeds(out);
  // The feeding seeds above do not use the scratch folder, so it could be removed right after
  // GiltBatchSeeds.
  fs::remove_all(scratch);
  RegistrySeeds(out);
  ProfileSeeds(out);
  return 0;
}
