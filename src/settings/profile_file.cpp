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

// A mark is a place in the text below this bit, which tells a section from an entry; the largest
// file read leaves room for every line written.
constexpr std::uint32_t kSectionMark = std::uint32_t{1} << 31;
static_assert(kLargestProfileBytes < kSectionMark / 2);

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

// Where the next line starts, for a line whose bytes stop at `stop` (its line end, if any).
std::size_t PastLineEnd(std::string_view text, std::size_t stop) {
    if (stop >= text.size()) return text.size();
    return stop + (text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n' ? 2 : 1);
}

// Calls line(start, size) for each line of text from `from` on, the line end left out.
template <typename Line>
void ForEachLine(std::string_view text, std::size_t from, Line line) {
    while (from < text.size()) {
        std::size_t stop = text.find_first_of("\r\n", from);
        if (stop == std::string_view::npos) stop = text.size();
        line(from, stop - from);
        if (stop == text.size()) break;
        from = PastLineEnd(text, stop);
    }
}

// A key of the kind the program asks for: ASCII, no blanks around it, no "=" or line break.
bool IsPlainKey(std::string_view key) {
    return !key.empty() && IsAscii(key) && TrimBlanks(key).size() == key.size() &&
           key.find_first_of("=\r\n") == std::string_view::npos;
}

// An ASCII section line's name: trimmed, between "[" and the first "]" (or the line's end).
std::string_view AsciiSectionName(std::string_view inside) {
    return TrimBlanks(inside.substr(0, inside.find(']')));
}

}  // namespace

ProfileFile ProfileFile::Load(const std::string& path) {
    // Room for the keys a close writes: growing a large text by doubling would hold three times
    // its size for a moment.
    constexpr std::size_t kRoomForWrites = 64 * 1024;
    FileContent content = ReadWholeFile(path, kLargestProfileBytes, kRoomForWrites);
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
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        file.first_line_ = kByteOrderMark.size();
    // Counted first, so the marks take one allocation of their own size: growing by doubling
    // would hold up to three times as much for a moment.
    std::size_t marked = 0;
    ForEachLine(text, file.first_line_, [&](std::size_t start, std::size_t size) {
        if (KindOf(text.substr(start, size)) != LineKind::kOther) ++marked;
    });
    constexpr std::size_t kRoomForNewKeys = 64;
    file.marks_.reserve(marked + kRoomForNewKeys);
    ForEachLine(text, file.first_line_, [&](std::size_t start, std::size_t size) {
        const LineKind kind = KindOf(text.substr(start, size));
        if (kind == LineKind::kSection) file.marks_.push_back(Place(start) | kSectionMark);
        if (kind == LineKind::kEntry) file.marks_.push_back(Place(start));
    });
    return file;
}

// Structure characters ('[', ';', '=', blanks) are found in the raw bytes, where code page 932
// never uses them as the second byte of a character.
ProfileFile::LineKind ProfileFile::KindOf(std::string_view raw) {
    const std::string_view trimmed = TrimBlanks(raw);
    if (trimmed.empty() || trimmed.front() == ';') return LineKind::kOther;
    if (trimmed.front() == '[') return LineKind::kSection;
    const std::size_t equals = raw.find('=');
    if (equals == std::string_view::npos || TrimBlanks(raw.substr(0, equals)).empty())
        return LineKind::kOther;
    return LineKind::kEntry;
}

ProfileFile::LineText ProfileFile::LineAt(std::size_t mark) const {
    const std::size_t start = marks_[mark] & ~kSectionMark;
    const std::string_view text = text_;
    const std::size_t stop = std::min(text.find_first_of("\r\n", start), text.size());
    return {start, text.substr(start, stop - start)};
}

std::size_t ProfileFile::LineEndAfter(std::size_t mark) const {
    const LineText line = LineAt(mark);
    return PastLineEnd(text_, line.start + line.raw.size());
}

bool ProfileFile::IsSection(std::size_t mark) const { return (marks_[mark] & kSectionMark) != 0; }

// Bytes below 0x80 are ASCII in code page 932, and a byte above never decodes to ASCII alone
// (it gives a character beyond ASCII or U+FFFD): so ASCII names, the program's own, are compared
// without decoding anything. Only a section's closing ']' (0x5D, which can be the second byte of
// a character) is looked for in the decoded text, when the line is not ASCII.
bool ProfileFile::NameMatches(std::size_t mark, std::string_view name, bool name_is_ascii) const {
    const std::string_view raw = LineAt(mark).raw;
    if (IsSection(mark)) {
        const std::string_view inside = TrimBlanks(raw).substr(1);
        if (IsAscii(inside)) return name_is_ascii && NamesMatch(AsciiSectionName(inside), name);
        const std::string text = codec_.ToUtf8(inside);
        return NamesMatch(TrimBlanks(std::string_view(text).substr(0, text.find(']'))), name);
    }
    const std::string_view stored = TrimBlanks(raw.substr(0, raw.find('=')));
    if (name_is_ascii)
        return stored.size() == name.size() && IsAscii(stored) && NamesMatch(stored, name);
    if (IsAscii(stored)) return false;
    return NamesMatch(codec_.ToUtf8(stored), name);
}

std::optional<std::size_t> ProfileFile::FindSection(std::string_view section) const {
    for (const FoundSection& found : found_sections_) {
        if (found.name == section) return found.header;
    }
    const bool ascii = IsAscii(section);
    std::optional<std::size_t> header;
    for (std::size_t mark = 0; mark < marks_.size() && !header; ++mark) {
        if (IsSection(mark) && NameMatches(mark, section, ascii)) header = mark;
    }
    found_sections_.push_back({std::string(section), header});
    return header;
}

