/*
 * Keeps the usage history in an SQLite file that several processes may share. Open creates the
 * folder and file for a writer, and Prepare tells an empty file, a store and a foreign database
 * apart before changing anything in it. Record carries a list of observations through one
 * transaction: Apply turns samples into growth on a day, Warn marks the thresholds reached, and a
 * failure undoes it all. version_ decides what an open store allows: 0 reads as no history, and
 * writing needs exactly kSchemaVersion.
 */
#include "usage/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/private_folder.h"
#include "base/unique_fd.h"

namespace usage {

namespace {

constexpr int kWriteWaitMs = 3000;  // a writer waits this long for another's transaction
constexpr int kReadWaitMs = 1000;

// The primary keys carry rules the code relies on: (adapter, date) lets Apply add to a day's
// existing row, and having the allowance in warned's key makes a changed allowance warn afresh in
// the same period.
constexpr const char* kSchema = R"sql(
CREATE TABLE adapter(
  id INTEGER PRIMARY KEY,
  key TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  has_device INTEGER NOT NULL,
  boot_id TEXT NOT NULL,
  received_counter INTEGER NOT NULL,
  sent_counter INTEGER NOT NULL,
  read_boot_ns INTEGER NOT NULL,
  read_time INTEGER NOT NULL);
CREATE TABLE day(
  adapter INTEGER NOT NULL REFERENCES adapter(id),
  date TEXT NOT NULL,
  received INTEGER NOT NULL,
  sent INTEGER NOT NULL,
  PRIMARY KEY(adapter, date)) WITHOUT ROWID;
CREATE TABLE allowance(
  subject TEXT PRIMARY KEY,
  bytes INTEGER,
  billing_day INTEGER NOT NULL);
CREATE TABLE warned(
  subject TEXT NOT NULL,
  period_start TEXT NOT NULL,
  allowance INTEGER NOT NULL,
  percent INTEGER NOT NULL,
  PRIMARY KEY(subject, period_start, allowance, percent)) WITHOUT ROWID;
)sql";

// Counters and byte counts are unsigned 64-bit; SQLite's integers are signed 64-bit. The bits are
// kept as they are.
std::int64_t AsStored(std::uint64_t value) { return static_cast<std::int64_t>(value); }
// A counter of 2^63 is stored as a negative number and comes back whole. The SQL here only stores
// and returns counters; comparing them is left to CountGrowth, on the unsigned values.
std::uint64_t FromStored(std::int64_t value) { return static_cast<std::uint64_t>(value); }

// "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads errno itself, so it must run before another call can change it.
StoreError SystemError(StoreFault fault, const std::string& what) {
    return {fault, what + ": " + std::strerror(errno)};
}

StoreFault FaultOfErrno(int error) {
    return error == EACCES || error == EROFS || error == EPERM ? StoreFault::kReadOnly
           : error == ENOSPC || error == EDQUOT                ? StoreFault::kFull
                                                                : StoreFault::kCannotOpen;
}

bool Exec(sqlite3* db, const char* sql, int* code) {
    *code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return *code == SQLITE_OK;
}

// Returns 0 on failure as well, so callers must look at code before trusting the value. A row
// turns code into SQLITE_OK; a query without rows leaves SQLITE_DONE, which callers treat as a
// failure.
std::int64_t PragmaInt(sqlite3* db, const char* sql, int* code) {
    Statement s(db, sql);
    *code = s.Step();
    if (*code == SQLITE_ROW) {
        *code = SQLITE_OK;
        return s.Int(0);
    }
    if (!s) *code = sqlite3_errcode(db);
    return 0;
}

}  // namespace

StoreFault FaultOf(int sqlite_code) {
    // The low byte is the primary code, so an extended one sorts with its family:
    // SQLITE_BUSY_SNAPSHOT, 517, becomes 5, SQLITE_BUSY.
    switch (sqlite_code & 0xFF) {
        case SQLITE_OK:
        case SQLITE_DONE:
        case SQLITE_ROW: return StoreFault::kNone;
        case SQLITE_NOTADB: return StoreFault::kNotAStore;
        case SQLITE_CORRUPT: return StoreFault::kDamaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return StoreFault::kLocked;
        case SQLITE_READONLY:
        case SQLITE_PERM: return StoreFault::kReadOnly;
        case SQLITE_FULL: return StoreFault::kFull;
        case SQLITE_CANTOPEN: return StoreFault::kCannotOpen;
        default: return StoreFault::kOther;
    }
}

