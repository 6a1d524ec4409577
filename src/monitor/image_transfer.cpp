#include "monitor/image_transfer.h"

#include <cstdint>
#include <cstdlib>

#include "settings/key_list.h"
#include "settings/profile_file.h"

namespace monitor {

namespace {

// Measured side by side (bench/process): at the design size the socket costs the process and its
// X server less; at twice the design's width and height both cost more.
constexpr std::int64_t kLargestSocketArea = std::int64_t{2} *
                                            settings::DefaultInt(settings::Setting::kWidth) *
                                            settings::DefaultInt(settings::Setting::kHeight);

std::int32_t StoredInteger(const settings::ProfileFile& file, settings::Setting key) {
    const settings::KeySpec& spec = settings::kSettingsKeys[settings::Index(key)];
    return file.ReadInteger(spec.name.section, spec.name.key, settings::DefaultInt(key));
}

}  // namespace

bool SendsPixelsThroughSocket(int outer_width, int outer_height) {
    if (outer_width <= 0 || outer_height <= 0) return true;  // the window makes it its least
    return std::int64_t{outer_width} * outer_height <= kLargestSocketArea;
}

void ChooseImageTransfer(const std::string& settings_path) {
    if (std::getenv(kNoSharedImagesVariable) != nullptr) return;
    const settings::ProfileFile file = settings::ProfileFile::Load(settings_path);
    const int width = StoredInteger(file, settings::Setting::kWidth);
    const int height = StoredInteger(file, settings::Setting::kHeight);
    if (SendsPixelsThroughSocket(width, height)) ::setenv(kNoSharedImagesVariable, "1", 0);
}

}  // namespace monitor
