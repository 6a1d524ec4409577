#include "settings/profile_file.h"

#include <cerrno>

#include "settings/profile_rules.h"

namespace settings {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string_view OneLine(std::string_view value) {
    return value.substr(0, value.find_first_of("\r\n"));
}

}  // namespace

ProfileFile ProfileFile::Load(const std::string& path) {
    FileContent content = ReadWholeFile(path);
    ProfileFile file = FromBytes(content.bytes);
    file.path_ = path;
    file.load_status_ = std::move(content.status);
    return file;
}

ProfileFile ProfileFile::FromBytes(std::string_view bytes) {
    ProfileFile file;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t stop = bytes.find_first_of("\r\n", start);
        Line line;
        if (stop == std::string_view::npos) {
            line.raw = bytes.substr(start);
            start = bytes.size();
        } else {
            const std::size_t ending_size =
                (bytes[stop] == '\r' && stop + 1 < bytes.size() && bytes[stop + 1] == '\n') ? 2 : 1;
            line.raw = bytes.substr(start, stop - start);
            line.ending = bytes.substr(stop, ending_size);
            start = stop + ending_size;
        }
        file.Parse(line);
        file.lines_.push_back(std::move(line));
    }
    return file;
}

// Structure characters ('[', ';', '=', blanks) are found in the raw bytes, where code page 932
// never uses them as the second byte of a character; only the closing ']' (0x5D, which can be one)
// is looked for in the decoded text.
void ProfileFile::Parse(Line& line) const {
    line.kind = LineKind::kOther;
    line.name.clear();
    line.value.clear();
    line.key_end = 0;
    const std::string_view raw = line.raw;
    const std::string_view trimmed = TrimBlanks(raw);
    if (trimmed.empty() || trimmed.front() == ';') return;
    if (trimmed.front() == '[') {
        const std::string text = codec_.ToUtf8(trimmed.substr(1));
        line.kind = LineKind::kSection;
        line.name = TrimBlanks(std::string_view(text).substr(0, text.find(']')));
        return;
    }
    const std::size_t equals = raw.find('=');
    if (equals == std::string_view::npos) return;
    const std::string_view raw_key = TrimBlanks(raw.substr(0, equals));
    if (raw_key.empty()) return;
    line.kind = LineKind::kEntry;
    line.name = codec_.ToUtf8(raw_key);
    line.key_end = static_cast<std::size_t>(raw_key.data() + raw_key.size() - raw.data());
    line.value = Unquote(TrimBlanks(codec_.ToUtf8(raw.substr(equals + 1))));
}

ProfileFile::Line ProfileFile::MakeLine(std::string raw) const {
    Line line;
    line.raw = std::move(raw);
    line.ending = kLineEnd;
    Parse(line);
    return line;
}

std::optional<std::size_t> ProfileFile::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == LineKind::kSection && NamesMatch(lines_[i].name, section)) return i;
    }
    return std::nullopt;
}

std::size_t ProfileFile::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != LineKind::kSection) ++i;
    return i;
}

std::optional<std::size_t> ProfileFile::FindEntry(std::string_view section,
                                                  std::string_view key) const {
    const auto header = FindSection(section);
    if (!header) return std::nullopt;
    const std::size_t end = SectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        if (lines_[i].kind == LineKind::kEntry && NamesMatch(lines_[i].name, key)) return i;
    }
    return std::nullopt;
}

void ProfileFile::InsertLine(std::size_t position, std::string raw) {
    // The line before the new one may be a last line without an end.
    if (position > 0 && lines_[position - 1].ending.empty()) lines_[position - 1].ending = kLineEnd;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(position), MakeLine(std::move(raw)));
}

std::optional<std::string> ProfileFile::ReadValue(std::string_view section,
                                                  std::string_view key) const {
    const auto entry = FindEntry(section, key);
    if (!entry) return std::nullopt;
    return lines_[*entry].value;
}

std::int32_t ProfileFile::ReadInteger(std::string_view section, std::string_view key,
                                      std::int32_t default_value) const {
    const auto value = ReadValue(section, key);
    if (!value) return default_value;
    return ParseProfileInteger(*value).value_or(default_value);
}

bool ProfileFile::ReadBool(std::string_view section, std::string_view key,
                           bool default_value) const {
    return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view default_value) const {
    return ReadValue(section, key).value_or(std::string(default_value));
}

void ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    const std::string encoded_value = codec_.FromUtf8(OneLine(value));
    if (const auto entry = FindEntry(section, key)) {
        // Keeps the key as the file spells it, with its indentation.
        Line& line = lines_[*entry];
        line = MakeLine(line.raw.substr(0, line.key_end) + "=" + encoded_value);
        return;
    }
    const std::string entry_line = codec_.FromUtf8(OneLine(key)) + "=" + encoded_value;
    if (const auto header = FindSection(section)) {
        std::size_t after = *header;
        const std::size_t end = SectionEnd(*header);
        for (std::size_t i = *header + 1; i < end; ++i) {
            if (lines_[i].kind == LineKind::kEntry) after = i;
        }
        InsertLine(after + 1, entry_line);
        return;
    }
    InsertLine(lines_.size(), "[" + codec_.FromUtf8(OneLine(section)) + "]");
    InsertLine(lines_.size(), entry_line);
}

void ProfileFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, FormatProfileInteger(value));
}

void ProfileFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, FormatProfileBool(value));
}

std::string ProfileFile::ToBytes() const {
    std::string bytes;
    for (const Line& line : lines_) {
        bytes += line.raw;
        bytes += line.ending;
    }
    return bytes;
}

FileStatus ProfileFile::Save() const {
    // Replacing a file that exists but could not be read would lose what it holds.
    if (!load_status_.ok()) return load_status_;
    if (path_.empty()) return FileStatus{path_, ENOENT};
    return ReplaceFileAtomically(path_, ToBytes());
}

}  // namespace settings
