// How a socket's owner gets its row name: the application a unit names, its desktop entry, and
// the rule that an entry names only the process it starts (or every process of a sandbox).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "programs/desktop_entries.h"
#include "programs/owners.h"
#include "programs/unit_name.h"

namespace programs {
namespace {

// An empty expected value means that the unit does not belong to an application.
struct UnitCase {
    const char* unit;
    std::optional<UnitApplication> expected;
};

class UnitNames : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitNames, ApplicationOfUnit) {
    const auto got = ApplicationOfUnit(GetParam().unit);
    // Must stop the test on a mismatch, since the lines below dereference the expected value
    // whenever a result came back.
    ASSERT_EQ(got.has_value(), GetParam().expected.has_value()) << GetParam().unit;
    if (got) {
        EXPECT_EQ(got->launcher, GetParam().expected->launcher) << GetParam().unit;
        EXPECT_EQ(got->id, GetParam().expected->id) << GetParam().unit;
    }
}

// Plain hyphens separate launcher, id and number, while a hyphen inside the id is written \x2d, as
// systemd escapes it; hence "firefox-esr" from the third unit. A unit without a launcher part
// gives an empty launcher, and what follows "@" in a service is dropped. "app-1234.scope" holds a
// number but no id, so it names nothing.
INSTANTIATE_TEST_SUITE_P(
    Units, UnitNames,
    ::testing::Values(
        UnitCase{"app-gnome-firefox-1234.scope", UnitApplication{"gnome", "firefox"}},
        UnitCase{"app-flatpak-org.mozilla.firefox-5678.scope",
                 UnitApplication{"flatpak", "org.mozilla.firefox"}},
        UnitCase{"app-gnome-firefox\\x2desr-77.scope", UnitApplication{"gnome", "firefox-esr"}},
        UnitCase{"app-org.kde.konsole-4321.scope", UnitApplication{"", "org.kde.konsole"}},
        UnitCase{"app-org.kde.konsole@ab12cd.service", UnitApplication{"", "org.kde.konsole"}},
        UnitCase{"app-gnome-org.gnome.Nautilus-9.scope",
                 UnitApplication{"gnome", "org.gnome.Nautilus"}},
        UnitCase{"app.slice", std::nullopt}, UnitCase{"session-2.scope", std::nullopt},
        UnitCase{"ssh.service", std::nullopt}, UnitCase{"app-1234.scope", std::nullopt},
        UnitCase{"vte-spawn-0f1e.scope", std::nullopt}, UnitCase{"/", std::nullopt},
        UnitCase{"", std::nullopt}));

// The Japanese name wins over the plain one, and keys of a later group such as a desktop action
// must not replace those of the main group. The program is the file name of the command's first
// word: quotes keep "/opt/t b/thunderbird" together despite its space, giving "thunderbird". Text
// without a [Desktop Entry] group gives no entry.
TEST(DesktopEntry, JapaneseNameIconAndProgram) {
    const auto entry = ParseDesktopEntry(
        "# comment\n[Desktop Entry]\nType=Application\nName=Firefox ESR\nName[ja]=Firefox ESR "
        "ウェブブラウザー\nIcon=firefox-esr\nExec=/usr/lib/firefox-esr/firefox-esr %u\n"
        "[Desktop Action new-window]\nName=New Window\nExec=other\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Firefox ESR ウェブブラウザー");
    EXPECT_EQ(entry->icon, "firefox-esr");
    EXPECT_EQ(entry->program, "firefox-esr");
    const auto plain = ParseDesktopEntry("[Desktop Entry]\nName = Thunderbird\nExec=\"/opt/t b/thunderbird\" %u\n");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name, "Thunderbird");
    EXPECT_EQ(plain->program, "thunderbird");
    EXPECT_FALSE(ParseDesktopEntry("[Other]\nName=x\n"));
    EXPECT_FALSE(ParseDesktopEntry(""));
}

// The user's own folder comes first. Unset values fall back to .local/share under the home folder
// and to the two system folders; the empty element in "/x::/y" is skipped.
TEST(DesktopEntry, DataFoldersInTheDesktopsOrder) {
    EXPECT_EQ(DataFolders(nullptr, "/home/a", nullptr),
              (std::vector<std::string>{"/home/a/.local/share", "/usr/local/share", "/usr/share"}));
    EXPECT_EQ(DataFolders("/d", "/home/a", "/x::/y"), (std::vector<std::string>{"/d", "/x", "/y"}));
}