// The message is that of the connection's latest call, so this must come before any further call
// on it, a ROLLBACK included.
StoreError Store::Fail(int code) const {
    const char* message = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(code);
    return {FaultOf(code), message != nullptr ? message : sqlite3_errstr(code)};
}

// An empty folder gives an empty path, not a file in the root folder.
std::string StorePath(const std::string& xdg_data_home, const std::string& home) {
    const std::string folder = base::XdgProgramFolder(xdg_data_home, home, ".local/share");
    return folder.empty() ? folder : folder + "/usage.sqlite3";
}

std::optional<Store> Store::Open(const std::string& path, Mode mode, StoreError* error) {
    *error = {};
    if (mode == Mode::kWrite) {
        const std::string folder_error = base::MakePrivateFolder(FolderOf(path));
        if (!folder_error.empty()) {
            *error = {FaultOfErrno(errno), folder_error};
            return std::nullopt;
        }
        // SQLite would make the file readable by all; the history is the user's own.
        base::UniqueFd made(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        // O_EXCL fails with EEXIST on every later run, which is the normal case and leaves the
        // file as it is. A file made here is empty, which SQLite opens as a new database.
        if (!made && errno != EEXIST) {
            *error = SystemError(FaultOfErrno(errno), path);
            return std::nullopt;
        }
    }
    sqlite3* raw = nullptr;
    const int flags = mode == Mode::kWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    const int code = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // Owned before the result is checked: SQLite usually hands back a handle even when opening
    // fails, and it must be closed and holds the message.
    Store store{Database(raw)};
    if (code != SQLITE_OK) {
        *error = store.Fail(code);
        return std::nullopt;
    }
    sqlite3_extended_result_codes(raw, 0);
    // Set before Prepare, whose first queries can already meet another instance's lock.
    sqlite3_busy_timeout(raw, mode == Mode::kWrite ? kWriteWaitMs : kReadWaitMs);
    *error = store.Prepare(mode);
    // A reader may go on with a later version, needing only the columns ReadHistory names; a
    // writer may not.
    if (*error && !(mode == Mode::kRead && error->fault == StoreFault::kLaterVersion))
        return std::nullopt;
    *error = {};
    return store;
}

// Identifies the file first and changes it only afterwards, so a foreign database is refused
// before the switch to WAL could alter it.
StoreError Store::Prepare(Mode mode) {
    sqlite3* db = db_.get();
    int code = SQLITE_OK;
    const std::int64_t application = PragmaInt(db, "PRAGMA application_id", &code);
    if (code != SQLITE_OK) return Fail(code);
    version_ = static_cast<int>(PragmaInt(db, "PRAGMA user_version", &code));
    if (code != SQLITE_OK) return Fail(code);
    const std::int64_t tables = PragmaInt(db, "SELECT count(*) FROM sqlite_schema", &code);
    if (code != SQLITE_OK) return Fail(code);
    // All three must be zero: many databases never set application_id or user_version, and it is
    // their tables that show they are not empty.
    if (application == 0 && version_ == 0 && tables == 0) {
        // version_ stays 0 here, which ReadHistory takes as an empty history.
        if (mode == Mode::kRead) return {};  // an empty file: no history yet
        if (StoreError e = CreateSchema()) return e;
    } else if (application != kApplicationId) {
        return {StoreFault::kNotAStore, "application_id " + std::to_string(application)};
    }
    if (version_ > kSchemaVersion)
        return {StoreFault::kLaterVersion, "user_version " + std::to_string(version_)};
    if (mode == Mode::kWrite) {
        // WAL lets instances and readers work beside a writer; with it NORMAL keeps a commit
        // whole through a crash and syncs only at checkpoints.
        if (!Exec(db, "PRAGMA journal_mode=WAL", &code) || !Exec(db, "PRAGMA synchronous=NORMAL", &code))
            return Fail(code);
    }
    return {};
}

// Builds the tables and stamps the file in one transaction, so no other instance sees tables
// without their application_id or the reverse.
StoreError Store::CreateSchema() {
    sqlite3* db = db_.get();
    int code = SQLITE_OK;
    // IMMEDIATE takes the write lock at once, so the count below still holds when the tables are
    // made.
    if (!Exec(db, "BEGIN IMMEDIATE", &code)) return Fail(code);
    // Another instance may have made it while this one waited for the lock.
    const std::int64_t tables = PragmaInt(db, "SELECT count(*) FROM sqlite_schema", &code);
    if (code == SQLITE_OK && tables == 0) {
        const std::string pragmas = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                                    "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
        // code keeps the result of the last statement run, so the check below covers both.
        if (Exec(db, kSchema, &code)) Exec(db, pragmas.c_str(), &code);
    }
    if (code != SQLITE_OK) {
        const StoreError e = Fail(code);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return e;
    }
    if (!Exec(db, "COMMIT", &code)) return Fail(code);
    version_ = kSchemaVersion;
    return {};
}

// Only the first row is read: a sound file gives the single row "ok", any other text is the first
// problem found. False means damaged or not a database; another failure, such as a lock, returns
// true with error set.
bool Store::QuickCheck(StoreError* error) const {
    Statement s(db_.get(), "PRAGMA quick_check");
    const int code = s.Step();
    if (code == SQLITE_ROW && s.Text(0) == "ok") return true;
    *error = code == SQLITE_ROW ? StoreError{StoreFault::kDamaged, s.Text(0)} : Fail(code);
    return error->fault != StoreFault::kDamaged && error->fault != StoreFault::kNotAStore;
}

// Everything succeeds together or nothing is kept, so after an error the caller can pass the same
// observations again. They must be in time order, since each is measured from the counters the one
// before it left.
RecordResult Store::Record(const std::vector<Observation>& in_order) {
    RecordResult result;
    if (version_ != kSchemaVersion) {
        result.error = {StoreFault::kLaterVersion, "user_version " + std::to_string(version_)};
        return result;
    }
    sqlite3* db = db_.get();
    int code = SQLITE_OK;
    // Holding the write lock from the start keeps two instances from counting the same growth: if
    // one moves the kept counter from 100 to 150, the other's reading of 160 then finds 150 and
    // adds 10, not 60.
    if (!Exec(db, "BEGIN IMMEDIATE", &code)) {
        result.error = Fail(code);
        return result;
    }
    // A failed count also gives 0, but the error set below ends the loop before first_sight is
    // used.
    bool first_sight = PragmaInt(db, "SELECT count(*) FROM adapter", &code) == 0;
    if (code != SQLITE_OK) result.error = Fail(code);
    for (const Observation& o : in_order) {
        if (result.error) break;
        result.error = Apply(o, first_sight);
    }
    // Runs inside the transaction, so it sees the days just added, and its marks are undone with
    // them on failure.
    if (!result.error && !in_order.empty()) result.error = Warn(in_order.back().date, result.warnings);
    if (!result.error && !Exec(db, "COMMIT", &code)) result.error = Fail(code);
    if (result.error) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // Their marks were rolled back, so the next successful try reports them again.
        result.warnings.clear();
    }
    return result;
}

