#include "monitor/ui_face/truetype_subset.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <set>
#include <utility>

namespace monitor::ui_face {
namespace {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;

// Big-endian reads with bounds checks: a face that claims more than it holds is refused,
// never read past.
class Reader {
  public:
    explicit Reader(View data) : data_(data) {}
    bool Has(std::size_t offset, std::size_t length) const {
        return offset <= data_.size() && length <= data_.size() - offset;
    }
    std::uint16_t U16(std::size_t offset) const {
        return static_cast<std::uint16_t>(data_[offset] << 8 | data_[offset + 1]);
    }
    std::uint32_t U32(std::size_t offset) const {
        return std::uint32_t{U16(offset)} << 16 | U16(offset + 2);
    }
    View Sub(std::size_t offset, std::size_t length) const { return data_.subspan(offset, length); }
    std::size_t size() const { return data_.size(); }

  private:
    View data_;
};

void Put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}
void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}
void Set16(Bytes& out, std::size_t offset, std::uint32_t value) {
    out[offset] = static_cast<std::uint8_t>(value >> 8);
    out[offset + 1] = static_cast<std::uint8_t>(value);
}
void Set32(Bytes& out, std::size_t offset, std::uint32_t value) {
    Set16(out, offset, value >> 16);
    Set16(out, offset + 2, value & 0xFFFF);
}
void PadTo4(Bytes& out) {
    while (out.size() % 4 != 0) out.push_back(0);
}

std::uint32_t Checksum(View data) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < data.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < data.size() ? data[i + k] : 0u);
        sum += word;
    }
    return sum;
}

using Tables = std::map<std::string, View, std::less<>>;

std::optional<Tables> ReadTables(const Reader& font) {
    if (!font.Has(0, 12)) return std::nullopt;
    const std::uint32_t version = font.U32(0);
    if (version != 0x00010000 && version != 0x74727565 /* 'true' */) return std::nullopt;
    const std::size_t count = font.U16(4);
    if (!font.Has(12, count * 16)) return std::nullopt;
    Tables tables;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = 12 + i * 16;
        const std::size_t offset = font.U32(record + 8);
        const std::size_t length = font.U32(record + 12);
        if (!font.Has(offset, length)) return std::nullopt;
        const View tag = font.Sub(record, 4);
        tables.emplace(std::string(tag.begin(), tag.end()), font.Sub(offset, length));
    }
    return tables;
}

