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

    // A missing file gives an empty profile that Save() creates.
    static ProfileFile Load(const std::string& path);
    static ProfileFile FromBytes(std::string_view bytes);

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
    enum class LineKind { kOther, kSection, kEntry };
    struct Line {
        std::string raw;     // bytes as on disk, without the line end
        std::string ending;  // "\r\n", "\n", "\r", or "" for a last line without one
        LineKind kind = LineKind::kOther;
        std::string name;         // section or key name, UTF-8, trimmed
        std::string value;        // entry value, UTF-8, trimmed and unquoted
        std::size_t key_end = 0;  // raw bytes up to the end of the key name
    };

    void Parse(Line& line) const;
    Line MakeLine(std::string raw) const;
    std::optional<std::size_t> FindSection(std::string_view section) const;
    std::size_t SectionEnd(std::size_t header) const;
    std::optional<std::size_t> FindEntry(std::string_view section, std::string_view key) const;
    void InsertLine(std::size_t position, std::string raw);

    Cp932Codec codec_;
    std::vector<Line> lines_;
    std::string path_;
    FileStatus load_status_;
};

}  // namespace settings
