#include "settings/key_table.h"

namespace settings {
namespace {

std::int32_t AsInteger(const SettingValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
    if (const auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
    return 0;
}

std::string AsText(const SettingValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    return std::to_string(AsInteger(value));
}

}  // namespace

std::string ToString(const KeyName& name) {
    return "[" + std::string(name.section) + "] " + std::string(name.key);
}

std::string_view ToString(ValueType type) {
    switch (type) {
        case ValueType::kInt:
            return "int";
        case ValueType::kBool:
            return "bool";
        case ValueType::kText:
            return "text";
    }
    return "?";
}

SettingValue ReadValue(const ProfileFile& file, const KeyName& name, ValueType type,
                       const SettingValue& default_value) {
    switch (type) {
        case ValueType::kInt:
            return file.ReadInteger(name.section, name.key, AsInteger(default_value));
        case ValueType::kBool:
            return file.ReadBool(name.section, name.key, AsInteger(default_value) != 0);
        case ValueType::kText:
            return file.ReadString(name.section, name.key, AsText(default_value));
    }
    return default_value;
}

void WriteValue(ProfileFile& file, const KeyName& name, ValueType type, const SettingValue& value) {
    switch (type) {
        case ValueType::kInt:
            file.WriteInteger(name.section, name.key, AsInteger(value));
            return;
        case ValueType::kBool:
            file.WriteBool(name.section, name.key, AsInteger(value) != 0);
            return;
        case ValueType::kText:
            file.WriteString(name.section, name.key, AsText(value));
            return;
    }
}

SettingValue ConstantDefault(const KeySpec& key) {
    const ListedDefault& listed = key.listed_default;
    switch (key.type) {
        case ValueType::kInt:
            if (const auto* i = std::get_if<std::int32_t>(&listed)) return *i;
            return std::int32_t{0};
        case ValueType::kBool:
            if (const auto* b = std::get_if<bool>(&listed)) return *b;
            return false;
        case ValueType::kText:
            if (const auto* t = std::get_if<std::string_view>(&listed)) return std::string(*t);
            return std::string();
    }
    return std::int32_t{0};
}

std::vector<std::string> KeyListProblems(std::span<const KeySpec> keys) {
    std::vector<std::string> problems;
    std::vector<int> writes(keys.size(), 0);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (keys[j].name == keys[i].name) {
                problems.push_back(ToString(keys[i].name) + " is listed twice");
            }
        }
        if (keys[i].write_position < keys.size()) {
            ++writes[keys[i].write_position];
        } else {
            problems.push_back(ToString(keys[i].name) + " is written at " +
                               std::to_string(keys[i].write_position) + ", past the last write");
        }
    }
    for (std::size_t w = 0; w < writes.size(); ++w) {
        if (writes[w] != 1) {
            problems.push_back("write " + std::to_string(w) + " is taken by " +
                               std::to_string(writes[w]) + " keys");
        }
    }
    return problems;
}

}  // namespace settings