// The character map of the face: the Windows Unicode subtables, full repertoire first.
class CharacterMap {
  public:
    static std::optional<CharacterMap> Read(View cmap) {
        const Reader r(cmap);
        if (!r.Has(0, 4)) return std::nullopt;
        const std::size_t count = r.U16(2);
        if (!r.Has(4, count * 8)) return std::nullopt;
        std::optional<CharacterMap> bmp;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t record = 4 + i * 8;
            const std::uint16_t platform = r.U16(record), encoding = r.U16(record + 2);
            const std::size_t offset = r.U32(record + 4);
            if (!r.Has(offset, 2)) continue;
            const std::uint16_t format = r.U16(offset);
            const bool unicode =
                platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
            if (!unicode) continue;
            if (format == 12 && r.Has(offset, 16)) {
                const std::size_t groups = r.U32(offset + 12);
                if (r.Has(offset + 16, groups * 12))
                    return CharacterMap(r.Sub(offset, 16 + groups * 12), 12);
            } else if (format == 4 && !bmp && r.Has(offset, 14)) {
                const std::size_t length = r.U16(offset + 2);
                if (r.Has(offset, length) && length >= 14)
                    bmp = CharacterMap(r.Sub(offset, length), 4);
            }
        }
        return bmp;
    }

    std::uint32_t GlyphOf(char32_t c) const { return format_ == 12 ? Format12(c) : Format4(c); }

  private:
    CharacterMap(View table, int format) : table_(table), format_(format) {}

    // Groups are sorted by their first character, and segments by their last: both are searched
    // by halving, since a large face has thousands of them.
    std::uint32_t Format12(char32_t c) const {
        std::size_t low = 0, high = table_.U32(12);
        while (low < high) {  // the first group whose last character is at least c
            const std::size_t mid = low + (high - low) / 2;
            if (table_.U32(16 + mid * 12 + 4) < c)
                low = mid + 1;
            else
                high = mid;
        }
        if (low == table_.U32(12)) return 0;
        const std::size_t g = 16 + low * 12;
        const std::uint32_t first = table_.U32(g);
        return c >= first ? table_.U32(g + 8) + (c - first) : 0;
    }

    std::uint32_t Format4(char32_t c) const {
        if (c > 0xFFFF) return 0;
        const std::size_t segments = table_.U16(6) / 2;
        const std::size_t ends = 14, starts = ends + segments * 2 + 2;
        const std::size_t deltas = starts + segments * 2, range_offsets = deltas + segments * 2;
        if (!table_.Has(range_offsets, segments * 2)) return 0;
        std::size_t low = 0, high = segments;
        while (low < high) {  // the first segment whose last character is at least c
            const std::size_t mid = low + (high - low) / 2;
            if (table_.U16(ends + mid * 2) < c)
                low = mid + 1;
            else
                high = mid;
        }
        if (low == segments) return 0;
        const std::size_t i = low;
        const std::uint16_t start = table_.U16(starts + i * 2);
        if (c < start) return 0;
        const std::uint16_t delta = table_.U16(deltas + i * 2);
        const std::size_t range_offset = table_.U16(range_offsets + i * 2);
        if (range_offset == 0) return (c + delta) & 0xFFFF;
        const std::size_t at = range_offsets + i * 2 + range_offset + (c - start) * 2;
        if (!table_.Has(at, 2)) return 0;
        const std::uint16_t glyph = table_.U16(at);
        return glyph == 0 ? 0 : (glyph + delta) & 0xFFFF;
    }

    Reader table_;
    int format_;
};

// Composite glyph flags.
constexpr std::uint16_t kArgsAreWords = 0x0001, kHasScale = 0x0008, kMoreComponents = 0x0020,
                        kHasXYScale = 0x0040, kHasTwoByTwo = 0x0080;

// The byte offsets of the component glyph indices of a composite glyph, or nothing when the
// glyph runs out before its components end. A simple glyph has none.
std::optional<std::vector<std::size_t>> ComponentIndexOffsets(View glyph) {
    std::vector<std::size_t> offsets;
    const Reader r(glyph);
    if (glyph.empty()) return offsets;
    if (!r.Has(0, 10)) return std::nullopt;
    if (static_cast<std::int16_t>(r.U16(0)) >= 0) return offsets;
    std::size_t at = 10;
    for (;;) {
        if (!r.Has(at, 4)) return std::nullopt;
        const std::uint16_t flags = r.U16(at);
        offsets.push_back(at + 2);
        at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
        if (flags & kHasScale)
            at += 2;
        else if (flags & kHasXYScale)
            at += 4;
        else if (flags & kHasTwoByTwo)
            at += 8;
        if (!(flags & kMoreComponents)) break;
    }
    if (!r.Has(0, at)) return std::nullopt;
    return offsets;
}

class Glyphs {
  public:
    Glyphs(const Reader& glyf, const Reader& loca, bool long_offsets, std::size_t count)
        : glyf_(glyf), loca_(loca), long_offsets_(long_offsets), count_(count) {}

    bool Valid() const { return loca_.Has(0, (count_ + 1) * (long_offsets_ ? 4 : 2)); }
    std::size_t count() const { return count_; }

    std::optional<View> Data(std::size_t glyph) const {
        const std::size_t start = Offset(glyph), end = Offset(glyph + 1);
        if (end < start || !glyf_.Has(start, end - start)) return std::nullopt;
        return glyf_.Sub(start, end - start);
    }

