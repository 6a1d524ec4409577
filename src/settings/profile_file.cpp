#include "settings/profile_file.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "settings/profile_rules.h"

namespace settings {
namespace {

// What an editor may put before a file's first line when it saves UTF-8.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr std::string_view kLineEnd = "\r\n";

// Lines are places in one text; the largest file read leaves room for every line written.
static_assert(kLargestProfileBytes < std::numeric_limits<std::uint32_t>::max() / 2);

std::string_view OneLine(std::string_view value) {
    return value.substr(0, value.find_first_of("\r\n"));
}

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::uint32_t Place(std::size_t offset) { return static_cast<std::uint32_t>(offset); }

}  // namespace

ProfileFile ProfileFile::Load(const std::string& path) {
    FileContent content = ReadWholeFile(path, kLargestProfileBytes);
    ProfileFile file = FromBytes(std::move(content.bytes));
    file.path_ = path;
    file.load_status_ = std::move(content.status);
    return file;
}

ProfileFile ProfileFile::FromBytes(std::string bytes) {
    ProfileFile file;
    if (bytes.size() > kLargestProfileBytes) {
        file.load_status_.refusal = FileRefusal::kTooLarge;
        file.load_status_.size_limit = kLargestProfileBytes;
        return file;
    }
    file.text_ = std::move(bytes);
    const std::string_view text = file.text_;
    // One allocation for the lines, with room for the keys a close adds: growing by doubling
    // would hold two copies at a time.
    constexpr std::size_t kRoomForNewKeys = 64;
    file.lines_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1 +
                        kRoomForNewKeys);
    file.byte_order_mark_ = text.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    std::size_t start = file.byte_order_mark_ ? kByteOrderMark.size() : 0;
    while (start < text.size()) {
        const std::size_t stop = text.find_first_of("\r\n", start);
        Line line;
        line.start = Place(start);
        if (stop == std::string_view::npos) {
            line.size = Place(text.size() - start);
            start = text.size();
        } else {
            line.size = Place(stop - start);
            if (text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n') {
                line.ending = LineEnd::kCrLf;
                start = stop + 2;
            } else {
                line.ending = text[stop] == '\r' ? LineEnd::kCr : LineEnd::kLf;
                start = stop + 1;
            }
        }
        file.Parse(line);
        if (line.kind == LineKind::kSection) file.sections_.push_back(Place(file.lines_.size()));
        file.lines_.push_back(line);
    }
    return file;
}

std::string_view ProfileFile::Raw(const Line& line) const {
    return std::string_view(text_).substr(line.start, line.size);
}

std::string_view ProfileFile::Name(const Line& line) const {
    if (line.name_decoded) {
        return std::string_view(decoded_names_).substr(line.name_start, line.name_size);
    }
    return Raw(line).substr(line.name_start, line.name_size);
}

// Bytes below 0x80 are ASCII in code page 932, and a byte above never decodes to ASCII alone
// (it gives a character beyond ASCII or U+FFFD): so ASCII names, the program's own, are compared
// without decoding anything, and first by their length.
bool ProfileFile::NameMatches(const Line& line, std::string_view name, bool name_is_ascii) const {
    const std::string_view stored = Name(line);
    if (line.name_decoded) return NamesMatch(stored, name);
    if (name_is_ascii)
        return stored.size() == name.size() && IsAscii(stored) && NamesMatch(stored, name);
    if (IsAscii(stored)) return false;
    return NamesMatch(codec_.ToUtf8(stored), name);
}

