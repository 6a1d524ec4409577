#include "monitor/image_transfer.h"

#include <cstdint>
#include <cstdlib>
#include <variant>

#include "settings/key_list.h"
#include "settings/key_table.h"

namespace monitor {

namespace {

// Measured side by side (bench/process): at the design size the socket costs the process and its
// X server less; at twice the design's width and height both cost more.
constexpr std::int64_t kLargestSocketArea = std::int64_t{2} *
                                            settings::DefaultInt(settings::Setting::kWidth) *
                                            settings::DefaultInt(settings::Setting::kHeight);

// Read as start-up reads the key, its listed default where the file has none.
std::int32_t StoredInteger(const settings::ProfileFile& file, settings::Setting key) {
    const auto& listed = settings::kSettingsKeys[settings::Index(key)];
    return std::get<std::int32_t>(
        settings::ReadValue(file, listed.name, listed.type, settings::ConstantDefault(listed)));
}

// True when a window of this outer size costs less without shared memory.
bool SendsPixelsThroughSocket(std::int32_t outer_width, std::int32_t outer_height) {
    if (outer_width <= 0 || outer_height <= 0) return true;  // the window makes it its least
    return std::int64_t{outer_width} * outer_height <= kLargestSocketArea;
}

}  // namespace

void ChooseImageTransfer(const settings::ProfileFile& settings_file) {
    if (std::getenv(kNoSharedImagesVariable) != nullptr) return;
    if (SendsPixelsThroughSocket(StoredInteger(settings_file, settings::Setting::kWidth),
                                 StoredInteger(settings_file, settings::Setting::kHeight)))
        ::setenv(kNoSharedImagesVariable, "1", 0);
}

}  // namespace monitor
