// The program folder of veltftp: where "veltftp.log", "ftp.log",
// "herdwise.ini" and the text libraries ("GB.dll", "<code>.dll") live.
// By default the folder of the running executable; the option
// --program-folder or the environment variable VELTFTP_PROGRAM_FOLDER
// names another.
#pragma once

#include <filesystem>
#include <string>

namespace veltrano::transfer {

// The folder, always ending in "/".
std::string ProgramFolder();

// Replaces the folder for the rest of the process (the command-line option,
// and tests). An empty text goes back to the default rule.
void SetProgramFolder(const std::string& folder);

// The absolute path of the running executable (/proc/self/exe).
std::filesystem::path ExecutablePath();

// "herdwise.ini" in the program folder.
std::filesystem::path HerdwiseIniPath();

}  // namespace veltrano::transfer