  private:
    std::size_t Offset(std::size_t glyph) const {
        return long_offsets_ ? loca_.U32(glyph * 4) : std::size_t{loca_.U16(glyph * 2)} * 2;
    }

    Reader glyf_, loca_;
    bool long_offsets_;
    std::size_t count_;
};

// Glyph 0 (the missing-character box), the characters' glyphs and every glyph their
// composites are built from, in the face's own order.
std::optional<std::vector<std::uint16_t>> ClosedGlyphSet(const Glyphs& glyphs,
                                                         const std::vector<std::uint32_t>& wanted) {
    std::set<std::uint16_t> kept{0};
    std::vector<std::uint16_t> pending{0};
    for (std::uint32_t g : wanted)
        if (g < glyphs.count() && kept.insert(static_cast<std::uint16_t>(g)).second)
            pending.push_back(static_cast<std::uint16_t>(g));
    while (!pending.empty()) {
        const std::uint16_t g = pending.back();
        pending.pop_back();
        const auto data = glyphs.Data(g);
        if (!data) return std::nullopt;
        const auto offsets = ComponentIndexOffsets(*data);
        if (!offsets) return std::nullopt;
        for (std::size_t at : *offsets) {
            const std::uint16_t part = Reader(*data).U16(at);
            if (part >= glyphs.count()) return std::nullopt;
            if (kept.insert(part).second) pending.push_back(part);
        }
    }
    return std::vector<std::uint16_t>(kept.begin(), kept.end());
}

Bytes CharacterMapTable(std::vector<std::pair<char32_t, std::uint16_t>> mapping) {
    std::sort(mapping.begin(), mapping.end());
    // A character asked for twice would open a second, overlapping segment.
    mapping.erase(std::unique(mapping.begin(), mapping.end()), mapping.end());
    struct Segment {
        std::uint32_t start, end, delta;
    };
    std::vector<Segment> segments;
    for (const auto& [c, g] : mapping) {
        const std::uint32_t delta = (g - c) & 0xFFFF;
        if (!segments.empty() && segments.back().end + 1 == c && segments.back().delta == delta)
            segments.back().end = c;
        else
            segments.push_back({c, c, delta});
    }
    segments.push_back({0xFFFF, 0xFFFF, 1});  // the closing segment every format 4 map ends with
    const std::uint32_t count = static_cast<std::uint32_t>(segments.size());
    const std::uint32_t selector = static_cast<std::uint32_t>(std::bit_width(count) - 1);
    const std::uint32_t range = 2u << selector;

    Bytes out;
    Put16(out, 0);   // version
    Put16(out, 1);   // one subtable
    Put16(out, 3);   // Windows
    Put16(out, 1);   // Unicode BMP
    Put32(out, 12);  // right after this header
    Put16(out, 4);
    Put16(out, 16 + 8 * count);
    Put16(out, 0);  // language
    Put16(out, 2 * count);
    Put16(out, range);
    Put16(out, selector);
    Put16(out, 2 * count - range);
    for (const Segment& s : segments) Put16(out, s.end);
    Put16(out, 0);
    for (const Segment& s : segments) Put16(out, s.start);
    for (const Segment& s : segments) Put16(out, s.delta);
    for (std::size_t i = 0; i < segments.size(); ++i) Put16(out, 0);
    return out;
}

