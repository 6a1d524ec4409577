/*
 * Merges the programs of the last interval with those known only from the running totals, sorts
 * them by rate, and formats each as a row of texts.
 */
#include "dialogs/program_list.h"

#include <algorithm>

#include "programs/program_texts.h"
#include "sampling/format.h"

namespace dialogs {

namespace {

std::string Rate(double bps) { return sampling::FormatAmount(bps) + "bps"; }
std::string Amount(std::uint64_t bytes) {
    return sampling::FormatAmount(static_cast<double>(bytes)) + "Byte";
}

}  // namespace

std::vector<ProgramCells> ProgramListCells(const programs::ProgramTable& table,
                                           const programs::RunningTotals& totals) {
    std::vector<programs::ProgramRow> rows = table.programs;
    // A program that went quiet keeps its row while the dialog is open: its amounts still count.
    for (const programs::Owner& owner : totals.Owners()) {
        // Name and user together identify a program, so the same program run by two users has two
        // rows.
        const bool listed = std::any_of(rows.begin(), rows.end(), [&](const programs::ProgramRow& r) {
            return r.owner.name == owner.name && r.owner.user == owner.user;
        });
        // Zero rates and no connections; the amounts come from totals.Of below.
        if (!listed) rows.push_back({owner, {}, 0, 0, 0, 0, 0});
    }
    programs::SortByRate(rows);
    std::vector<ProgramCells> cells;
    for (const programs::ProgramRow& row : rows) {
        const auto [received, sent] = totals.Of(row.owner);
        cells.push_back({row.owner.icon, row.owner.name, row.owner.user, Rate(row.received_bps),
                         Rate(row.sent_bps), Amount(received), Amount(sent),
                         std::to_string(row.connections), false});
    }
    // Added after the sort, so it stays last whatever its rates are. With 5 active and 2 quiet
    // programs the result has 8 rows.
    const auto [received, sent] = totals.Rest();
    cells.push_back({"", programs::kRestRowName, "", Rate(table.rest.received_bps),
                     Rate(table.rest.sent_bps), Amount(received), Amount(sent), "", true});
    return cells;
}

}  // namespace dialogs