// Looks up each adapter's kept counters, lets CountGrowth judge the sample, then stores the new
// counters and adds the growth to the observation's day. It relies on Record's open transaction.
StoreError Store::Apply(const Observation& o, bool& first_sight) {
    sqlite3* db = db_.get();
    Statement find(db,
                   "SELECT id, boot_id, received_counter, sent_counter, read_boot_ns FROM adapter "
                   "WHERE key = ?");
    Statement update(db,
                     "UPDATE adapter SET name = ?, has_device = ?, boot_id = ?, "
                     "received_counter = ?, sent_counter = ?, read_boot_ns = ?, read_time = ? "
                     "WHERE id = ?");
    Statement insert(db,
                     "INSERT INTO adapter(name, has_device, boot_id, received_counter, "
                     "sent_counter, read_boot_ns, read_time, key) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    Statement add(db,
                  "INSERT INTO day(adapter, date, received, sent) VALUES(?, ?, ?, ?) "
                  "ON CONFLICT(adapter, date) DO UPDATE SET received = received + excluded.received, "
                  "sent = sent + excluded.sent");
    if (!find || !update || !insert || !add) return Fail(sqlite3_errcode(db));
    const std::string date = DateText(o.date);
    for (const AdapterSample& a : o.adapters) {
        // Rewinding at the top covers every way the previous round ended, including the continue
        // statements; SQLite refuses to bind a statement that was stepped and not reset.
        find.Rewind();
        find.Bind(1, a.key);
        int code = find.Step();
        std::optional<KeptCounters> kept;
        std::int64_t id = 0;
        if (code == SQLITE_ROW) {
            id = find.Int(0);
            kept = KeptCounters{find.Text(1), FromStored(find.Int(2)), FromStored(find.Int(3)),
                                find.Int(4)};
        } else if (code != SQLITE_DONE) {
            return Fail(code);
        }
        // The sample's own reading time, when it has one, is both compared and stored, so an
        // adapter that has gone is not given a later time than its counters.
        const std::int64_t read_at = a.read_boot_ns >= 0 ? a.read_boot_ns : o.boot_ns;
        const Growth g = CountGrowth(kept, a, o.boot_id, read_at, first_sight);
        // Left before anything is stored: putting an older 120 over a kept 150 would make the next
        // reading of 160 add 40 where 10 is right.
        if (g.kind == GrowthKind::kStale) continue;
        // Both statements number their first seven values alike; only the eighth differs, the id
        // for an update and the key for an insert.
        Statement& keep = kept ? update : insert;
        keep.Rewind();
        keep.Bind(1, a.name)
            .Bind(2, a.has_device ? 1 : 0)
            .Bind(3, o.boot_id)
            .Bind(4, AsStored(a.received))
            .Bind(5, AsStored(a.sent))
            .Bind(6, read_at)
            .Bind(7, o.wall_time);
        if (kept)
            keep.Bind(8, id);
        else
            keep.Bind(8, a.key);
        if ((code = keep.Step()) != SQLITE_DONE) return Fail(code);
        if (!kept) id = sqlite3_last_insert_rowid(db);
        // The counters above are stored even so. A baseline or a dropped jump thus adds no bytes,
        // yet the next growth is measured from it.
        if (g.received == 0 && g.sent == 0) continue;
        add.Rewind();
        // CountGrowth lets through at most 2^62, so these values are never negative as stored and
        // SQL can add them.
        add.Bind(1, id).Bind(2, date).Bind(3, AsStored(g.received)).Bind(4, AsStored(g.sent));
        if ((code = add.Step()) != SQLITE_DONE) return Fail(code);
    }
    // Cleared after the whole first observation, so all its adapters become baselines, while one
    // first seen in a later observation counts as new.
    first_sight = false;
    return {};
}

