/*
 * Turns the bytes of one interval into display rows and adds such tables up over time. Each
 * program's bytes become rates, while their sums are taken from the adapters' totals to leave the
 * rest. Running totals are keyed by name and user, so a program keeps its sum even when its pids
 * or its place in the table change.
 */
#include "programs/program_table.h"

#include <algorithm>

namespace programs {

// 1,000,000 bytes in 2 seconds give 4,000,000 bits per second. An interval of zero or less gives 0
// instead of a division by zero.
double BitsPerSecond(std::uint64_t bytes, double seconds) {
    return seconds > 0 ? static_cast<double>(bytes) * 8.0 / seconds : 0.0;
}

ProgramTable MakeProgramTable(const std::vector<ProgramTraffic>& traffic, double seconds,
                              const AdapterBytes& adapters) {
    ProgramTable table;
    table.seconds = seconds;
    std::uint64_t received = 0, sent = 0;
    for (const ProgramTraffic& program : traffic) {
        ProgramRow row;
        row.owner = program.owner;
        // The set iterates in ascending order, which gives the row its sorted pids.
        row.pids.assign(program.pids.begin(), program.pids.end());
        row.received = program.received;
        row.sent = program.sent;
        row.received_bps = BitsPerSecond(program.received, seconds);
        row.sent_bps = BitsPerSecond(program.sent, seconds);
        row.connections = program.connections;
        received += program.received;
        sent += program.sent;
        table.programs.push_back(std::move(row));
    }
    SortByRate(table.programs);
    // Programs can be given more than the adapters counted (payload counted at a socket whose
    // packets had crossed an adapter just before the adapters were read): the rest is then 0.
    table.rest.received = adapters.received > received ? adapters.received - received : 0;
    // Compared before subtracting, because an unsigned difference below zero would wrap to a huge
    // count: 900 sent by adapters against 1000 by programs gives 0. Each direction is cut off by
    // itself.
    table.rest.sent = adapters.sent > sent ? adapters.sent - sent : 0;
    table.rest.received_bps = BitsPerSecond(table.rest.received, seconds);
    table.rest.sent_bps = BitsPerSecond(table.rest.sent, seconds);
    return table;
}

void SortByRate(std::vector<ProgramRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const ProgramRow& a, const ProgramRow& b) {
        const double sa = a.received_bps + a.sent_bps, sb = b.received_bps + b.sent_bps;
        // Only equal sums reach the names: 5 + 3 and 8 + 0 tie, 8 and 9 do not.
        if (sa != sb) return sa > sb;
        if (a.owner.name != b.owner.name) return a.owner.name < b.owner.name;
        return a.owner.user < b.owner.user;
    });
}

void RunningTotals::Add(const ProgramTable& table) {
    for (const ProgramRow& row : table.programs) {
        // Skipping idle rows keeps programs that merely hold connections out of Owners.
        if (row.received == 0 && row.sent == 0) continue;
        auto& entry = programs_[{row.owner.name, row.owner.user}];
        // The latest owner replaces the stored one, so a changed icon is taken over while the sums
        // go on.
        entry.first = row.owner;
        entry.second.first += row.received;
        entry.second.second += row.sent;
    }
    rest_.first += table.rest.received;
    rest_.second += table.rest.sent;
}

std::pair<std::uint64_t, std::uint64_t> RunningTotals::Of(const Owner& owner) const {
    const auto found = programs_.find({owner.name, owner.user});
    // Uses find, not the index operator, so asking about an unknown program gives zeros without
    // adding an entry.
    return found == programs_.end() ? std::pair<std::uint64_t, std::uint64_t>{0, 0}
                                    : found->second.second;
}

std::vector<Owner> RunningTotals::Owners() const {
    std::vector<Owner> owners;
    for (const auto& [key, entry] : programs_) owners.push_back(entry.first);
    return owners;
}

}  // namespace programs
