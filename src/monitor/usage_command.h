// `vesmo --usage [--json]`: the usage history for a reader or a script, from the store as it is,
// without a display and without writing.
#pragma once

#include <cstdio>
#include <string>

#include "usage/calendar.h"
#include "usage/history.h"

namespace monitor {

// The history as text: every adapter (under its latest name) and the sum, each with today's and
// this period's totals and the last 31 days.
std::string UsageReportText(const usage::History& history, usage::Date today);

// Reads the store at path (a missing one has no history yet) and writes the report to out; a
// store that cannot be read gets one line on err. Gives the exit status.
int RunUsageCommand(const std::string& path, bool json, std::FILE* out, std::FILE* err);

}  // namespace monitor
