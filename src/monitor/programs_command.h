// `vesmo --programs`: samples the programs that use the network for the requested time, without a
// display, and prints the table. Binds the IP Helper module beside the executable as the window
// does.
#pragma once

#include <cstdio>
#include <string>

#include "monitor/command_line.h"

namespace monitor {

// Gives the process's exit status: 0, or 1 when the module or its socket table is missing.
int RunProgramsCommand(const ProgramsRequest& request, const std::string& exe_folder,
                       std::FILE* out, std::FILE* err);

// The folder of the running executable (from /proc/self/exe), or "." when it cannot be read.
std::string ExecutableFolder();

}  // namespace monitor