// Reads in three stages that share code: each starts only if the one before ended with
// SQLITE_DONE, and the check at the end catches a failure in any of them. The result is a whole
// history or none.
std::optional<History> Store::ReadHistory(Date since, StoreError* error) const {
    *error = {};
    History h;
    if (version_ == 0) return h;  // an empty file
    sqlite3* db = db_.get();
    Statement adapters(db, "SELECT id, key, name, has_device FROM adapter ORDER BY id");
    Statement days(db,
                   "SELECT date, received, sent FROM day WHERE adapter = ? AND date >= ? "
                   "ORDER BY date");
    Statement allowances(db, "SELECT subject, bytes, billing_day FROM allowance");
    if (!adapters || !days || !allowances) {
        *error = Fail(sqlite3_errcode(db));
        return std::nullopt;
    }
    int code;
    while ((code = adapters.Step()) == SQLITE_ROW)
        h.adapters.push_back(
            {adapters.Int(0), adapters.Text(1), adapters.Text(2), adapters.Int(3) != 0});
    // Dates compare as text in SQL, which matches calendar order because the fields run from year
    // to day at fixed width: "2026-12-31" sorts before "2027-01-03".
    const std::string from = DateText(since);
    for (const StoredAdapter& a : h.adapters) {
        if (code != SQLITE_DONE) break;
        days.Rewind();
        days.Bind(1, a.id).Bind(2, from);
        while ((code = days.Step()) == SQLITE_ROW) {
            const std::optional<Date> date = ParseDate(days.Text(0));
            // A row whose date does not parse is left out, and reading goes on.
            if (date)
                h.days.push_back({a.id, *date, FromStored(days.Int(1)), FromStored(days.Int(2))});
        }
    }
    if (code == SQLITE_DONE) {
        while ((code = allowances.Step()) == SQLITE_ROW) {
        AllowanceSetting s;
        // NULL and 0 both read back as no allowance.
        if (!allowances.IsNull(1) && allowances.Int(1) > 0) s.bytes = FromStored(allowances.Int(1));
        s.billing_day = ValidBillingDay(allowances.Int(2));
        h.allowances[allowances.Text(0)] = s;
        }
    }
    if (code != SQLITE_DONE) {
        *error = Fail(code);
        return std::nullopt;
    }
    return h;
}

