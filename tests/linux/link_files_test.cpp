#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/linux/fs_root.h"
#include "platform/linux/link_details.h"
#include "support/temp_dir.h"

namespace vesmo::linux_iphlp {
namespace {

namespace fs = std::filesystem;

TEST(FsRoot, PrefixesAbsolutePaths) {
    EXPECT_EQ(FsRoot().Path("/proc/net/dev"), "/proc/net/dev");
    EXPECT_EQ(FsRoot("/tmp/fixture/").Path("/proc/net/dev"), "/tmp/fixture/proc/net/dev");
    EXPECT_EQ(FsRoot("/tmp/fixture").Path("etc/resolv.conf"), "/tmp/fixture/etc/resolv.conf");
    EXPECT_TRUE(FsRoot::FromVariable(nullptr).IsRealRoot());
    EXPECT_TRUE(FsRoot::FromVariable("").IsRealRoot());
    EXPECT_TRUE(FsRoot::FromVariable("/").IsRealRoot());
    EXPECT_EQ(FsRoot::FromVariable("/srv/t").prefix(), "/srv/t");
}

TEST(ParseSysfsSpeed, ReadsMbpsAndRejectsUnknown) {
    EXPECT_EQ(ParseSysfsSpeed("1000\n"), 1000);
    EXPECT_EQ(ParseSysfsSpeed("100000\n"), 100000);
    EXPECT_EQ(ParseSysfsSpeed("-1\n"), std::nullopt);
    EXPECT_EQ(ParseSysfsSpeed("0\n"), std::nullopt);
    EXPECT_EQ(ParseSysfsSpeed(""), std::nullopt);
    EXPECT_EQ(ParseSysfsSpeed("4294967295\n"), std::nullopt);
}

// A fixture tree standing for /sys, for links the ethtool ioctl does not know (no such link in
// this namespace), so only the files answer.
class SysfsFixture : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(tree_.path().empty()); }
    void AddLink(const std::string& name, const std::string& ifindex, const std::string& speed,
                 const std::string& driver) {
        fs::path link = tree_.File("sys/class/net/" + name);
        fs::create_directories(link / "device");
        std::ofstream(link / "ifindex") << ifindex;
        if (!speed.empty()) std::ofstream(link / "speed") << speed;
        if (!driver.empty()) {
            fs::create_directories(tree_.File("sys/bus/pci/drivers/" + driver));
            fs::create_symlink("../../../../bus/pci/drivers/" + driver, link / "device/driver");
        }
    }
    testsupport::TempDir tree_;
};

TEST_F(SysfsFixture, ReadsSpeedAndDriverOfTheLinkWithTheSameIndex) {
    AddLink("vesmo-nope0", "9\n", "2500\n", "igc");
    FsRoot root(tree_.path());
    LinkDetails details(root);
    EXPECT_EQ(details.SpeedMbps("vesmo-nope0", 9), 2500);
    EXPECT_EQ(details.DriverName("vesmo-nope0", 9), "igc");
}

TEST_F(SysfsFixture, IgnoresALinkOfTheSameNameWithAnotherIndex) {
    // sysfs mounted for another namespace shows that namespace's link of the same name.
    AddLink("vesmo-nope1", "4\n", "1000\n", "e1000e");
    FsRoot root(tree_.path());
    LinkDetails details(root);
    EXPECT_EQ(details.SpeedMbps("vesmo-nope1", 7), std::nullopt);
    EXPECT_EQ(details.DriverName("vesmo-nope1", 7), "");
}

TEST_F(SysfsFixture, UnknownSpeedAndMissingDriverGiveNothing) {
    AddLink("vesmo-nope2", "5\n", "-1\n", "");
    FsRoot root(tree_.path());
    LinkDetails details(root);
    EXPECT_EQ(details.SpeedMbps("vesmo-nope2", 5), std::nullopt);
    EXPECT_EQ(details.DriverName("vesmo-nope2", 5), "");
}

}  // namespace
}  // namespace vesmo::linux_iphlp
