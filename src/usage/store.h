// The usage store: one SQLite file per user that every instance writes and reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "usage/counting.h"
#include "usage/history.h"
#include "usage/sqlite_handles.h"

namespace usage {

inline constexpr int kSchemaVersion = 1;
// "VSMO": tells the program's store from another program's SQLite file.
inline constexpr std::int64_t kApplicationId = 0x56534D4F;

enum class StoreFault {
    kNone,
    kCannotOpen,    // no file or folder can be had (missing, read-only folder, no permission)
    kNotAStore,     // a file that is not SQLite or another program's database
    kDamaged,       // SQLite says the file is corrupt
    kLocked,        // another program holds the file too long
    kReadOnly,      // the file or its folder cannot be written
    kFull,          // the disk is full
    kLaterVersion,  // made by a later version: read, never written
    kOther,
};

struct StoreError {
    StoreFault fault = StoreFault::kNone;
    std::string detail;  // SQLite's or the system's own text
    explicit operator bool() const { return fault != StoreFault::kNone; }
};

// One threshold of a subject's allowance reached for the first time in its period.
struct Warning {
    std::string subject;
    std::string subject_name;  // the adapter's latest name; empty for the sum
    int percent = 0;
    std::uint64_t total = 0;
    std::uint64_t allowance = 0;
    Date period_start;
};

struct RecordResult {
    StoreError error;
    std::vector<Warning> warnings;  // the highest threshold newly reached, per subject
};

class Store {
  public:
    enum class Mode { kWrite, kRead };

    // kWrite makes the folder (0700) and the file (0600) when they are missing, and the schema
    // in an empty file; kRead opens only what is there and never writes.
    static std::optional<Store> Open(const std::string& path, Mode mode, StoreError* error);

    // Writes the observations, oldest first, in one transaction that waits for other writers:
    // each growth is taken from the counters kept in the store, so instances writing the same
    // bytes add them once. Then the allowances' thresholds.
    RecordResult Record(const std::vector<Observation>& in_order);

    // The adapters, the days from `since` on and the allowances.
    std::optional<History> ReadHistory(Date since, StoreError* error) const;

    StoreError WriteAllowance(const std::string& subject, const AllowanceSetting& setting);

    // SQLite's own check of the file; false when it finds it damaged.
    bool QuickCheck(StoreError* error) const;

    int version() const { return version_; }

  private:
    explicit Store(Database db) : db_(std::move(db)) {}
    StoreError Prepare(Mode mode);
    StoreError CreateSchema();
    StoreError Apply(const Observation& observation, bool& first_sight);
    StoreError Warn(Date today, std::vector<Warning>& warnings);
    StoreError Fail(int code) const;
    Database db_;
    int version_ = 0;
};

// Where the store lives: $XDG_DATA_HOME/vesmo/usage.sqlite3, ~/.local/share/vesmo by default.
// Empty when neither variable gives a folder.
std::string StorePath(const std::string& xdg_data_home, const std::string& home);

// Which fault an SQLite result code stands for.
StoreFault FaultOf(int sqlite_code);

// Keeps a damaged or foreign file aside as "<path>.damaged-YYYYMMDD-HHMMSS" (its journal files
// with it), so a new store can begin; gives the new name, or empty when it could not be moved.
std::string SetAside(const std::string& path, std::int64_t wall_time);

}  // namespace usage
