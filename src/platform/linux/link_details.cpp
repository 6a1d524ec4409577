#include "platform/linux/link_details.h"

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <charconv>
#include <cstring>
#include <vector>

namespace vesmo::linux_iphlp {

namespace {
// ETHTOOL_GLINKSETTINGS: the base, then room for the three link mode masks (at most 127 words
// each, since the word count is a signed byte).
constexpr std::size_t kMaxMaskWords = 127;
struct alignas(8) LinkSettingsBuffer {
    std::uint8_t bytes[sizeof(ethtool_link_settings) + 3 * kMaxMaskWords * sizeof(std::uint32_t)];
};

ethtool_link_settings BaseOf(const LinkSettingsBuffer& buffer) {
    ethtool_link_settings base;
    std::memcpy(&base, buffer.bytes, sizeof base);
    return base;
}

LinkSettingsBuffer RequestOf(std::int8_t mask_words) {
    LinkSettingsBuffer buffer{};
    ethtool_link_settings base{};
    base.cmd = ETHTOOL_GLINKSETTINGS;
    base.link_mode_masks_nwords = mask_words;
    std::memcpy(buffer.bytes, &base, sizeof base);
    return buffer;
}
}  // namespace

LinkDetails::LinkDetails(const FsRoot& root)
    : root_(root), socket_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    if (!socket_) socket_ = base::UniqueFd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
}

bool LinkDetails::Ethtool(const std::string& name, void* command) const {
    if (!socket_ || name.empty() || name.size() >= IFNAMSIZ) return false;
    ifreq request{};
    std::memcpy(request.ifr_name, name.data(), name.size());
    request.ifr_data = static_cast<char*>(command);
    return ::ioctl(socket_.get(), SIOCETHTOOL, &request) == 0;
}

bool LinkDetails::SysfsShowsLink(const std::string& name, std::uint32_t index) const {
    auto content = ReadTextFile(root_, "/sys/class/net/" + name + "/ifindex");
    if (!content) return false;
    std::uint32_t shown = 0;
    auto [end, ec] = std::from_chars(content->data(), content->data() + content->size(), shown);
    return ec == std::errc() && shown == index;
}

std::optional<std::int64_t> ParseSysfsSpeed(const std::string& content) {
    std::int64_t mbps = 0;
    auto [end, ec] = std::from_chars(content.data(), content.data() + content.size(), mbps);
    if (ec != std::errc() || end == content.data()) return std::nullopt;
    if (mbps <= 0 || mbps >= 0xFFFFFFFFll) return std::nullopt;
    return mbps;
}

std::optional<std::int64_t> LinkDetails::SpeedMbps(const std::string& name,
                                                   std::uint32_t index) const {
    // The first call only learns how many words the link mode masks take (given back negated).
    LinkSettingsBuffer settings = RequestOf(0);
    if (Ethtool(name, settings.bytes) && BaseOf(settings).link_mode_masks_nwords < 0) {
        int words = -BaseOf(settings).link_mode_masks_nwords;
        if (words > 0 && static_cast<std::size_t>(words) <= kMaxMaskWords) {
            settings = RequestOf(static_cast<std::int8_t>(words));
            if (Ethtool(name, settings.bytes)) {
                std::uint32_t speed = BaseOf(settings).speed;
                if (speed == 0 || speed == static_cast<std::uint32_t>(SPEED_UNKNOWN))
                    return std::nullopt;
                return static_cast<std::int64_t>(speed);
            }
        }
    }
    if (!SysfsShowsLink(name, index)) return std::nullopt;
    auto content = ReadTextFile(root_, "/sys/class/net/" + name + "/speed");
    if (!content) return std::nullopt;
    return ParseSysfsSpeed(*content);
}

std::string LinkDetails::DriverName(const std::string& name, std::uint32_t index) const {
    ethtool_drvinfo info{};
    info.cmd = ETHTOOL_GDRVINFO;
    if (Ethtool(name, &info)) {
        std::size_t n = strnlen(info.driver, sizeof info.driver);
        if (n > 0) return std::string(info.driver, n);
    }
    if (!SysfsShowsLink(name, index)) return {};
    auto target = ReadLinkTarget(root_, "/sys/class/net/" + name + "/device/driver");
    if (!target) return {};
    auto slash = target->rfind('/');
    return slash == std::string::npos ? *target : target->substr(slash + 1);
}

bool LinkDetails::HasDevice(const std::string& name, std::uint32_t index) const {
    return SysfsShowsLink(name, index) &&
           ReadLinkTarget(root_, "/sys/class/net/" + name + "/device").has_value();
}

}  // namespace vesmo::linux_iphlp
