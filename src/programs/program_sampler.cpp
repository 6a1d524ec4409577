/*
 * Take makes one reading: it copies the socket table, lets the counters work out each socket's
 * growth, settles whose the sockets are, and sums growth and connections by owner. Ownership is
 * cached by cookie, so the process and group tables are read again only when a new socket misses
 * in their maps. Owners are held as indexes into a list that only grows, which keeps cached
 * entries valid from one reading to the next. Growth is added after new sockets are attributed and
 * before stale ones are dropped, as both steps decide what the lookup finds.
 */
#include "programs/program_sampler.h"

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "programs/local_connections.h"

namespace programs {

namespace {

// The two-call convention over a buffer kept between readings: one call while the table fits.
template <typename Table, typename Fn>
Table* ReadTable(Fn fn, std::vector<std::uint64_t>& buffer) {
    // With an empty buffer the first call only learns the size and the second reads. The third is
    // for a table that grew in between; after that the reading fails.
    for (int attempt = 0; attempt < 3; ++attempt) {
        iphlp::ULONG size = static_cast<iphlp::ULONG>(buffer.size() * sizeof(std::uint64_t));
        auto* table = buffer.empty() ? nullptr : reinterpret_cast<Table*>(buffer.data());
        const iphlp::DWORD result = fn(table, &size);
        if (result == iphlp::NO_ERROR && table != nullptr) return table;
        if (result != iphlp::ERROR_INSUFFICIENT_BUFFER) return nullptr;
        // Rounds up to whole 8-byte words, which also keep the table aligned: 100 bytes give 100 /
        // 8 + 1 = 13 words, or 104 bytes. The returned table points into this buffer and is valid
        // until the next assign.
        buffer.assign(size / sizeof(std::uint64_t) + 1, 0);
    }
    return nullptr;
}

bool Connected(const iphlp::VESMO_TCPSOCKET& row) {
    return (row.dwFlags & iphlp::VESMO_SOCKET_CLOSED) == 0 &&
           (row.dwFlags & iphlp::VESMO_SOCKET_HAS_COUNTERS) != 0 &&
           row.dwState != iphlp::MIB_TCP_STATE_LISTEN && row.dwRemotePort != 0;
}

}  // namespace

SocketModule SocketModuleOf(const iphlp::Module& module) {
    return {module.Proc<iphlp::VesmoGetTcpSocketTableFn>(iphlp::kVesmoGetTcpSocketTable),
            module.Proc<iphlp::VesmoGetProcessTableFn>(iphlp::kVesmoGetProcessTable),
            module.Proc<iphlp::VesmoGetCgroupTableFn>(iphlp::kVesmoGetCgroupTable)};
}

SamplerSetup SetupForThisProcess() {
    return {static_cast<std::uint32_t>(::getuid()), SystemUserNames(),
            DataFolders(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                        std::getenv("XDG_DATA_DIRS"))};
}

ProgramSampler::ProgramSampler(SocketModule module, SamplerSetup setup)
    : module_(module), setup_(std::move(setup)), entries_(setup_.data_folders) {
    // Calling an empty std::function throws, so a setup without a name lookup gets the system's.
    if (!setup_.users) setup_.users = SystemUserNames();
}

bool ProgramSampler::ReadSockets() {
    auto* table = ReadTable<iphlp::VESMO_TCPSOCKETTABLE>(module_.sockets, socket_buffer_);
    if (table == nullptr) return false;
    // The rows are copied out, so the rest of the reading can hold pointers into rows_.
    rows_.assign(table->table, table->table + table->dwNumEntries);
    closed_sockets_ = (table->dwFlags & iphlp::VESMO_TABLE_CLOSED_SOCKETS) != 0;
    return true;
}

int ProgramSampler::OwnerIndex(const Owner& owner) {
    // The candidate index is the list's size before the push, so it is right exactly when the key
    // is new. The icon is not part of the key: the first one seen for a name and user stays.
    const auto [at, inserted] =
        owner_index_.try_emplace({owner.name, owner.user}, static_cast<int>(owners_.size()));
    if (inserted) owners_.push_back(owner);
    return at->second;
}

void ProgramSampler::ReadProcesses() {
    if (module_.processes == nullptr) return;
    auto* table = ReadTable<iphlp::VESMO_PROCESSTABLE>(module_.processes, process_buffer_);
    if (table == nullptr) return;
    // The inode numbers of all processes lie in one array behind the process entries; each process
    // names its slice by first index and count.
    const auto* inodes = reinterpret_cast<const std::uint64_t*>(
        reinterpret_cast<const std::byte*>(table) +
        iphlp::VesmoProcessInodesOffset(table->dwNumProcesses));
    // Cleared only once a new table is in hand, so a failed read leaves the earlier map in use.
    inodes_.clear();
    for (std::uint32_t i = 0; i < table->dwNumProcesses; ++i) {
        const iphlp::VESMO_PROCESS& process = table->table[i];
        // Added in 64 bits, since a 32-bit sum could wrap: 4294967295 + 2 would become 1 and pass.
        // A slice reaching past the array is skipped with its process.
        if (process.dwFirstInode + std::uint64_t{process.dwNumInodes} > table->dwNumInodes) continue;
        // The name fields may fill their arrays without a terminating zero, so the length is
        // bounded by the array.
        const ProcessFacts facts{process.dwUid, std::string(process.szName, strnlen(process.szName, sizeof process.szName)),
                                 std::string(process.szCgroup, strnlen(process.szCgroup, sizeof process.szCgroup))};
        const Known known{OwnerIndex(OwnerOfProcess(facts, entries_, setup_.users)), process.dwPid};
        // A socket shared by several processes, as after a fork, stays with the first one listed.
        for (std::uint32_t k = 0; k < process.dwNumInodes; ++k)
            inodes_.try_emplace(inodes[process.dwFirstInode + k], known);
    }
}

void ProgramSampler::ReadGroups() {
    if (module_.cgroups == nullptr) return;
    auto* table = ReadTable<iphlp::VESMO_CGROUPTABLE>(module_.cgroups, group_buffer_);
    if (table == nullptr) return;
    groups_.clear();
    for (std::uint32_t i = 0; i < table->dwNumEntries; ++i) {
        const auto& group = table->table[i];
        groups_[group.qwId] = std::string(group.szName, strnlen(group.szName, sizeof group.szName));
    }
}

ProgramSampler::Known ProgramSampler::Attribute(const iphlp::VESMO_TCPSOCKET& row, bool local,
                                                Rescans& rescans) {
    if (local) return {};
    if (row.dwUid == setup_.own_uid && row.qwInode != 0) {
        auto found = inodes_.find(row.qwInode);
        // The flag is shared by all new sockets of one reading, so many unknown inodes cost one
        // scan, not one each. A socket still not found goes on to its control group.
        if (found == inodes_.end() && !rescans.processes) {
            rescans.processes = true;
            ReadProcesses();
            found = inodes_.find(row.qwInode);
        }
        if (found != inodes_.end()) return found->second;
    }
    std::optional<std::string> group;
    if (row.dwFlags & iphlp::VESMO_SOCKET_HAS_CGROUP) {
        auto found = groups_.find(row.qwCgroupId);
        if (found == groups_.end() && !rescans.groups) {
            rescans.groups = true;
            ReadGroups();
            found = groups_.find(row.qwCgroupId);
        }
        if (found != groups_.end()) group = found->second;
    }
    // Pid 0 marks that no process is known; such a socket adds traffic and connections but no pid.
    return {OwnerIndex(OwnerOfGroup(group, row.dwUid, entries_, setup_.users)), 0};
}

std::optional<Measurement> ProgramSampler::Take() {
    if (!Available() || !ReadSockets()) {
        // Growth across a gap could not be matched to one interval, so the baselines go and the
        // next reading is marked as a baseline too.
        counters_.Forget();
        first_ = true;
        return std::nullopt;
    }
    ++reading_;
    Measurement measurement;
    measurement.at = std::chrono::steady_clock::now();
    measurement.baseline = first_;
    measurement.closed_sockets = closed_sockets_;
    first_ = false;
    // Takes all rows, closed ones included, because their final counters complete the growth.
    const std::vector<SocketGrowth> grown = counters_.Advance(rows_);

    // Whose each live socket is: worked out once in its life, so a tick over sockets it knows
    // costs a lookup each. Only new sockets need the whole table's ends, to tell local ones.
    std::vector<const iphlp::VESMO_TCPSOCKET*> fresh;
    std::map<int, ProgramTraffic> traffic;
    auto count_connection = [&traffic](const Known& known) {
        // Local sockets are cached as well, with a negative owner, so they are recognised later
        // without building the set of ends again.
        if (known.owner < 0) return;
        ProgramTraffic& program = traffic[known.owner];
        ++program.connections;
        if (known.pid != 0) program.pids.insert(known.pid);
    };
    for (const auto& row : rows_) {
        if (!Connected(row)) continue;
        const auto found = known_.find(row.qwCookie);
        if (found == known_.end()) {
            fresh.push_back(&row);
            continue;
        }
        found->second.seen = reading_;
        count_connection(found->second);
    }
    // A socket not yet accepted has no inode: it is placed for this reading only, and asked again.
    std::unordered_map<std::uint64_t, Known> unsettled;
    if (!fresh.empty()) {
        const auto local = LocalConnections(rows_);
        Rescans rescans;
        for (const auto* row : fresh) {
            Known known = Attribute(*row, local.count(row->qwCookie) != 0, rescans);
            known.seen = reading_;
            // Inode 0 would fix a provisional owner for the socket's whole life, so such a result
            // is not cached.
            if (row->qwInode != 0) {
                known_[row->qwCookie] = known;
            } else {
                unsettled[row->qwCookie] = known;
            }
            count_connection(known);
        }
    }
    // Closed sockets were passed over in the loop above, but their last bytes still find an owner
    // here through the entry cached while they lived.
    for (const SocketGrowth& growth : grown) {
        const Known* known = nullptr;
        if (const auto found = known_.find(growth.cookie); found != known_.end()) {
            known = &found->second;
        } else if (const auto unsure = unsettled.find(growth.cookie); unsure != unsettled.end()) {
            known = &unsure->second;
        }
        if (known == nullptr || known->owner < 0) continue;  // unknown: the rest's
        ProgramTraffic& program = traffic[known->owner];
        program.received += growth.received;
        program.sent += growth.sent;
        if (known->pid != 0) program.pids.insert(known->pid);
    }
    // A socket is remembered while it may still grow or close.
    for (auto it = known_.begin(); it != known_.end();) {
        // A socket in TIME_WAIT no longer counts as connected, so its seen mark is old; the
        // counters' baseline keeps its owner until the closing notice arrives or it is given up.
        const bool keep = it->second.seen == reading_ || counters_.Knows(it->first);
        it = keep ? std::next(it) : known_.erase(it);
    }
    for (auto& [index, program] : traffic) {
        program.owner = owners_[static_cast<std::size_t>(index)];
        measurement.traffic.push_back(std::move(program));
    }
    return measurement;
}

}  // namespace programs
