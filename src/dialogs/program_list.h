// The rows of the programs dialog as texts: each program of the last interval and each that moved
// something since the dialog opened, by the sum of their rates, then the rest row. Rates and
// amounts in the window's number texts.
#pragma once

#include <string>
#include <vector>

#include "programs/program_table.h"

namespace dialogs {

struct ProgramCells {
    std::string icon;  // the desktop entry's icon name or file, or empty
    std::string name;
    std::string user;
    std::string received_rate;  // "1.23 Mbps"
    std::string sent_rate;
    std::string received_total;  // "4.56 MByte"
    std::string sent_total;
    std::string connections;  // empty on the rest row
    bool rest = false;
};

std::vector<ProgramCells> ProgramListCells(const programs::ProgramTable& table,
                                           const programs::RunningTotals& totals);

}  // namespace dialogs
