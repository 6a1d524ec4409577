/*
 * Decides whether an ELF shared object is complete by comparing the extents its tables declare
 * with the bytes present. The path variant maps the file and passes the bytes to the span variant.
 * That one checks the header, then the program headers, then the section headers, because each
 * table is located by header fields and is read only once its whole range is known to fit.
 */
#include "platform/iphlp/elf_image.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace iphlp {
namespace {

#if __SIZEOF_POINTER__ == 8
constexpr unsigned char kNativeClass = ELFCLASS64;
#else
constexpr unsigned char kNativeClass = ELFCLASS32;
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kNativeData = ELFDATA2LSB;
#else
constexpr unsigned char kNativeData = ELFDATA2MSB;
#endif

// [offset, offset + count * size) inside a file of file_size bytes, without overflow.
bool RangeFits(std::uint64_t offset, std::uint64_t count, std::uint64_t size,
               std::uint64_t file_size) {
    // This test comes first so that the subtraction below cannot wrap; dividing instead of
    // multiplying avoids overflow. With file_size 100, offset 40 and size 56, 60 / 56 is 1, so one
    // entry fits and two do not.
    if (offset > file_size) return false;
    if (size != 0 && count > (file_size - offset) / size) return false;
    return true;
}

// Does no bounds check: the caller must have shown that the value lies inside the file. Copying
// allows any alignment of offset.
template <typename T>
T ReadAt(std::span<const std::byte> file, std::uint64_t offset) {
    T value;
    std::memcpy(&value, file.data() + offset, sizeof value);
    return value;
}

// A read-only mapping of a whole file; copying is not allowed.
class FileMapping {
  public:
    static std::optional<FileMapping> Open(const char* path) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::nullopt;
        struct stat info {};
        std::optional<FileMapping> mapping;
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            const auto size = static_cast<std::size_t>(info.st_size);
            // mmap refuses a length of zero, so an empty file becomes a null mapping of size 0,
            // which the header size check then rejects.
            void* base = size == 0 ? nullptr : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (size == 0 || base != MAP_FAILED) mapping.emplace(FileMapping(base, size));
        }
        ::close(fd);
        return mapping;
    }
    // Emptying the source leaves one owner, so the temporary passed to emplace does not unmap the
    // pages on destruction.
    FileMapping(FileMapping&& other) noexcept
        : base_(std::exchange(other.base_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    FileMapping& operator=(FileMapping&&) = delete;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    ~FileMapping() {
        if (base_ != nullptr) ::munmap(base_, size_);
    }
    std::span<const std::byte> bytes() const {
        return {static_cast<const std::byte*>(base_), size_};
    }

  private:
    FileMapping(void* base, std::size_t size) : base_(base), size_(size) {}
    void* base_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace

bool IsWholeSharedObject(std::span<const std::byte> file) {
    const std::uint64_t size = file.size();
    if (size < sizeof(ElfW(Ehdr))) return false;
    const auto header = ReadAt<ElfW(Ehdr)>(file, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return false;
    if (header.e_ident[EI_CLASS] != kNativeClass || header.e_ident[EI_DATA] != kNativeData ||
        header.e_ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT)
        return false;
    if (header.e_type != ET_DYN || header.e_ehsize < sizeof(ElfW(Ehdr))) return false;

    if (header.e_phnum == 0 || header.e_phentsize != sizeof(ElfW(Phdr)) ||
        !RangeFits(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)), size))
        return false;
    bool loads = false;
    for (std::uint64_t i = 0; i < header.e_phnum; ++i) {
        const auto segment = ReadAt<ElfW(Phdr)>(file, header.e_phoff + i * sizeof(ElfW(Phdr)));
        if (!RangeFits(segment.p_offset, segment.p_filesz, 1, size)) return false;
        if (segment.p_type == PT_LOAD) {
            // The reverse is normal: memory beyond the file bytes is zero-filled, as for .bss.
            if (segment.p_filesz > segment.p_memsz) return false;
            loads = true;
        }
    }
    if (!loads) return false;

    // Sections are optional, but a zero count with a table offset is refused, which includes
    // extended numbering.
    if (header.e_shnum == 0) return header.e_shoff == 0;
    if (header.e_shentsize != sizeof(ElfW(Shdr)) ||
        !RangeFits(header.e_shoff, header.e_shnum, sizeof(ElfW(Shdr)), size))
        return false;
    if (header.e_shstrndx != SHN_UNDEF && header.e_shstrndx >= header.e_shnum) return false;
    for (std::uint64_t i = 0; i < header.e_shnum; ++i) {
        const auto section = ReadAt<ElfW(Shdr)>(file, header.e_shoff + i * sizeof(ElfW(Shdr)));
        // A NOBITS section has a size but takes no file bytes, so testing its range could reject a
        // whole file.
        if (section.sh_type == SHT_NOBITS || section.sh_type == SHT_NULL) continue;
        if (!RangeFits(section.sh_offset, section.sh_size, 1, size)) return false;
    }
    return true;
}

bool IsWholeSharedObjectFile(const char* path) {
    const auto mapping = FileMapping::Open(path);
    return mapping && IsWholeSharedObject(mapping->bytes());
}

}  // namespace iphlp