// A naming table with the new family, keeping the face's copyright and licence notices.
Bytes NameTable(std::string_view family, View original) {
    constexpr std::uint16_t kCopyright = 0, kLicence = 13, kLicenceUrl = 14;
    std::map<std::uint16_t, Bytes> names;  // UTF-16BE, Windows English
    const Reader r(original);
    if (r.Has(0, 6)) {
        const std::size_t count = r.U16(2), strings = r.U16(4);
        for (std::size_t i = 0; i < count && r.Has(6 + i * 12, 12); ++i) {
            const std::size_t rec = 6 + i * 12;
            const std::uint16_t id = r.U16(rec + 6);
            const bool windows_english =
                r.U16(rec) == 3 && r.U16(rec + 2) == 1 && r.U16(rec + 4) == 0x409;
            const std::size_t length = r.U16(rec + 8), offset = strings + r.U16(rec + 10);
            if (windows_english && (id == kCopyright || id == kLicence || id == kLicenceUrl) &&
                r.Has(offset, length)) {
                const View text = r.Sub(offset, length);
                names[id] = Bytes(text.begin(), text.end());
            }
        }
    }
    const auto utf16 = [](std::string_view ascii) {
        Bytes b;
        for (char c : ascii) Put16(b, static_cast<unsigned char>(c));
        return b;
    };
    std::string postscript;
    for (char c : family)
        if (c != ' ') postscript += c;
    names[1] = utf16(family);
    names[2] = utf16("Regular");
    names[3] = utf16(family);
    names[4] = utf16(family);
    names[6] = utf16(postscript);

    Bytes out, strings;
    Put16(out, 0);
    Put16(out, static_cast<std::uint32_t>(names.size()));
    Put16(out, static_cast<std::uint32_t>(6 + 12 * names.size()));
    for (const auto& [id, text] : names) {
        Put16(out, 3);
        Put16(out, 1);
        Put16(out, 0x409);
        Put16(out, id);
        Put16(out, static_cast<std::uint32_t>(text.size()));
        Put16(out, static_cast<std::uint32_t>(strings.size()));
        strings.insert(strings.end(), text.begin(), text.end());
    }
    out.insert(out.end(), strings.begin(), strings.end());
    return out;
}

Bytes Copy(View table) { return Bytes(table.begin(), table.end()); }

