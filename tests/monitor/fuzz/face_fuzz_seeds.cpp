// Writes small seed faces for the face cutter's fuzzer, cut from the system's faces, so that no
// font file needs to live in the sources. Usage: face_fuzz_seeds OUTPUT_FOLDER FACE...
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "monitor/ui_face/truetype_subset.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: face_fuzz_seeds OUTPUT_FOLDER FACE...\n";
        return 2;
    }
    static constexpr char32_t kCharacters[] = {U'a',      U'1',      U'\u00e9',
                                               U'\u01fa', U'\u30a2', U'\u8868'};
    int written = 0;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::vector<std::uint8_t> face{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
        const auto cut = monitor::ui_face::SubsetTrueType(face, {kCharacters, "Seed"});
        if (!cut) {
            std::cerr << "face_fuzz_seeds: cannot cut " << argv[i] << '\n';
            continue;
        }
        std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(i - 1) + ".ttf",
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(cut->data()),
                  static_cast<std::streamsize>(cut->size()));
        written += out ? 1 : 0;
    }
    return written > 0 ? 0 : 1;
}
