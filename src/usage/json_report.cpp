/*
 * Writes a history as JSON text by appending to one string. UsageJson runs Summarize for each
 * adapter and once more for the sum, and AppendSummary writes the days and periods of each result.
 * Keys and names go through JsonString, which escapes them and replaces bytes that form no UTF-8
 * sequence.
 */
#include "usage/json_report.h"

#include <cstdio>

namespace usage {

namespace {

// Length of the UTF-8 sequence at text[at], or 0 when none starts there.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes; a continuation byte
    // such as 0x80 matches none and gives 0.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    // Checked before the loop below, which would otherwise read past a sequence cut off at the end
    // of the text.
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) >> 6) != 2) return 0;
    return length;
}

void AppendList(std::string& out, const char* date_name, const std::vector<DatedAmount>& list) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ',';
        out += "{\"";
        out += date_name;
        out += "\":\"" + DateText(list[i].date) + "\",\"received\":" +
               std::to_string(list[i].amount.received) +
               ",\"sent\":" + std::to_string(list[i].amount.sent) + "}";
    }
    out += ']';
}

void AppendSummary(std::string& out, const Summary& s) {
    out += "\"days\":";
    AppendList(out, "date", s.days);
    out += ",\"periods\":";
    AppendList(out, "start", s.periods);
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8Length(text, i);
        // Only one byte is skipped, so a good character after a broken lead survives: 0xC3
        // followed by 'A' gives U+FFFD and then A.
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    return out + "\"";
}

std::string UsageJson(const History& history, Date today) {
    std::string out = "{\"adapters\":[";
    for (std::size_t i = 0; i < history.adapters.size(); ++i) {
        const StoredAdapter& a = history.adapters[i];
        if (i > 0) out += ',';
        out += "{\"id\":" + JsonString(a.key) + ",\"name\":" + JsonString(a.name) + ",";
        // The day fraction affects only the projection, which is not written here, so 0.0 will do.
        AppendSummary(out, Summarize(history, a.key, today, 0.0));
        out += '}';
    }
    out += "],\"sum\":{";
    AppendSummary(out, Summarize(history, kSumSubject, today, 0.0));
    return out + "}}";
}

}  // namespace usage
