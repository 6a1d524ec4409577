#include "settings/key_table.h"

#include <algorithm>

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

std::vector<std::string> TableShapeProblems(const std::vector<KeyName>& keys,
                                            const std::vector<KeyName>& write_order) {
    std::vector<std::string> problems;
    const auto count = [](const std::vector<KeyName>& list, const KeyName& name) {
        return std::count(list.begin(), list.end(), name);
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (std::find(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(i), keys[i]) !=
            keys.begin() + static_cast<std::ptrdiff_t>(i)) {
            problems.push_back(ToString(keys[i]) + " is read twice");
        }
        if (count(write_order, keys[i]) == 0)
            problems.push_back(ToString(keys[i]) + " is never written");
    }
    for (std::size_t i = 0; i < write_order.size(); ++i) {
        const KeyName& name = write_order[i];
        if (count(keys, name) == 0) problems.push_back(ToString(name) + " is written but no key");
        if (std::find(write_order.begin(), write_order.begin() + static_cast<std::ptrdiff_t>(i),
                      name) != write_order.begin() + static_cast<std::ptrdiff_t>(i)) {
            problems.push_back(ToString(name) + " is written twice");
        }
    }
    return problems;
}

}  // namespace settings
