#include "settings/settings_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/temp_dir.h"

namespace {

using settings::LauncherSettingsFolder;
using settings::MakePrivateFolder;
using testsupport::TempDir;

struct FolderCase {
    const char* xdg_config_home;
    const char* home;
    const char* folder;
};

TEST(LauncherSettingsFolder, FollowsTheBaseFolderRules) {
    const FolderCase cases[] = {
        {"/home/u/.cfg", "/home/u", "/home/u/.cfg/vesmo"},
        {"/home/u/.cfg/", "/home/u", "/home/u/.cfg/vesmo"},
        {"", "/home/u", "/home/u/.config/vesmo"},
        {"", "/home/u/", "/home/u/.config/vesmo"},
        {"relative/cfg", "/home/u", "/home/u/.config/vesmo"},  // not a base folder
        {"", "/", "/.config/vesmo"},
        {"/", "/home/u", "/vesmo"},
        {"", "", ""},
        {"relative", "also-relative", ""},
    };
    for (const FolderCase& c : cases)
        EXPECT_EQ(LauncherSettingsFolder(c.xdg_config_home, c.home), c.folder)
            << "XDG_CONFIG_HOME=" << c.xdg_config_home << " HOME=" << c.home;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(MakePrivateFolder, MakesMissingFoldersForTheOwnerOnly) {
    TempDir dir;
    const std::string config = dir.File("config");
    const std::string folder = config + "/vesmo";
    EXPECT_EQ(MakePrivateFolder(folder), "");
    EXPECT_EQ(ModeOf(config), 0700u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    // A folder that is already there is used as it is, its mode left as the user set it.
    ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);
    EXPECT_EQ(MakePrivateFolder(folder), "");
    EXPECT_EQ(ModeOf(folder), 0750u);
}

TEST(MakePrivateFolder, SaysWhatStandsInTheWay) {
    TempDir dir;
    const std::string file = dir.File("config");
    std::ofstream(file) << "not a folder";
    EXPECT_EQ(MakePrivateFolder(file + "/vesmo"), file + "/vesmo: Not a directory");
    EXPECT_EQ(MakePrivateFolder(file), file + ": Not a directory");
}

}  // namespace