StoreError Store::WriteAllowance(const std::string& subject, const AllowanceSetting& setting) {
    if (version_ != kSchemaVersion)
        return {StoreFault::kLaterVersion, "user_version " + std::to_string(version_)};
    Statement s(db_.get(),
                "INSERT INTO allowance(subject, bytes, billing_day) VALUES(?, ?, ?) "
                "ON CONFLICT(subject) DO UPDATE SET bytes = excluded.bytes, "
                "billing_day = excluded.billing_day");
    if (!s) return Fail(sqlite3_errcode(db_.get()));
    // Corrected on the way in as well as on reading, so a day of 42 is stored as 1.
    s.Bind(1, subject).Bind(3, ValidBillingDay(setting.billing_day));
    if (setting.bytes) s.Bind(2, AsStored(*setting.bytes));  // unbound stays NULL: none
    const int code = s.Step();
    return code == SQLITE_DONE ? StoreError{} : Fail(code);
}

// Finds the thresholds newly reached in the current period. Each gets a row in warned, and a row
// that was already there means it was told before; the caller's transaction makes marks and days
// last or vanish together.
StoreError Store::Warn(Date today, std::vector<Warning>& warnings) {
    StoreError error;
    // Only the periods of the subjects with an allowance are needed; a year back covers them all.
    const std::optional<History> h = ReadHistory(FirstDayNeeded(today), &error);
    if (!h) return error;
    Statement mark(db_.get(),
                   "INSERT OR IGNORE INTO warned(subject, period_start, allowance, percent) "
                   "VALUES(?, ?, ?, ?)");
    if (!mark) return Fail(sqlite3_errcode(db_.get()));
    for (const auto& [subject, setting] : h->allowances) {
        if (!setting.bytes) continue;
        const Summary s = Summarize(*h, subject, today, 0.0);
        std::optional<Warning> newest;
        // Percents come in rising order, so the last new one wins: a jump from 70 to 95 percent
        // marks 80 and 90 but warns once, for 90.
        for (int percent : ReachedPercents(s.this_period.Total(), *setting.bytes)) {
            mark.Rewind();
            mark.Bind(1, subject)
                .Bind(2, DateText(s.period_start))
                .Bind(3, AsStored(*setting.bytes))
                .Bind(4, percent);
            const int code = mark.Step();
            if (code != SQLITE_DONE) return Fail(code);
            // OR IGNORE still ends in SQLITE_DONE on a duplicate; only the change count tells that
            // the mark existed.
            if (sqlite3_changes(db_.get()) == 0) continue;
            newest = Warning{subject, {}, percent, s.this_period.Total(), *setting.bytes,
                             s.period_start};
        }
        if (!newest) continue;
        // The name stays empty for a subject that is no adapter's key.
        for (const StoredAdapter& a : h->adapters)
            if (a.key == subject) newest->subject_name = a.name;
        warnings.push_back(*newest);
    }
    return {};
}

// Moves the file to a name such as "usage.sqlite3.damaged-20270103-181500", with "-2" and so on
// added while that name is taken. The store must be closed first. An empty result means the file
// could not be moved.
std::string SetAside(const std::string& path, std::int64_t wall_time) {
    const std::time_t t = static_cast<std::time_t>(wall_time);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string aside = path + ".damaged-" + stamp;
    // Never over an earlier one kept in the same second.
    for (int n = 2; ::access(aside.c_str(), F_OK) == 0; ++n)
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    // The main file goes first, so when it cannot be moved its journal stays beside it untouched.
    if (::rename(path.c_str(), aside.c_str()) != 0) return {};
    // The journal belongs to the file it was written for; the shared index is made afresh.
    ::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
    ::unlink((path + "-shm").c_str());
    return aside;
}

}  // namespace usage
