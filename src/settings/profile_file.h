// A settings file in the Windows profile (INI) format, read and updated in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/cp932.h"
#include "settings/file_io.h"

namespace settings {

// Far more than any settings file holds (the program writes about a kilobyte), and little enough
// to read at start-up in a moment.
inline constexpr std::size_t kLargestProfileBytes = std::size_t{16} << 20;

// The file's text is code page 932; names and values passed in and out are UTF-8.
//
// Reading follows the profile rules: section and key names match without regard to ASCII case,
// blanks around names, "=" and values are ignored, a value in matching quotes is read without
// them, and the first matching section and, in it, the first matching key win. Lines starting with
// ";" are comments. CRLF, LF and lone CR end lines alike.
//
// Writing changes the text in memory: an update replaces only the line of its key, a new key
// goes after the last key of its section, a missing section is added at the end; every other line
// keeps its bytes, including bytes that are not valid code page 932. Lines written end with CRLF.
// Save() puts the whole text on disk in one crash-safe step.
class ProfileFile {
  public:
    ProfileFile() = default;

    // A missing file gives an empty profile that Save() creates. A file beyond
    // kLargestProfileBytes is not read: the profile is empty and load_status() says why.
    static ProfileFile Load(const std::string& path);
    // Bytes beyond kLargestProfileBytes give an empty profile that refuses to be saved.
    static ProfileFile FromBytes(std::string bytes);

    const std::string& path() const { return path_; }
    // Not ok when the file exists but could not be read; Save() then refuses to replace it.
    const FileStatus& load_status() const { return load_status_; }

    std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t default_value) const;
    bool ReadBool(std::string_view section, std::string_view key, bool default_value) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view default_value) const;

    // A value holds one line: it ends at a line break, which the format cannot store.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    std::string ToBytes() const;
    // Refuses to make a file beyond kLargestProfileBytes, which the next start would not read.
    FileStatus Save() const;

  private:
    enum class LineKind : std::uint8_t { kOther, kSection, kEntry };
    // A line's bytes in text_, without its line end.
    struct LineText {
        std::size_t start = 0;
        std::string_view raw;
    };

    static LineKind KindOf(std::string_view raw);
    LineText LineAt(std::size_t mark) const;
    // Where the line of a mark ends, its line end included.
    std::size_t LineEndAfter(std::size_t mark) const;
    bool IsSection(std::size_t mark) const;
    // The value an entry line holds, decoded, without its blanks and quotes.
    std::string ValueOf(std::size_t mark) const;
    bool NameMatches(std::size_t mark, std::string_view name, bool name_is_ascii) const;
    // Whether an entry's key is `key`, one that IsPlainKey() accepts.
    bool PlainKeyIs(std::size_t mark, std::string_view key) const;
    std::optional<std::size_t> FindSection(std::string_view section) const;
    std::size_t SectionEnd(std::size_t header) const;
    std::optional<std::size_t> FindEntry(std::string_view section, std::string_view key) const;
    // Puts bytes in place of text_[from, to) and moves the marks from first_moved on with them.
    void Splice(std::size_t first_moved, std::size_t from, std::size_t to, std::string_view bytes);
    // A new line at byte position `at`, whose mark (if it is a section or an entry) becomes mark
    // number `mark`.
    void InsertLine(std::size_t mark, std::size_t at, std::string_view raw);

    Cp932Codec codec_;
    // The file's bytes as they will be written: writes change them in place.
    std::string text_;
    // The start of the first line: after a UTF-8 byte-order mark (an editor's), which is no part
    // of the first line and stays at the start when the file is written back.
    std::size_t first_line_ = 0;
    // One mark for each section line and each entry line, in file order: where it starts in
    // text_, with kSectionMark for a section. Blank, comment and other lines have none, and
    // names are read from the bytes when a lookup needs them: so a line costs at most two bytes
    // of memory per byte of the file, whatever the file holds.
    std::vector<std::uint32_t> marks_;
    // Sections looked up, as asked, and their header's mark (none: not in the file): each of a
    // file's thousands of sections would otherwise be read again at every key.
    struct FoundSection {
        std::string name;
        std::optional<std::size_t> header;
    };
    mutable std::vector<FoundSection> found_sections_;
    std::string path_;
    FileStatus load_status_;
};

}  // namespace settings
