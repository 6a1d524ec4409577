/*
 * Turns the stored usage history into a report, as aligned text or JSON, and writes it to a
 * stream. The command reads the days the report needs, formats the whole report as one string and
 * only then prints it, so a failed read leaves nothing on out. In the text form each adapter and
 * the closing sum go through the same block builder, fed by a summary.
 */
#include "monitor/usage_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "sampling/format.h"
#include "usage/clock.h"
#include "usage/json_report.h"
#include "usage/store.h"

namespace monitor {

namespace {

std::string Bytes(std::uint64_t bytes) {
    return sampling::FormatAmount(static_cast<double>(bytes)) + "Byte";
}

// The label padded to a column width on a terminal, where the program's Japanese characters take
// two columns.
std::string Padded(std::string label, int columns) {
    // Counts UTF-8 lead bytes and skips continuation bytes (0x80 to 0xBF). "今日" is 6 bytes but 2
    // leads, so it takes 4 columns and leaves 20 of 24.
    for (unsigned char c : label)
        if (c < 0x80 || c >= 0xC0) columns -= c < 0x80 ? 1 : 2;
    // A label wider than the column would give a negative count, which the cast would turn into a
    // huge size.
    return label + std::string(static_cast<std::size_t>(std::max(columns, 0)), ' ');
}

std::string Line(const std::string& label, const usage::Amount& a) {
    char line[256];
    // The label is padded beforehand because printf widths count bytes, not terminal columns.
    std::snprintf(line, sizeof line, "  %s  受信 %12s  送信 %12s\n", Padded(label, 24).c_str(),
                  Bytes(a.received).c_str(), Bytes(a.sent).c_str());
    return line;
}

std::string SubjectText(const std::string& title, const usage::Summary& s, usage::Date today) {
    std::string text = title + "\n";
    text += Line("今日 (" + usage::DateText(today) + ")", s.today);
    text += Line("今期 (" + usage::DateText(s.period_start) + " から)", s.this_period);
    text += "  直近" + std::to_string(usage::kShownDays) + "日:\n";
    for (const usage::DatedAmount& d : s.days) text += Line("  " + usage::DateText(d.date), d.amount);
    return text;
}

}  // namespace

std::string UsageReportText(const usage::History& history, usage::Date today) {
    std::string text;
    for (const usage::StoredAdapter& a : history.adapters) {
        const std::string title = a.name == a.key ? a.name : a.name + " (" + a.key + ")";
        text += SubjectText(title, usage::Summarize(history, a.key, today, 0), today) + "\n";
    }
    text += SubjectText("全アダプタ合計", usage::Summarize(history, usage::kSumSubject, today, 0), today);
    return text;
}

int RunUsageCommand(const std::string& path, bool json, std::FILE* out, std::FILE* err) {
    if (path.empty()) {
        std::fputs("vesmo: HOME も XDG_DATA_HOME もないため使用量の履歴の場所がわかりません\n", err);
        return 1;
    }
    // Taken once, so the days read and the days reported agree even when midnight passes in
    // between.
    const usage::Date today = usage::Now().date;
    usage::History history;
    struct stat st {};
    // Nothing recorded yet is an empty history, not a fault.
    if (::stat(path.c_str(), &st) == 0 || errno != ENOENT) {
        usage::StoreError error;
        std::optional<usage::Store> store = usage::Store::Open(path, usage::Store::Mode::kRead, &error);
        std::optional<usage::History> read;
        if (store) read = store->ReadHistory(usage::FirstDayNeeded(today), &error);
        if (!read) {
            std::fprintf(err, "vesmo: 使用量の履歴を読めません: %s: %s\n", path.c_str(), error.detail.c_str());
            return 1;
        }
        history = std::move(*read);
    }
    const std::string report = json ? usage::UsageJson(history, today) + "\n" : UsageReportText(history, today);
    std::fputs(report.c_str(), out);
    // fputs may only fill the buffer; a full disk can show first at the flush, and then the exit
    // status is 1.
    return std::fflush(out) == 0 ? 0 : 1;
}

}  // namespace monitor
