#include "monitor/ui_face/face_cut.h"

#include <dlfcn.h>
#include <hb-subset.h>
#include <hb.h>

#include <memory>

#include "monitor/ui_face/name_table.h"

namespace monitor::ui_face {
namespace {

// HarfBuzz's subsetter, opened for one cut: the shaping library itself is the one Qt already
// uses, while the subsetter's megabyte of code is needed once and then closed again.
class Subsetter {
  public:
    Subsetter() : handle_(::dlopen("libharfbuzz-subset.so.0", RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) return;
        Resolve(create_input_, "hb_subset_input_create_or_fail");
        Resolve(unicode_set_, "hb_subset_input_unicode_set");
        Resolve(destroy_input_, "hb_subset_input_destroy");
        Resolve(subset_, "hb_subset_or_fail");
    }
    ~Subsetter() {
        if (handle_ != nullptr) ::dlclose(handle_);
    }
    Subsetter(const Subsetter&) = delete;
    Subsetter& operator=(const Subsetter&) = delete;

    // The face cut to `characters`, or null.
    hb_face_t* Cut(hb_face_t* face, std::span<const char32_t> characters) const {
        if (create_input_ == nullptr || unicode_set_ == nullptr || destroy_input_ == nullptr ||
            subset_ == nullptr)
            return nullptr;
        hb_subset_input_t* input = create_input_();
        if (input == nullptr) return nullptr;
        hb_set_t* unicodes = unicode_set_(input);
        for (char32_t c : characters) hb_set_add(unicodes, static_cast<hb_codepoint_t>(c));
        hb_face_t* cut = subset_(face, input);
        destroy_input_(input);
        return cut;
    }

  private:
    template <typename Function>
    void Resolve(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(::dlsym(handle_, name));
    }

    void* handle_;
    decltype(&hb_subset_input_create_or_fail) create_input_ = nullptr;
    decltype(&hb_subset_input_unicode_set) unicode_set_ = nullptr;
    decltype(&hb_subset_input_destroy) destroy_input_ = nullptr;
    decltype(&hb_subset_or_fail) subset_ = nullptr;
};

struct BlobDeleter {
    void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};
struct FaceDeleter {
    void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
using Blob = std::unique_ptr<hb_blob_t, BlobDeleter>;
using Face = std::unique_ptr<hb_face_t, FaceDeleter>;

constexpr hb_tag_t kNameTag = HB_TAG('n', 'a', 'm', 'e');

// The face's tables with its naming table replaced by one of `family` alone.
std::optional<std::vector<std::uint8_t>> Renamed(hb_face_t* cut, std::string_view family) {
    // The subsetter's result lists its tables only once written out and read in again.
    const Blob written(hb_face_reference_blob(cut));
    const Face face(hb_face_create(written.get(), 0));
    const Face builder(hb_face_builder_create());
    unsigned int count = hb_face_get_table_tags(face.get(), 0, nullptr, nullptr);
    if (count == 0) return std::nullopt;
    std::vector<hb_tag_t> tags(count);
    hb_face_get_table_tags(face.get(), 0, &count, tags.data());
    for (unsigned int i = 0; i < count; ++i) {
        if (tags[i] == kNameTag) continue;
        const Blob table(hb_face_reference_table(face.get(), tags[i]));
        hb_face_builder_add_table(builder.get(), tags[i], table.get());
    }
    const std::vector<std::uint8_t> names = NameTable(family);
    const Blob name_table(hb_blob_create(reinterpret_cast<const char*>(names.data()),
                                         static_cast<unsigned int>(names.size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    hb_face_builder_add_table(builder.get(), kNameTag, name_table.get());
    const Blob result(hb_face_reference_blob(builder.get()));
    unsigned int size = 0;
    const char* data = hb_blob_get_data(result.get(), &size);
    if (data == nullptr || size == 0) return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

std::optional<std::vector<std::uint8_t>> CutBlob(hb_blob_t* font, const CutRequest& request) {
    if (hb_blob_get_length(font) == 0) return std::nullopt;
    const Face face(hb_face_create(font, 0));
    if (hb_face_get_glyph_count(face.get()) == 0) return std::nullopt;  // not a face
    const Subsetter subsetter;
    const Face cut(subsetter.Cut(face.get(), request.characters));
    if (!cut) return std::nullopt;
    return Renamed(cut.get(), request.family);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> CutFace(std::span<const std::uint8_t> font,
                                                 const CutRequest& request) {
    const Blob blob(hb_blob_create_or_fail(reinterpret_cast<const char*>(font.data()),
                                           static_cast<unsigned int>(font.size()),
                                           HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    if (!blob) return std::nullopt;
    return CutBlob(blob.get(), request);
}

std::optional<std::vector<std::uint8_t>> CutFaceFile(const char* path, const CutRequest& request) {
    // HarfBuzz maps the file; the mapping goes with the blob, before the cut face is used.
    const Blob blob(hb_blob_create_from_file_or_fail(path));
    if (!blob) return std::nullopt;
    return CutBlob(blob.get(), request);
}

}  // namespace monitor::ui_face
