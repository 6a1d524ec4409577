// libFuzzer entry point for the face cutter: whatever the bytes, it reads inside them only, and
// a face it cuts is one it reads again and cuts to the very same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "monitor/ui_face/truetype_subset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // ASCII, a composite Latin letter, kana, ideographs, a character past the BMP, one twice.
    static constexpr char32_t kCharacters[] = {
        U'a', U'1', U'\u00e9', U'\u01fa', U'\u30a2', U'\u8868', U'\u793a', U'\U0001F600', U'a'};
    const monitor::ui_face::SubsetRequest request{kCharacters, "Fuzz Face"};
    const auto cut = monitor::ui_face::SubsetTrueType({data, size}, request);
    if (!cut) return 0;
    const auto again = monitor::ui_face::SubsetTrueType(*cut, request);
    if (!again || *again != *cut) {
        std::fprintf(stderr, "a cut face did not cut again to itself\n");
        std::abort();
    }
    return 0;
}
