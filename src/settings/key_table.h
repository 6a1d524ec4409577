// A typed table of settings keys: where each value lives in the file, its type and default, its
// place among the writes, and how it is read into and written from the object that holds the
// settings while the program runs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "settings/file_io.h"
#include "settings/profile_file.h"

namespace settings {

enum class ValueType { kInt, kBool, kText };

using SettingValue = std::variant<std::int32_t, bool, std::string>;

struct KeyName {
    std::string_view section;
    std::string_view key;
    // The table's own spelling: it is what a new file gets, so it is compared exactly.
    friend bool operator==(const KeyName&, const KeyName&) = default;
};

std::string ToString(const KeyName& name);
std::string_view ToString(ValueType type);

// Reads one value of the given type with its default; the result holds that type.
SettingValue ReadValue(const ProfileFile& file, const KeyName& name, ValueType type,
                       const SettingValue& default_value);
// Writes one value in the form of its type.
void WriteValue(ProfileFile& file, const KeyName& name, ValueType type, const SettingValue& value);

enum class DefaultSource {
    kConstant,      // the listed constant always
    kCurrentState,  // what the target holds when the key is read (its design at start-up)
};

// A listed default: the constant, or for a key whose default is the target's state, that state in
// the design where it is known; monostate where it depends on the system (a font's size).
using ListedDefault = std::variant<std::monostate, std::int32_t, bool, std::string_view>;

// One key as the files know it: where it lives, its type and default, and its place among the
// writes at close (which differ from the order of the reads).
struct KeySpec {
    KeyName name;
    ValueType type;
    DefaultSource source;
    ListedDefault listed_default;
    std::uint8_t write_position;
};

// The constant default as a value of the key's type.
SettingValue ConstantDefault(const KeySpec& key);

// Problems in a key list: a key listed twice, write positions that are not 0..n-1 once each.
std::vector<std::string> KeyListProblems(std::span<const KeySpec> keys);

// A key list, in the order start-up reads it, bound to the object that holds the values while the
// program runs: for each key how a value read is applied and where the value written comes from.
template <typename Target>
class SettingsTable {
  public:
    using ReadInto = std::function<void(Target&, const SettingValue&)>;
    // nullopt: the key is not written this time.
    using WrittenFrom = std::function<std::optional<SettingValue>(const Target&)>;

    explicit SettingsTable(std::span<const KeySpec> keys) : keys_(keys), bindings_(keys.size()) {}

    // read_into(target, value); written_from(target) gives the value, or an optional of it.
    template <typename ReadFn, typename WriteFn>
    void Int(std::size_t key, ReadFn read_into, WriteFn written_from) {
        Bind<std::int32_t>(key, ValueType::kInt, std::move(read_into), std::move(written_from));
    }
    template <typename ReadFn, typename WriteFn>
    void Bool(std::size_t key, ReadFn read_into, WriteFn written_from) {
        Bind<bool>(key, ValueType::kBool, std::move(read_into), std::move(written_from));
    }
    template <typename ReadFn, typename WriteFn>
    void Text(std::size_t key, ReadFn read_into, WriteFn written_from) {
        Bind<std::string>(key, ValueType::kText, std::move(read_into), std::move(written_from));
    }

    std::span<const KeySpec> keys() const { return keys_; }
    // Keys bound with the wrong type, twice or not at all; empty when every key is bound once.
    std::vector<std::string> Problems() const {
        std::vector<std::string> all = problems_;
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (!bindings_[i].read_into) all.push_back(ToString(keys_[i].name) + " is not bound");
        }
        return all;
    }

    // Asked right before the key is read, so a default from the state sees the keys read before.
    SettingValue DefaultFor(std::size_t key, const Target& target) const {
        if (keys_[key].source == DefaultSource::kCurrentState) {
            if (auto state = bindings_[key].written_from(target)) return *std::move(state);
        }
        return ConstantDefault(keys_[key]);
    }
    void Apply(std::size_t key, Target& target, const SettingValue& value) const {
        bindings_[key].read_into(target, value);
    }
    std::optional<SettingValue> ValueOf(std::size_t key, const Target& target) const {
        return bindings_[key].written_from(target);
    }
    // Key indexes in the order of the writes at close.
    std::vector<std::size_t> WriteOrder() const {
        std::vector<std::size_t> order(keys_.size());
        for (std::size_t i = 0; i < keys_.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
            return keys_[a].write_position < keys_[b].write_position;
        });
        return order;
    }

  private:
    struct Binding {
        ReadInto read_into;
        WrittenFrom written_from;
    };

    template <typename Value, typename ReadFn, typename WriteFn>
    void Bind(std::size_t key, ValueType type, ReadFn read_into, WriteFn written_from) {
        if (key >= keys_.size()) {
            problems_.push_back("key " + std::to_string(key) + " is not listed");
            return;
        }
        if (keys_[key].type != type) {
            problems_.push_back(ToString(keys_[key].name) + " is bound as " +
                                std::string(ToString(type)) + ", listed as " +
                                std::string(ToString(keys_[key].type)));
        }
        if (bindings_[key].read_into)
            problems_.push_back(ToString(keys_[key].name) + " is bound twice");
        bindings_[key].read_into = [read_into](Target& target, const SettingValue& value) {
            if (const auto* v = std::get_if<Value>(&value)) read_into(target, *v);
        };
        bindings_[key].written_from =
            [written_from](const Target& target) -> std::optional<SettingValue> {
            using Result = std::invoke_result_t<WriteFn, const Target&>;
            if constexpr (std::is_same_v<Result, std::optional<Value>>) {
                const std::optional<Value> value = written_from(target);
                if (!value) return std::nullopt;
                return SettingValue(*value);
            } else {
                return SettingValue(Value(written_from(target)));
            }
        };
    }

    std::span<const KeySpec> keys_;
    std::vector<Binding> bindings_;
    std::vector<std::string> problems_;
};

// Each value is applied right after it is read, so later defaults and keys see it. A missing or
// unreadable file (ProfileFile::Load) reads as all defaults.
template <typename Target>
void ReadSettings(const SettingsTable<Target>& table, const ProfileFile& file, Target& target) {
    for (std::size_t i = 0; i < table.keys().size(); ++i) {
        const KeySpec& key = table.keys()[i];
        table.Apply(i, target, ReadValue(file, key.name, key.type, table.DefaultFor(i, target)));
    }
}

template <typename Target>
void WriteSettings(const SettingsTable<Target>& table, const Target& target, ProfileFile& file) {
    for (const std::size_t i : table.WriteOrder()) {
        const KeySpec& key = table.keys()[i];
        if (const auto value = table.ValueOf(i, target))
            WriteValue(file, key.name, key.type, *value);
    }
}

// One pass at close over the file as it is on disk now, saved in one crash-safe step.
template <typename Target>
FileStatus WriteSettingsFile(const std::string& path, const SettingsTable<Target>& table,
                             const Target& target) {
    ProfileFile file = ProfileFile::Load(path);
    WriteSettings(table, target, file);
    return file.Save();
}

}  // namespace settings
