// Owners of SQLite's handles: one open database, one prepared statement. Copying is not allowed;
// moving hands the handle over.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace usage {

class Database {
  public:
    Database() = default;
    explicit Database(sqlite3* db) : db_(db) {}
    ~Database() { reset(); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
    Database& operator=(Database&& other) noexcept {
        if (this != &other) {
            reset();
            db_ = std::exchange(other.db_, nullptr);
        }
        return *this;
    }
    explicit operator bool() const { return db_ != nullptr; }
    sqlite3* get() const { return db_; }
    void reset() {
        // Every statement is finalised by its own owner first, so v2 closes at once.
        if (db_ != nullptr) sqlite3_close_v2(std::exchange(db_, nullptr));
    }

  private:
    sqlite3* db_ = nullptr;
};

class Statement {
  public:
    Statement() = default;
    // Prepares sql; an empty statement (check with bool) when it does not compile.
    Statement(sqlite3* db, std::string_view sql) {
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    }
    ~Statement() { reset(); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
    Statement& operator=(Statement&& other) noexcept {
        if (this != &other) {
            reset();
            stmt_ = std::exchange(other.stmt_, nullptr);
        }
        return *this;
    }
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    void reset() {
        if (stmt_ != nullptr) sqlite3_finalize(std::exchange(stmt_, nullptr));
    }

    // Binds by position (1-based); chained, so a row's values read as one line.
    Statement& Bind(int at, std::int64_t value) {
        sqlite3_bind_int64(stmt_, at, value);
        return *this;
    }
    Statement& Bind(int at, std::string_view text) {
        sqlite3_bind_text(stmt_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return stmt_ == nullptr ? SQLITE_MISUSE : sqlite3_step(stmt_); }
    // Ready for the next Bind and Step with the same statement.
    void Rewind() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::string Text(int column) const {
        const unsigned char* text = sqlite3_column_text(stmt_, column);
        if (text == nullptr) return {};
        return std::string(reinterpret_cast<const char*>(text),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace usage
