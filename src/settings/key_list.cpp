#include "settings/key_list.h"

namespace settings {
namespace {

// Whether a table's default matches the listed design default; a listed monostate matches any.
bool DefaultMatches(const DesignDefault& listed, const SettingValue& actual) {
    if (std::holds_alternative<std::monostate>(listed)) return true;
    if (const auto* i = std::get_if<std::int32_t>(&listed)) {
        const auto* a = std::get_if<std::int32_t>(&actual);
        return a != nullptr && *a == *i;
    }
    if (const auto* b = std::get_if<bool>(&listed)) {
        const auto* a = std::get_if<bool>(&actual);
        return a != nullptr && *a == *b;
    }
    const auto* a = std::get_if<std::string>(&actual);
    return a != nullptr && *a == std::get<std::string_view>(listed);
}

std::string Describe(const SettingValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    return "\"" + std::get<std::string>(value) + "\"";
}

}  // namespace

std::vector<std::string> KeyListDifferences(const std::vector<KeyName>& names,
                                            const std::vector<ValueType>& types,
                                            const std::vector<KeyName>& write_order,
                                            const std::vector<SettingValue>& design_defaults) {
    std::vector<std::string> differences;
    if (names.size() != kSettingsKeys.size()) {
        differences.push_back("the table has " + std::to_string(names.size()) + " keys, not " +
                              std::to_string(kSettingsKeys.size()));
    }
    for (std::size_t i = 0; i < names.size() && i < kSettingsKeys.size(); ++i) {
        const ListedKey& listed = kSettingsKeys[i];
        const std::string where = "key " + std::to_string(i + 1) + " ";
        if (names[i] != listed.name) {
            differences.push_back(where + "is " + ToString(names[i]) + ", not " +
                                  ToString(listed.name));
            continue;
        }
        if (i < types.size() && types[i] != listed.type) {
            differences.push_back(where + ToString(names[i]) + " is " +
                                  std::string(ToString(types[i])) + ", not " +
                                  std::string(ToString(listed.type)));
        }
        if (i < design_defaults.size() &&
            !DefaultMatches(listed.design_default, design_defaults[i])) {
            differences.push_back(where + ToString(names[i]) + " defaults to " +
                                  Describe(design_defaults[i]));
        }
    }
    if (write_order.size() != kSettingsWriteOrder.size()) {
        differences.push_back("the table writes " + std::to_string(write_order.size()) +
                              " keys, not " + std::to_string(kSettingsWriteOrder.size()));
    }
    for (std::size_t i = 0; i < write_order.size() && i < kSettingsWriteOrder.size(); ++i) {
        if (write_order[i] != kSettingsWriteOrder[i]) {
            differences.push_back("write " + std::to_string(i + 1) + " is " +
                                  ToString(write_order[i]) + ", not " +
                                  ToString(kSettingsWriteOrder[i]));
        }
    }
    return differences;
}

}  // namespace settings
