// A typed table of settings keys: where each value lives in the file, its type and default, and
// how it is read into and written from the object that holds the settings while the program runs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

template <typename Target>
struct SettingKey {
    KeyName name;
    ValueType type;
    // Asked right before the key is read, so it may follow the target's current state.
    std::function<SettingValue(const Target&)> default_value;
    std::function<void(Target&, const SettingValue&)> read_into;
    // nullopt: the key is not written this time.
    std::function<std::optional<SettingValue>(const Target&)> written_from;
};

// Keys in the order start-up reads them, and the order of the writes at close, which differs.
template <typename Target>
struct SettingsTable {
    std::vector<SettingKey<Target>> keys;
    std::vector<KeyName> write_order;

    const SettingKey<Target>* Find(const KeyName& name) const {
        for (const auto& key : keys) {
            if (key.name == name) return &key;
        }
        return nullptr;
    }
};

// Problems in a table's own shape: a key listed twice, a write of no key, a key never written.
std::vector<std::string> TableShapeProblems(const std::vector<KeyName>& keys,
                                            const std::vector<KeyName>& write_order);

template <typename Target>
std::vector<KeyName> KeyNames(const SettingsTable<Target>& table) {
    std::vector<KeyName> names;
    for (const auto& key : table.keys) names.push_back(key.name);
    return names;
}

// Each value is applied right after it is read, so later defaults and keys see it.
template <typename Target>
void ReadSettings(const SettingsTable<Target>& table, const ProfileFile& file, Target& target) {
    for (const auto& key : table.keys) {
        key.read_into(target, ReadValue(file, key.name, key.type, key.default_value(target)));
    }
}

template <typename Target>
void WriteSettings(const SettingsTable<Target>& table, const Target& target, ProfileFile& file) {
    for (const KeyName& name : table.write_order) {
        const SettingKey<Target>* key = table.Find(name);
        if (key == nullptr) continue;
        if (const auto value = key->written_from(target)) WriteValue(file, name, key->type, *value);
    }
}

// One pass at start-up: a missing or unreadable file reads as all defaults. Gives why a file that
// exists could not be read (ok otherwise): the close will then not replace it.
template <typename Target>
FileStatus ReadSettingsFile(const std::string& path, const SettingsTable<Target>& table,
                            Target& target) {
    const ProfileFile file = ProfileFile::Load(path);
    ReadSettings(table, file, target);
    return file.load_status();
}

// One pass at close over the file as it is on disk now, saved in one crash-safe step.
template <typename Target>
FileStatus WriteSettingsFile(const std::string& path, const SettingsTable<Target>& table,
                             const Target& target) {
    ProfileFile file = ProfileFile::Load(path);
    WriteSettings(table, target, file);
    return file.Save();
}

namespace key_table_detail {

template <typename Value, typename Target, typename Fn>
std::function<SettingValue(const Target&)> DefaultFrom(Fn fn) {
    if constexpr (std::is_invocable_v<Fn, const Target&>) {
        return [fn](const Target& target) { return SettingValue(Value(fn(target))); };
    } else {
        const Value constant(fn);
        return [constant](const Target&) { return SettingValue(constant); };
    }
}

template <typename Value, typename Target, typename Fn>
std::function<void(Target&, const SettingValue&)> ReadInto(Fn fn) {
    return [fn](Target& target, const SettingValue& value) { fn(target, std::get<Value>(value)); };
}

template <typename Value, typename Target, typename Fn>
std::function<std::optional<SettingValue>(const Target&)> WrittenFrom(Fn fn) {
    return [fn](const Target& target) -> std::optional<SettingValue> {
        using Result = std::invoke_result_t<Fn, const Target&>;
        if constexpr (std::is_same_v<Result, std::optional<Value>>) {
            const std::optional<Value> value = fn(target);
            if (!value) return std::nullopt;
            return SettingValue(*value);
        } else {
            return SettingValue(Value(fn(target)));
        }
    };
}

template <typename Value, typename Target, typename DefaultFn, typename ReadFn, typename WriteFn>
SettingKey<Target> MakeKey(std::string_view section, std::string_view key, ValueType type,
                           DefaultFn default_value, ReadFn read_into, WriteFn written_from) {
    return SettingKey<Target>{KeyName{section, key}, type,
                              DefaultFrom<Value, Target>(std::move(default_value)),
                              ReadInto<Value, Target>(std::move(read_into)),
                              WrittenFrom<Value, Target>(std::move(written_from))};
}

}  // namespace key_table_detail

// The default is a constant or a function of the target; read_into(target, value);
// written_from(target) gives the value, or an optional of it to leave the key out.
template <typename Target, typename DefaultFn, typename ReadFn, typename WriteFn>
SettingKey<Target> IntKey(std::string_view section, std::string_view key, DefaultFn default_value,
                          ReadFn read_into, WriteFn written_from) {
    return key_table_detail::MakeKey<std::int32_t, Target>(
        section, key, ValueType::kInt, std::move(default_value), std::move(read_into),
        std::move(written_from));
}

template <typename Target, typename DefaultFn, typename ReadFn, typename WriteFn>
SettingKey<Target> BoolKey(std::string_view section, std::string_view key, DefaultFn default_value,
                           ReadFn read_into, WriteFn written_from) {
    return key_table_detail::MakeKey<bool, Target>(section, key, ValueType::kBool,
                                                   std::move(default_value), std::move(read_into),
                                                   std::move(written_from));
}

template <typename Target, typename DefaultFn, typename ReadFn, typename WriteFn>
SettingKey<Target> TextKey(std::string_view section, std::string_view key, DefaultFn default_value,
                           ReadFn read_into, WriteFn written_from) {
    return key_table_detail::MakeKey<std::string, Target>(
        section, key, ValueType::kText, std::move(default_value), std::move(read_into),
        std::move(written_from));
}

}  // namespace settings
