// What `vesmo --programs` prints: the table of programs as text for a terminal, or as one JSON
// object for scripts, rates in bits per second over the measured time.
#pragma once

#include <string>

#include "programs/program_table.h"

namespace monitor {

// {"seconds":2.0,"programs":[{"name":…,"user":…,"pids":[…],"received_bps":…,"sent_bps":…,
// "connections":…}],"rest":{"received_bps":…,"sent_bps":…}} and a line end.
std::string ProgramsJson(const programs::ProgramTable& table);

// One line a program, with the window's number texts, the rest row last, then the note.
std::string ProgramsText(const programs::ProgramTable& table);

// A JSON string literal of UTF-8 text.
std::string JsonString(const std::string& text);
// A JSON number that reads back as the same double, with a point or an exponent ("2.0", "1e+06").
std::string JsonNumber(double value);

}  // namespace monitor
