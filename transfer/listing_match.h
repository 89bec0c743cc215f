// Which lines of a remote directory listing name a given file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano::transfer {

// The file name of a detailed listing line: the ninth field onwards of a
// Unix "ls -l" line (without a symbolic link's " -> target"), or the fourth
// field onwards of an MS-DOS style line ("12-14-26  02:30PM  <DIR>  name");
// nullopt for a line of neither form.
std::optional<std::string> ListingNameField(std::string_view line);

// True when a whole line equals `name`, or the name field of a detailed
// line does, both without regard to ASCII case.
bool ListingContains(const std::vector<std::string>& listing, std::string_view name);

}  // namespace veltrano::transfer
