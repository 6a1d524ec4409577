/*
 * Turns a finished program table into one JSON line or into aligned terminal text. The JSON side
 * builds its output by hand, so names and users go through the string escaper and rates through
 * the number writer. The text side pads by the columns a terminal shows, not by bytes, because
 * headings and names may be Japanese.
 */
#include "monitor/programs_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "programs/program_texts.h"
#include "sampling/format.h"

namespace monitor {

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonNumber(double value) {
    // JSON has no infinity or NaN, so either is written as zero.
    if (!std::isfinite(value)) return "0.0";
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    std::string text(digits, result.ptr);
    // The shortest form of 2.0 is "2", which becomes "2.0"; "1e+06" already has its exponent and
    // must not gain a suffix.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string ProgramsJson(const programs::ProgramTable& table) {
    std::string out = "{\"seconds\":" + JsonNumber(table.seconds) + ",\"programs\":[";
    for (std::size_t i = 0; i < table.programs.size(); ++i) {
        const programs::ProgramRow& row = table.programs[i];
        if (i > 0) out += ",";
        out += "{\"name\":" + JsonString(row.owner.name) + ",\"user\":" + JsonString(row.owner.user) +
               ",\"pids\":[";
        for (std::size_t k = 0; k < row.pids.size(); ++k)
            out += (k > 0 ? "," : "") + std::to_string(row.pids[k]);
        out += "],\"received_bps\":" + JsonNumber(row.received_bps) +
               ",\"sent_bps\":" + JsonNumber(row.sent_bps) +
               ",\"connections\":" + std::to_string(row.connections) + "}";
    }
    out += "],\"rest\":{\"received_bps\":" + JsonNumber(table.rest.received_bps) +
           ",\"sent_bps\":" + JsonNumber(table.rest.sent_bps) + "}}\n";
    return out;
}

namespace {

std::string Rate(double bps) { return sampling::FormatAmount(bps) + "bps"; }

// Columns a terminal gives the text: East Asian characters take two (near enough for names).
std::size_t DisplayWidth(const std::string& text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        // Only lead bytes get here, so each character counts once: é (lead 0xC3) takes one column,
        // 受 (lead 0xE5) two.
        width += byte >= 0xE1 ? 2 : 1;        // from U+1000 on: the wide scripts
    }
    return width;
}

// "受信" is six bytes but four columns, so a width of 12 adds eight spaces. Text already at the
// width or beyond is kept whole, which shifts the columns after it.
std::string Padded(std::string text, std::size_t width) {
    const std::size_t have = DisplayWidth(text);
    if (have < width) text.append(width - have, ' ');
    return text;
}

std::string Right(const std::string& text, std::size_t width) {
    const std::size_t have = DisplayWidth(text);
    return have < width ? std::string(width - have, ' ') + text : text;
}

}  // namespace

std::string ProgramsText(const programs::ProgramTable& table) {
    // The heading "ユーザー" takes eight columns, plus a gap of two; a longer user name widens the
    // column for every row.
    std::size_t user_width = 10;
    for (const auto& row : table.programs)
        user_width = std::max(user_width, DisplayWidth(row.owner.user) + 2);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", table.seconds);
    std::string out = std::string(seconds) + " 秒間の平均\n";
    out += Padded("受信", 12) + Padded("送信", 12) + Right("接続", 6) + "  " +
           Padded("ユーザー", user_width) + "プログラム\n";
    for (const auto& row : table.programs) {
        std::string pids;
        // The empty string marks the first id: 12 and 34 give " (12, 34)", and a row without ids
        // gets no brackets.
        for (const auto pid : row.pids) pids += (pids.empty() ? " (" : ", ") + std::to_string(pid);
        if (!pids.empty()) pids += ")";
        out += Padded(Rate(row.received_bps), 12) + Padded(Rate(row.sent_bps), 12) +
               Right(std::to_string(row.connections), 6) + "  " + Padded(row.owner.user, user_width) +
               row.owner.name + pids + "\n";
    }
    // Connections and user stay blank but padded, so the name lines up under the program column.
    out += Padded(Rate(table.rest.received_bps), 12) + Padded(Rate(table.rest.sent_bps), 12) +
           Right("", 6) + "  " + Padded("", user_width) + programs::kRestRowName + "\n";
    out += std::string(programs::kRestNote) + "\n";
    return out;
}

}  // namespace monitor