// Structure characters ('[', ';', '=', blanks) are found in the raw bytes, where code page 932
// never uses them as the second byte of a character; only the closing ']' (0x5D, which can be one)
// is looked for in the decoded text, when the line is not ASCII.
void ProfileFile::Parse(Line& line) {
    line.kind = LineKind::kOther;
    line.name_start = 0;
    line.name_size = 0;
    line.name_decoded = false;
    const std::string_view raw = Raw(line);
    const std::string_view trimmed = TrimBlanks(raw);
    if (trimmed.empty() || trimmed.front() == ';') return;
    if (trimmed.front() == '[') {
        line.kind = LineKind::kSection;
        const std::string_view inside = trimmed.substr(1);
        if (IsAscii(inside)) {
            const std::string_view name = TrimBlanks(inside.substr(0, inside.find(']')));
            line.name_start = Place(static_cast<std::size_t>(name.data() - raw.data()));
            line.name_size = Place(name.size());
            return;
        }
        const std::string text = codec_.ToUtf8(inside);
        const std::string_view name = TrimBlanks(std::string_view(text).substr(0, text.find(']')));
        line.name_decoded = true;
        line.name_start = Place(decoded_names_.size());
        line.name_size = Place(name.size());
        decoded_names_ += name;
        return;
    }
    const std::size_t equals = raw.find('=');
    if (equals == std::string_view::npos) return;
    const std::string_view key = TrimBlanks(raw.substr(0, equals));
    if (key.empty()) return;
    line.kind = LineKind::kEntry;
    line.name_start = Place(static_cast<std::size_t>(key.data() - raw.data()));
    line.name_size = Place(key.size());
}

ProfileFile::Line ProfileFile::MakeLine(std::string_view raw) {
    Line line;
    line.start = Place(text_.size());
    line.size = Place(raw.size());
    line.ending = LineEnd::kCrLf;
    text_ += raw;
    Parse(line);
    return line;
}

std::optional<std::size_t> ProfileFile::FindSection(std::string_view section) const {
    const bool ascii = IsAscii(section);
    for (const std::uint32_t header : sections_) {
        if (NameMatches(lines_[header], section, ascii)) return header;
    }
    return std::nullopt;
}

std::size_t ProfileFile::SectionEnd(std::size_t header) const {
    const auto next = std::upper_bound(sections_.begin(), sections_.end(), header);
    return next == sections_.end() ? lines_.size() : *next;
}

std::optional<std::size_t> ProfileFile::FindEntry(std::string_view section,
                                                  std::string_view key) const {
    const auto header = FindSection(section);
    if (!header) return std::nullopt;
    const bool ascii = IsAscii(key);
    const std::size_t end = SectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        if (lines_[i].kind == LineKind::kEntry && NameMatches(lines_[i], key, ascii)) return i;
    }
    return std::nullopt;
}

void ProfileFile::InsertLine(std::size_t position, std::string_view raw) {
    // The line before the new one may be a last line without an end.
    if (position > 0 && lines_[position - 1].ending == LineEnd::kNone) {
        lines_[position - 1].ending = LineEnd::kCrLf;
    }
    const Line line = MakeLine(raw);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(position), line);
    auto later = std::lower_bound(sections_.begin(), sections_.end(), position);
    for (auto it = later; it != sections_.end(); ++it) ++*it;
    if (line.kind == LineKind::kSection) sections_.insert(later, Place(position));
}

std::optional<std::string> ProfileFile::ReadValue(std::string_view section,
                                                  std::string_view key) const {
    const auto entry = FindEntry(section, key);
    if (!entry) return std::nullopt;
    return ValueOf(lines_[*entry]);
}

std::string ProfileFile::ValueOf(const Line& entry) const {
    const std::string_view raw = Raw(entry);
    const std::string value = codec_.ToUtf8(raw.substr(raw.find('=') + 1));
    return std::string(Unquote(TrimBlanks(value)));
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
    const auto entry = FindEntry(section, key);
    // A value written back as it reads keeps its line: bytes that code page 932 cannot read
    // (text saved in another code) would otherwise come back as "?", and quotes would go.
    if (entry && ValueOf(lines_[*entry]) == OneLine(value)) return;
    const std::string encoded_value = codec_.FromUtf8(OneLine(value));
    if (entry) {
        // Keeps the key as the file spells it, with its indentation.
        const Line& old = lines_[*entry];
        const std::string raw =
            std::string(Raw(old).substr(0, old.name_start + old.name_size)) + "=" + encoded_value;
        lines_[*entry] = MakeLine(raw);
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
    static constexpr std::string_view kEndings[] = {"", "\r\n", "\n", "\r"};
    std::size_t total = 0;
    for (const Line& line : lines_) total += line.size + 2;
    std::string bytes;
    bytes.reserve(total + kByteOrderMark.size());
    if (byte_order_mark_) bytes += kByteOrderMark;
    for (const Line& line : lines_) {
        bytes += Raw(line);
        bytes += kEndings[static_cast<std::size_t>(line.ending)];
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
