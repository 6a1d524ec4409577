// One reading of per-program traffic: the module's socket table, the growth of each socket since
// the previous reading, and whose each socket is (the user's processes, read again only when a
// socket of the user's appears that no known process holds; the control groups, read again only
// when an unknown group appears). Sockets whose both ends are local are left out.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "programs/desktop_entries.h"
#include "programs/owners.h"
#include "programs/program_table.h"
#include "programs/socket_counters.h"

namespace programs {

// The module's entry points a reading uses; without the socket table nothing can be read.
struct SocketModule {
    iphlp::VesmoGetTcpSocketTableFn sockets = nullptr;
    iphlp::VesmoGetProcessTableFn processes = nullptr;
    iphlp::VesmoGetCgroupTableFn cgroups = nullptr;
};

// The entry points of a loaded module (those it lacks are null).
SocketModule SocketModuleOf(const iphlp::Module& module);

struct SamplerSetup {
    std::uint32_t own_uid = 0;
    UserNameFn users;
    std::vector<std::string> data_folders;  // where desktop entries are looked for
};

// This process's user, the system's user names and the desktop's data folders.
SamplerSetup SetupForThisProcess();

struct Measurement {
    std::chrono::steady_clock::time_point at;  // just after the socket table was read
    bool baseline = false;       // the first reading: it tells no growth yet
    bool closed_sockets = false; // the kernel reported closed sockets' final counters
    std::vector<ProgramTraffic> traffic;  // programs with traffic or connections
};

class ProgramSampler {
  public:
    ProgramSampler(SocketModule module, SamplerSetup setup);
    bool Available() const { return module_.sockets != nullptr; }

    // Nothing when the table cannot be read; the next reading is then a new baseline.
    std::optional<Measurement> Take();

  private:
    struct Known {
        int owner = -1;  // into owners_; -1: a local connection
        std::uint32_t pid = 0;
        std::uint64_t seen = 0;  // the reading that last listed it
    };
    struct Rescans {
        bool processes = false;
        bool groups = false;
    };
    bool ReadSockets();
    void ReadProcesses();
    void ReadGroups();
    int OwnerIndex(const Owner& owner);
    Known Attribute(const iphlp::VESMO_TCPSOCKET& row, bool local, Rescans& rescans);

    SocketModule module_;
    SamplerSetup setup_;
    DesktopEntries entries_;
    SocketCounters counters_;
    bool first_ = true;
    std::uint64_t reading_ = 0;
    std::vector<std::uint64_t> socket_buffer_, process_buffer_, group_buffer_;
    std::vector<iphlp::VESMO_TCPSOCKET> rows_;
    bool closed_sockets_ = false;
    std::unordered_map<std::uint64_t, Known> known_;  // by cookie
    std::unordered_map<std::uint64_t, Known> inodes_;  // socket inode of the user's processes
    std::unordered_map<std::uint64_t, std::string> groups_;  // control group id: its name
    std::vector<Owner> owners_;
    std::map<std::pair<std::string, std::string>, int> owner_index_;
};

}  // namespace programs
