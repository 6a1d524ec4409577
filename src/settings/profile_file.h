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
    FileStatus Save() const;

  private:
    enum class LineKind : std::uint8_t { kOther, kSection, kEntry };
    enum class LineEnd : std::uint8_t { kNone, kCrLf, kLf, kCr };
    // A line as places in text_, some 20 bytes whatever the line holds: names and values are
    // decoded only when a lookup needs them.
    struct Line {
        std::uint32_t start = 0;  // the line's bytes in text_, without the line end
        std::uint32_t size = 0;
        // The section or key name, trimmed: bytes of the line, or (name_decoded) UTF-8 text in
        // decoded_names_, for a section line that had to be decoded to find its closing "]".
        std::uint32_t name_start = 0;
        std::uint32_t name_size = 0;
        LineKind kind = LineKind::kOther;
        LineEnd ending = LineEnd::kNone;
        bool name_decoded = false;
    };

    std::string_view Raw(const Line& line) const;
    // The value an entry line holds, decoded, without its blanks and quotes.
    std::string ValueOf(const Line& entry) const;
    std::string_view Name(const Line& line) const;
    bool NameMatches(const Line& line, std::string_view name, bool name_is_ascii) const;
    void Parse(Line& line);
    Line MakeLine(std::string_view raw);
    std::optional<std::size_t> FindSection(std::string_view section) const;
    std::size_t SectionEnd(std::size_t header) const;
    std::optional<std::size_t> FindEntry(std::string_view section, std::string_view key) const;
    void InsertLine(std::size_t position, std::string_view raw);

    Cp932Codec codec_;
    std::string text_;  // the file's bytes, then the bytes of lines written since
    // The file began with a UTF-8 byte-order mark (an editor's): it is no part of the first line,
    // and it stays at the start when the file is written back.
    bool byte_order_mark_ = false;
    std::string decoded_names_;
    std::vector<Line> lines_;
    std::vector<std::uint32_t> sections_;  // the section lines, in order
    std::string path_;
    FileStatus load_status_;
};

}  // namespace settings
