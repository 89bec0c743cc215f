// The trace log "veltftp.log" in the program folder. It is opened (and so
// emptied) by the first trace line of the process and stays open until the
// process ends. Each line is the calling thread's last system error code
// (errno) in decimal, two blanks and the text; every line is flushed.
// Best effort: when the file cannot be opened, lines are dropped.
#pragma once

#include <string_view>

namespace veltrano::transfer {

void WriteTrace(std::string_view text);

// Closes the log so that the next line opens (and empties) it again. For
// tests that point the program folder somewhere new.
void ResetTraceLogForTest();

}  // namespace veltrano::transfer
