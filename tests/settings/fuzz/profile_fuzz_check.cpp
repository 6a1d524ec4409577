#include "fuzz/profile_fuzz_check.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "settings/profile_file.h"

namespace settings::fuzzing {
namespace {

std::vector<std::string_view> LineTexts(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t stop = bytes.find_first_of("\r\n", start);
        if (stop == std::string_view::npos) stop = bytes.size();
        lines.push_back(bytes.substr(start, stop - start));
        const bool crlf = stop + 1 < bytes.size() && bytes[stop] == '\r' && bytes[stop + 1] == '\n';
        start = stop + (crlf ? 2 : 1);
    }
    return lines;
}

// Whether after is before with at most `replaced` lines replaced and `inserted` lines added,
// every other line kept in order. Mismatches are few, so trying both choices at each is cheap.
bool Aligns(const std::vector<std::string_view>& before, std::size_t i,
            const std::vector<std::string_view>& after, std::size_t j, int replaced, int inserted) {
    while (i < before.size() && j < after.size() && before[i] == after[j]) {
        ++i;
        ++j;
    }
    if (i == before.size()) return static_cast<int>(after.size() - j) <= inserted;
    if (j == after.size()) return false;
    return (replaced > 0 && Aligns(before, i + 1, after, j + 1, replaced - 1, inserted)) ||
           (inserted > 0 && Aligns(before, i, after, j + 1, replaced, inserted - 1));
}

// Each write replaces its own line, or adds one line and perhaps its section's name.
bool KeepsLines(std::string_view before, std::string_view after, int writes) {
    return Aligns(LineTexts(before), 0, LineTexts(after), 0, writes, 2 * writes);
}

struct Probe {
    const char* section;
    const char* key;
};
constexpr Probe kProbes[] = {{"vesmo", "adapter"}, {"form", "Top"}, {"font", "Name"},
                             {"VESMO", "COLOR0"},  {"", ""},        {"a", "b"}};

std::string ReadAll(const ProfileFile& file) {
    std::string seen;
    for (const Probe& p : kProbes) {
        seen += std::to_string(file.ReadInteger(p.section, p.key, -7));
        seen += file.ReadBool(p.section, p.key, true) ? "T" : "F";
        seen += file.ReadString(p.section, p.key, "<none>");
        seen += '\n';
    }
    return seen;
}

}  // namespace

std::string CheckProfileInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ProfileFile file = ProfileFile::FromBytes(std::string(bytes));
    if (file.ToBytes() != bytes) return "reading and writing back changed the bytes";
    ReadAll(file);

    // A value taken from the input itself exercises the encoder with arbitrary bytes.
    const std::string_view value = bytes.substr(0, std::min<std::size_t>(bytes.size(), 24));
    file.WriteString("vesmo", "adapter", value);
    file.WriteInteger("form", "Top", static_cast<std::int32_t>(size) - 100);
    if (file.ReadInteger("form", "Top", 0) != static_cast<std::int32_t>(size) - 100) {
        return "an integer written does not read back";
    }
    file.WriteString("font", "Name", "ＭＳ Ｐゴシック");
    if (file.ReadString("font", "Name", "") != "ＭＳ Ｐゴシック")
        return "a text written does not read back";

    const std::string written = file.ToBytes();
    if (!KeepsLines(bytes, written, 3)) return "an update changed a line that is not its own";
    const ProfileFile reread = ProfileFile::FromBytes(written);
    if (reread.ToBytes() != written) return "the written file does not read back as itself";
    if (ReadAll(reread) != ReadAll(file)) return "the written file reads differently from memory";
    return {};
}

}  // namespace settings::fuzzing
