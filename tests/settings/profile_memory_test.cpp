// A settings file just under the size limit: whatever its lines hold, reading it and writing the
// program's keys take memory within a small multiple of its size, and the file written back is
// one that the next start reads. Its own program: it counts every allocation of the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "settings/key_list.h"
#include "settings/profile_file.h"
#include "support/temp_dir.h"

namespace {

// Bytes allocated now and at most, by this process's operator new.
std::atomic<std::size_t> g_in_use{0};
std::atomic<std::size_t> g_peak{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    const std::size_t now = g_in_use += size;
    std::size_t peak = g_peak;
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return block + kHeader;
}

void Release(void* pointer) {
    if (pointer == nullptr) return;
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    g_in_use -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Release(pointer); }

namespace settings {
namespace {

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// Every key the program writes at close, as it writes them.
void WriteEveryKey(ProfileFile& file) {
    for (const KeySpec& key : kSettingsKeys)
        file.WriteString(key.name.section, key.name.key, "12345678");
}

struct Shape {
    const char* what;
    std::string line;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.what; }

class FileJustUnderTheLimit : public testing::TestWithParam<Shape> {};

TEST_P(FileJustUnderTheLimit, TakesASmallMultipleOfItsSizeAndStaysReadable) {
    TempDir dir;
    const std::string path = dir.File("vesmo0.ini");
    const std::string& line = GetParam().line;
    constexpr std::size_t kBelowTheLimit = 64;
    const std::size_t size = (kLargestProfileBytes - kBelowTheLimit) / line.size() * line.size();
    std::string bytes;
    bytes.reserve(size);
    while (bytes.size() < size) bytes += line;
    WriteBytes(path, bytes);
    bytes = std::string();

    const std::size_t before = g_in_use;
    g_peak = before;
    ProfileFile file = ProfileFile::Load(path);
    ASSERT_TRUE(file.load_status().ok()) << file.load_status().message();
    WriteEveryKey(file);
    const FileStatus saved = file.Save();
    // The text, and for each line of a few bytes a mark of four.
    EXPECT_LE(g_peak - before, 3 * size + (1u << 20)) << "peak " << g_peak - before;

    // Saved only when the next start will read it; otherwise kept as it was, and the reason said.
    const ProfileFile next = ProfileFile::Load(path);
    EXPECT_TRUE(next.load_status().ok()) << next.load_status().message();
    if (saved.ok()) {
        EXPECT_EQ(next.ReadString("vesmo", "scale", ""), "12345678");
    } else {
        EXPECT_EQ(saved.refusal, FileRefusal::kTooLarge);
        EXPECT_EQ(ReadBytes(path).size(), size);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, FileJustUnderTheLimit,
                         testing::Values(Shape{"line feeds", "\n"}, Shape{"carriage returns", "\r"},
                                         Shape{"empty sections", "[\n"},
                                         Shape{"short entries", "a=\n"}, Shape{"comments", ";\r\n"},
                                         Shape{"the program's sections", "[form]\r\nx=1\r\n"}),
                         [](const testing::TestParamInfo<Shape>& param) {
                             std::string name = param.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             std::replace(name.begin(), name.end(), '\'', '_');
                             return name;
                         });

// A file with room for the keys is written, and reads back as written.
TEST(FileNearTheLimit, IsSavedWhenTheKeysFit) {
    TempDir dir;
    const std::string path = dir.File("vesmo0.ini");
    WriteBytes(path, std::string(kLargestProfileBytes - 4096, '\n'));
    ProfileFile file = ProfileFile::Load(path);
    WriteEveryKey(file);
    ASSERT_TRUE(file.Save().ok());
    EXPECT_LE(ReadBytes(path).size(), kLargestProfileBytes);
    EXPECT_EQ(ProfileFile::Load(path).ReadString("font2", "italic", ""), "12345678");
}

}  // namespace
}  // namespace settings