// Gives each test real desktop files in a folder of its own, removed afterwards. The process id in
// the folder's name keeps test programs running at the same time apart.
class Entries : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("vesmo-entries-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "applications");
        Write("firefox.desktop", "[Desktop Entry]\nName=Firefox\nIcon=firefox\nExec=firefox %u\n");
        Write("org.mozilla.firefox.desktop",
              "[Desktop Entry]\nName=Firefox (Flatpak)\nIcon=org.mozilla.firefox\nExec=/usr/bin/flatpak run org.mozilla.firefox\n");
        Write("xterm.desktop", "[Desktop Entry]\nName=XTerm\nIcon=xterm\nExec=xterm\n");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // test looks for it.
        std::ofstream(folder_ / "applications" / name) << text;
    }
    std::filesystem::path folder_;
};

TEST_F(Entries, FoundOnceAndRemembered) {
    // The first folder does not exist, and the search has to go on to the second.
    DesktopEntries entries({"/nonexistent", folder_.string()});
    ASSERT_NE(entries.Find("firefox"), nullptr);
    EXPECT_EQ(entries.Find("firefox")->icon, "firefox");
    EXPECT_EQ(entries.Find("missing"), nullptr);
    // As a path this would lead to the existing firefox.desktop, so the id must not be able to
    // step out of the folder.
    EXPECT_EQ(entries.Find("../applications/firefox"), nullptr);
    std::filesystem::remove(folder_ / "applications" / "firefox.desktop");
    EXPECT_NE(entries.Find("firefox"), nullptr);  // remembered
}

// The executable and the group go in; the name and icon are what the owner must show.
struct OwnerCase {
    const char* what;
    const char* executable;
    const char* cgroup;
    const char* name;
    const char* icon;
};

// Joins the desktop files of Entries with the case parameter, so the files are in place for every
// case.
class ProcessOwners : public Entries, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(ProcessOwners, NamedByTheEntryOnlyWhenItIsThatProgram) {
    DesktopEntries entries({folder_.string()});
    // Gives "?" for other ids, so the check for "alice" also shows that the process's uid was the
    // one looked up.
    const UserNameFn users = [](std::uint32_t uid) { return uid == 1000 ? "alice" : "?"; };
    const OwnerCase& c = GetParam();
    const Owner owner = OwnerOfProcess({1000, c.executable, c.cgroup}, entries, users);
    EXPECT_EQ(owner.name, c.name) << c.what;
    EXPECT_EQ(owner.icon, c.icon) << c.what;
    EXPECT_EQ(owner.user, "alice");
}

// In xterm's unit the entry's program is "xterm" but the process is "curl", so it keeps its own
// name and gets no icon. "firefox-bin" does not match its entry's program either, which is
// "flatpak"; there the flatpak launcher in the unit name makes the entry apply to it.
INSTANTIATE_TEST_SUITE_P(
    Processes, ProcessOwners,
    ::testing::Values(
        OwnerCase{"the application's own program", "firefox", "app-gnome-firefox-1234.scope",
                  "Firefox", "firefox"},
        OwnerCase{"a sandbox: every process is the application", "firefox-bin",
                  "app-flatpak-org.mozilla.firefox-5678.scope", "Firefox (Flatpak)",
                  "org.mozilla.firefox"},
        OwnerCase{"a tool run in a terminal's unit keeps its own name", "curl",
                  "app-gnome-xterm-99.scope", "curl", ""},
        OwnerCase{"no entry for the unit's application", "foo", "app-gnome-foo-1.scope", "foo", ""},
        OwnerCase{"not an application's unit", "wget", "session-3.scope", "wget", ""},
        OwnerCase{"no group known", "wget", "", "wget", ""}));

// There is no executable to compare here, so the group's application names the socket directly.
// Without a desktop entry its id is the name and the icon stays empty; a group that is no
// application's, or no group at all, leaves the user's name as the row.
TEST_F(Entries, SocketsOfOtherUsersByTheirApplicationElseTheUser) {
    DesktopEntries entries({folder_.string()});
    const UserNameFn users = [](std::uint32_t uid) { return uid == 0 ? "root" : "bob"; };
    EXPECT_EQ(OwnerOfGroup(std::string("app-gnome-firefox-3.scope"), 1001, entries, users),
              (Owner{"Firefox", "firefox", "bob"}));
    EXPECT_EQ(OwnerOfGroup(std::string("app-gnome-unknown-3.scope"), 1001, entries, users),
              (Owner{"unknown", "", "bob"}));
    EXPECT_EQ(OwnerOfGroup(std::string("cron.service"), 0, entries, users),
              (Owner{"ユーザー root", "", "root"}));
    EXPECT_EQ(OwnerOfGroup(std::nullopt, 1001, entries, users), (Owner{"ユーザー bob", "", "bob"}));
}

}  // namespace
}  // namespace programs