Bytes WriteFont(const std::map<std::string, Bytes>& tables) {
    const std::uint32_t count = static_cast<std::uint32_t>(tables.size());
    const std::uint32_t selector = static_cast<std::uint32_t>(std::bit_width(count) - 1);
    Bytes out;
    Put32(out, 0x00010000);
    Put16(out, count);
    Put16(out, 16u << selector);
    Put16(out, selector);
    Put16(out, count * 16 - (16u << selector));
    std::size_t offset = 12 + 16 * tables.size();
    std::size_t head_offset = 0;
    for (const auto& [tag, data] : tables) {  // std::map keeps the tags in the order required
        out.insert(out.end(), tag.begin(), tag.end());
        Put32(out, Checksum(data));
        Put32(out, static_cast<std::uint32_t>(offset));
        Put32(out, static_cast<std::uint32_t>(data.size()));
        if (tag == "head") head_offset = offset;
        offset += (data.size() + 3) / 4 * 4;
    }
    for (const auto& [tag, data] : tables) {
        out.insert(out.end(), data.begin(), data.end());
        PadTo4(out);
    }
    Set32(out, head_offset + 8, 0xB1B0AFBA - Checksum(out));
    return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> SubsetTrueType(std::span<const std::uint8_t> font,
                                                        const SubsetRequest& request) {
    const auto tables = ReadTables(Reader(font));
    if (!tables) return std::nullopt;
    const auto table = [&](std::string_view tag) -> std::optional<View> {
        const auto it = tables->find(tag);
        return it == tables->end() ? std::nullopt : std::optional<View>(it->second);
    };
    const auto head = table("head"), hhea = table("hhea"), maxp = table("maxp"),
               hmtx = table("hmtx");
    const auto loca = table("loca"), glyf = table("glyf"), cmap = table("cmap");
    if (!head || !hhea || !maxp || !hmtx || !loca || !glyf || !cmap) return std::nullopt;
    if (head->size() < 54 || hhea->size() < 36 || maxp->size() < 6) return std::nullopt;

    const Reader hmtx_reader(*hmtx);
    const std::size_t glyph_count = Reader(*maxp).U16(4);
    const std::size_t metric_count = Reader(*hhea).U16(34);
    if (metric_count == 0 || metric_count > glyph_count ||
        !hmtx_reader.Has(0, metric_count * 4 + (glyph_count - metric_count) * 2))
        return std::nullopt;
    const Glyphs glyphs(Reader(*glyf), Reader(*loca), Reader(*head).U16(50) == 1, glyph_count);
    if (!glyphs.Valid()) return std::nullopt;
    const auto characters = CharacterMap::Read(*cmap);
    if (!characters) return std::nullopt;

    std::vector<std::pair<char32_t, std::uint32_t>> mapped;
    for (char32_t c : request.characters) {
        const std::uint32_t g = c < 0xFFFF ? characters->GlyphOf(c) : 0;
        if (g != 0 && g < glyph_count) mapped.emplace_back(c, g);
    }
    std::vector<std::uint32_t> wanted;
    for (const auto& m : mapped) wanted.push_back(m.second);
    const auto kept = ClosedGlyphSet(glyphs, wanted);
    if (!kept) return std::nullopt;
    std::map<std::uint32_t, std::uint16_t> new_index;
    for (std::size_t i = 0; i < kept->size(); ++i)
        new_index[(*kept)[i]] = static_cast<std::uint16_t>(i);

    Bytes glyf_out, loca_out, hmtx_out;
    for (std::uint16_t old : *kept) {
        Put32(loca_out, static_cast<std::uint32_t>(glyf_out.size()));
        const View data = *glyphs.Data(old);
        const std::size_t at = glyf_out.size();
        glyf_out.insert(glyf_out.end(), data.begin(), data.end());
        const auto parts = ComponentIndexOffsets(data);  // read whole by ClosedGlyphSet already
        for (std::size_t part : *parts)
            Set16(glyf_out, at + part, new_index.at(Reader(data).U16(part)));
        PadTo4(glyf_out);
        const std::size_t m = std::min<std::size_t>(old, metric_count - 1);
        Put16(hmtx_out, hmtx_reader.U16(m * 4));
        Put16(hmtx_out, old < metric_count
                            ? hmtx_reader.U16(old * 4 + 2)
                            : hmtx_reader.U16(metric_count * 4 + (old - metric_count) * 2));
    }
    Put32(loca_out, static_cast<std::uint32_t>(glyf_out.size()));
    const auto new_count = static_cast<std::uint32_t>(kept->size());

    std::map<std::string, Bytes> out;
    out["glyf"] = std::move(glyf_out);
    out["loca"] = std::move(loca_out);
    out["hmtx"] = std::move(hmtx_out);
    out["head"] = Copy(*head);
    Set32(out["head"], 8, 0);   // the whole file's checksum goes here last
    Set16(out["head"], 50, 1);  // long glyph offsets
    out["hhea"] = Copy(*hhea);
    Set16(out["hhea"], 34, new_count);
    out["maxp"] = Copy(*maxp);
    Set16(out["maxp"], 4, new_count);
    std::vector<std::pair<char32_t, std::uint16_t>> new_map;
    for (const auto& [c, g] : mapped) new_map.emplace_back(c, new_index.at(g));
    out["cmap"] = CharacterMapTable(std::move(new_map));
    out["name"] = NameTable(request.family, table("name").value_or(View{}));
    Bytes post(32, 0);  // format 3: no glyph names, which only printing to PostScript reads
    if (const auto original = table("post"); original && original->size() >= 32)
        std::copy_n(original->begin(), 32, post.begin());
    Set32(post, 0, 0x00030000);
    out["post"] = std::move(post);
    // Hinting and the font-wide metrics are independent of glyph numbers, so they carry over.
    for (const char* tag : {"OS/2", "cvt ", "fpgm", "prep", "gasp"})
        if (const auto t = table(tag)) out[tag] = Copy(*t);
    return WriteFont(out);
}

}  // namespace monitor::ui_face
