// Merging the services' replies into the built result files (see
// docs/result-files.md). Lines are taken whole, however long, and every line
// of a reply is written: nothing is cut or dropped.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/base/status.h"

namespace veltrano::settlement {

// A reply larger than this many bytes counts as a settlement.
inline constexpr int64_t kSettlementMinBytes = 201;

// The column that ends the site service's header line (8-bit text).
inline constexpr char kSiteHeaderEnd[] = "\"Fakturabel\xF8" "b\"";

// The file's size in bytes, -1 when it does not exist.
int64_t SizeOfFile(const std::filesystem::path& path);

// Appends the reply's lines to `built` (created when missing), each ended by
// CR LF; a reply that ends with a line end gets one more, empty line; then
// "<sep>" and an empty line.
Status MergeWithSeparators(const std::filesystem::path& reply, const std::filesystem::path& built);

// Appends a site reply to `built`: its first line is split after the column
// "Fakturabeløb"; the head is written only while `header_pending` (which is
// then cleared), the rest and every further line always. No separators.
Status MergeByHeaderRule(const std::filesystem::path& reply, const std::filesystem::path& built,
                         bool& header_pending);

// The reply's whitespace-separated words, each followed by one blank, for
// showing a short error reply on one line.
std::string ReplyWords(const std::filesystem::path& reply);

}  // namespace veltrano::settlement
