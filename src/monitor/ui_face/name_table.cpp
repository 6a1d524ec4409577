#include "monitor/ui_face/name_table.h"

#include <array>
#include <string>

namespace monitor::ui_face {
namespace {

constexpr std::uint16_t kWindowsPlatform = 3;
constexpr std::uint16_t kUnicodeBmp = 1;
constexpr std::uint16_t kEnglishUs = 0x0409;

void Put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

}  // namespace

std::vector<std::uint8_t> NameTable(std::string_view family) {
    std::string ascii(family.substr(0, 255));
    for (char& c : ascii)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    std::string postscript;
    for (char c : ascii)
        if (c != ' ') postscript += c;
    // Name ids: 1 family, 2 style, 4 full name, 6 PostScript name; in ascending order.
    const std::array<std::pair<std::uint16_t, std::string>, 4> names{
        {{1, ascii}, {2, "Regular"}, {4, ascii}, {6, postscript}}};
    std::vector<std::uint8_t> strings;
    std::vector<std::uint8_t> table;
    Put16(table, 0);  // format
    Put16(table, static_cast<std::uint16_t>(names.size()));
    Put16(table, static_cast<std::uint16_t>(6 + 12 * names.size()));  // where the strings start
    for (const auto& [id, text] : names) {
        Put16(table, kWindowsPlatform);
        Put16(table, kUnicodeBmp);
        Put16(table, kEnglishUs);
        Put16(table, id);
        Put16(table, static_cast<std::uint16_t>(2 * text.size()));
        Put16(table, static_cast<std::uint16_t>(strings.size()));
        for (char c : text) Put16(strings, static_cast<std::uint16_t>(c));  // UTF-16BE
    }
    table.insert(table.end(), strings.begin(), strings.end());
    return table;
}

}  // namespace monitor::ui_face