std::size_t ProfileFile::SectionEnd(std::size_t header) const {
    std::size_t mark = header + 1;
    while (mark < marks_.size() && !IsSection(mark)) ++mark;
    return mark;
}

std::optional<std::size_t> ProfileFile::FindEntry(std::string_view section,
                                                  std::string_view key) const {
    const auto header = FindSection(section);
    if (!header) return std::nullopt;
    const bool ascii = IsAscii(key);
    const std::size_t end = SectionEnd(*header);
    if (IsPlainKey(key)) {
        for (std::size_t mark = *header + 1; mark < end; ++mark) {
            if (PlainKeyIs(mark, key)) return mark;
        }
        return std::nullopt;
    }
    for (std::size_t mark = *header + 1; mark < end; ++mark) {
        if (NameMatches(mark, key, ascii)) return mark;
    }
    return std::nullopt;
}

// Compared in place, without finding the line's end first, and mostly decided by the first
// byte: a section of a million entries is passed at every key.
bool ProfileFile::PlainKeyIs(std::size_t mark, std::string_view key) const {
    const std::string_view text = text_;
    const auto blank = [&](std::size_t at) {
        return at < text.size() && (text[at] == ' ' || text[at] == '\t');
    };
    std::size_t at = marks_[mark];  // an entry's mark is its place
    while (blank(at)) ++at;
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
    };
    if (text.size() - at < key.size() || lower(text[at]) != lower(key.front()) ||
        !NamesMatch(text.substr(at, key.size()), key))
        return false;
    at += key.size();
    while (blank(at)) ++at;
    return at < text.size() && text[at] == '=';
}

void ProfileFile::Splice(std::size_t first_moved, std::size_t from, std::size_t to,
                         std::string_view bytes) {
    text_.replace(from, to - from, bytes);
    // Unsigned arithmetic moves a place back as well as forward; the section bit stays.
    const std::uint32_t shift = Place(bytes.size()) - Place(to - from);
    for (std::size_t later = first_moved; later < marks_.size(); ++later) marks_[later] += shift;
}

void ProfileFile::InsertLine(std::size_t mark, std::size_t at, std::string_view raw) {
    std::string bytes;
    // The line before the new one may be a last line without an end.
    if (at > first_line_ && text_[at - 1] != '\n' && text_[at - 1] != '\r') bytes += kLineEnd;
    const std::size_t start = at + bytes.size();
    bytes += raw;
    bytes += kLineEnd;
    // The new line's mark goes in first, so that the splice moves only the marks after it.
    const LineKind kind = KindOf(raw);
    if (kind == LineKind::kOther) {
        Splice(mark, at, at, bytes);
        return;
    }
    marks_.insert(marks_.begin() + static_cast<std::ptrdiff_t>(mark),
                  Place(start) | (kind == LineKind::kSection ? kSectionMark : 0));
    if (kind == LineKind::kSection) {
        found_sections_.clear();  // it may be the first of its name
    } else {
        for (FoundSection& found : found_sections_) {
            if (found.header && *found.header >= mark) ++*found.header;
        }
    }
    Splice(mark + 1, at, at, bytes);
}

std::optional<std::string> ProfileFile::ReadValue(std::string_view section,
                                                  std::string_view key) const {
    const auto entry = FindEntry(section, key);
    if (!entry) return std::nullopt;
    return ValueOf(*entry);
}

std::string ProfileFile::ValueOf(std::size_t mark) const {
    const std::string_view raw = LineAt(mark).raw;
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
    if (entry && ValueOf(*entry) == OneLine(value)) return;
    const std::string encoded_value = codec_.FromUtf8(OneLine(value));
    if (entry) {
        // Keeps the key as the file spells it, with its indentation; the line now ends as written
        // lines do.
        const LineText line = LineAt(*entry);
        const std::string_view name = TrimBlanks(line.raw.substr(0, line.raw.find('=')));
        const std::size_t name_end =
            line.start + static_cast<std::size_t>(name.data() - line.raw.data()) + name.size();
        Splice(*entry + 1, name_end, LineEndAfter(*entry),
               "=" + encoded_value + std::string(kLineEnd));
        return;
    }
    const std::string entry_line = codec_.FromUtf8(OneLine(key)) + "=" + encoded_value;
    if (const auto header = FindSection(section)) {
        // After the last entry of the section (every mark between its header and the next is
        // one), or right after the header.
        const std::size_t end = SectionEnd(*header);
        InsertLine(end, LineEndAfter(end - 1), entry_line);
        return;
    }
    InsertLine(marks_.size(), text_.size(), "[" + codec_.FromUtf8(OneLine(section)) + "]");
    InsertLine(marks_.size(), text_.size(), entry_line);
}

void ProfileFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, FormatProfileInteger(value));
}

void ProfileFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, FormatProfileBool(value));
}

std::string ProfileFile::ToBytes() const { return text_; }

FileStatus ProfileFile::Save() const {
    // Replacing a file that exists but could not be read would lose what it holds.
    if (!load_status_.ok()) return load_status_;
    if (path_.empty()) return FileStatus{path_, ENOENT};
    // A file the next start would refuse to read would never be saved again.
    if (text_.size() > kLargestProfileBytes) {
        FileStatus status{path_, 0};
        status.refusal = FileRefusal::kTooLarge;
        status.size_limit = kLargestProfileBytes;
        return status;
    }
    return ReplaceFileAtomically(path_, text_);
}

}  // namespace settings
