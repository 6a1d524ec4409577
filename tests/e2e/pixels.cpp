// Reads pixels of a binary PPM screenshot (import -window root shot.ppm) for the end-to-end checks:
//   pixels FILE at X Y                      -> RRGGBB of one pixel
//   pixels FILE run X Y DX DY RRGGBB        -> how many pixels from (X,Y) in steps of (DX,DY) have
//   the colour pixels FILE count X Y W H RRGGBB        -> how many pixels of the rectangle have the
//   colour pixels FILE bbox X Y W H RRGGBB         -> "X Y W H" of the colour's bounding box inside
//   the rectangle
//                                              (nothing printed and exit 1 when it is absent)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    unsigned Pixel(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)) *
                               3;
        return (static_cast<unsigned>(rgb[at]) << 16) | (static_cast<unsigned>(rgb[at + 1]) << 8) |
               rgb[at + 2];
    }
};

// Skips blanks and comments between the header fields of a PPM.
int HeaderNumber(std::istream& in) {
    for (;;) {
        const int c = in.peek();
        if (c == '#') {
            std::string comment;
            std::getline(in, comment);
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            in.get();
        } else {
            break;
        }
    }
    int value = -1;
    in >> value;
    return value;
}

bool Load(const char* path, Image& image) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic;
    if (magic != "P6") return false;
    image.width = HeaderNumber(in);
    image.height = HeaderNumber(in);
    const int max_value = HeaderNumber(in);
    if (image.width <= 0 || image.height <= 0 || max_value != 255) return false;
    in.get();  // the single blank before the samples
    image.rgb.resize(static_cast<std::size_t>(image.width) *
                     static_cast<std::size_t>(image.height) * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()),
            static_cast<std::streamsize>(image.rgb.size()));
    return static_cast<std::size_t>(in.gcount()) == image.rgb.size();
}

int Arg(char** argv, int i) { return std::atoi(argv[i]); }
unsigned Colour(const char* text) { return static_cast<unsigned>(std::strtoul(text, nullptr, 16)); }

int Usage() {
    std::fprintf(stderr,
                 "usage: pixels FILE at X Y | run X Y DX DY RRGGBB | count X Y W H RRGGBB | bbox X "
                 "Y W H RRGGBB\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    Image image;
    if (!Load(argv[1], image)) {
        std::fprintf(stderr, "pixels: %s is not a binary PPM with 8-bit samples\n", argv[1]);
        return 2;
    }
    const std::string op = argv[2];
    if (op == "at" && argc == 5) {
        const int x = Arg(argv, 3), y = Arg(argv, 4);
        if (!image.Inside(x, y)) return 1;
        std::printf("%06X\n", image.Pixel(x, y));
        return 0;
    }
    if (op == "run" && argc == 8) {
        int x = Arg(argv, 3), y = Arg(argv, 4);
        const int dx = Arg(argv, 5), dy = Arg(argv, 6);
        const unsigned colour = Colour(argv[7]);
        if (dx == 0 && dy == 0) return Usage();
        int n = 0;
        for (; image.Inside(x, y) && image.Pixel(x, y) == colour; x += dx, y += dy) ++n;
        std::printf("%d\n", n);
        return 0;
    }
    if ((op == "count" || op == "bbox") && argc == 8) {
        const int x0 = Arg(argv, 3), y0 = Arg(argv, 4), w = Arg(argv, 5), h = Arg(argv, 6);
        const unsigned colour = Colour(argv[7]);
        int n = 0, left = x0 + w, top = y0 + h, right = x0 - 1, bottom = y0 - 1;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                if (!image.Inside(x, y) || image.Pixel(x, y) != colour) continue;
                ++n;
                if (x < left) left = x;
                if (x > right) right = x;
                if (y < top) top = y;
                if (y > bottom) bottom = y;
            }
        }
        if (op == "count") {
            std::printf("%d\n", n);
            return 0;
        }
        if (n == 0) return 1;
        std::printf("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
        return 0;
    }
    return Usage();
}
