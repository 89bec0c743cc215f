// Lookups in the code list "koder.txt" and the journal list "journal.txt",
// as the data-file set holds them: a line feed, then the file's bytes.
// A code line reads "code,x text"; a journal line reads
// "number,field,x name,steps" with the steps as day offsets separated by
// ";". Lookups never read past the list or into the next line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrano::trugo {

inline constexpr int kCourseStepCount = 20;

// The day offsets of the last journal line looked up: entry k holds its
// (k+1)-th step, entries beyond the steps read are 0. Every journal lookup
// clears it first. UI thread only.
extern std::array<int8_t, kCourseStepCount> CourseStepTable;

// The text of `code` in `list`, at most `length` bytes, cut at the end of
// its line. Returns nullopt (and "" in mind) when the code is empty, the
// list absent or the code not in it.
std::optional<std::string> LookupCodeText(const std::optional<std::string>& list, std::string_view code,
                                          size_t length);

// The name of journal entry `number`, at most `length` bytes, cut at the end
// of its line or at its first ","; fills CourseStepTable from the entry's
// steps (at most kCourseStepCount of them, each kept as its low byte).
// Returns nullopt for number 0, an absent list or an unknown number, with
// the table cleared.
std::optional<std::string> LookupJournalText(const std::optional<std::string>& list, int32_t number,
                                             size_t length);

// The same on the process's data-file set.
std::optional<std::string> LookupCodeText(std::string_view code, size_t length);
std::optional<std::string> LookupJournalText(int32_t number, size_t length);

}  // namespace veltrano::trugo
