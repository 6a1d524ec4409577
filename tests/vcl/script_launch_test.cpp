/*
 * Checks how a script launch is put together: which terminals are found, what argument list is
 * planned for a script, and whether another user could have changed that script. The first two
 * questions are asked with plain values and lambdas, so those tests start no program and read no
 * disk. The last one needs real owners and modes, so it builds a small folder tree under /tmp for
 * each case and runs only as root. Most checks are tables whose `what` text names the failing row.
 */
#include "platform/vcl/script_launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace vcl {
namespace {

using Argv = std::vector<std::string>;

// The expected list is the terminal's path, its run option if it has one, /bin/sh if the file
// starts with neither #! nor the ELF mark, the script and the address. So a plain file in kitty,
// which has no option, gives four words, and in the desktop's terminal five.
TEST(PlanScriptLaunch, TheTerminalRunsTheScriptWithTheAddressAsItsOneArgument) {
    const Terminal desktop{"/usr/bin/x-terminal-emulator", {"-e"}};
    const Terminal kitty{"/usr/bin/kitty", {}};
    // The values in order: the file exists, it may be executed, and its first bytes, here four. A
    // fourth flag, set in one row below, says others may write it.
    const ScriptFile shebang{true, true, "#!/b"};
    // The literal is split because a \x escape takes in every hex digit that follows, and the E of
    // ELF is one.
    const ScriptFile elf{true, true,
                         "\x7f"
                         "ELF"};
    const ScriptFile plain{true, true, "ping"};
    const ScriptFile empty{true, true, ""};
    const struct {
        const char* what;
        ScriptFile file;
        std::optional<Terminal> terminal;
        Argv argv;
        std::optional<LaunchProblem> problem;
    } cases[] = {
        {"a #! script runs itself",
         shebang,
         desktop,
         {"/usr/bin/x-terminal-emulator", "-e", "/w/ping.bat", "10.0.0.7"},
         std::nullopt},
        {"a program runs itself",
         elf,
         desktop,
         {"/usr/bin/x-terminal-emulator", "-e", "/w/ping.bat", "10.0.0.7"},
         std::nullopt},
        {"no #! line: through /bin/sh",
         plain,
         desktop,
         {"/usr/bin/x-terminal-emulator", "-e", "/bin/sh", "/w/ping.bat", "10.0.0.7"},
         std::nullopt},
        {"an empty file: through /bin/sh",
         empty,
         desktop,
         {"/usr/bin/x-terminal-emulator", "-e", "/bin/sh", "/w/ping.bat", "10.0.0.7"},
         std::nullopt},
        {"a terminal without a run option",
         plain,
         kitty,
         {"/usr/bin/kitty", "/bin/sh", "/w/ping.bat", "10.0.0.7"},
         std::nullopt},
        {"missing", ScriptFile{false, false, ""}, desktop, {}, LaunchProblem::kMissing},
        {"not executable", ScriptFile{true, false, ""}, desktop, {}, LaunchProblem::kNotRunnable},
        {"no terminal", shebang, std::nullopt, {}, LaunchProblem::kNoTerminal},
        {"another user could have written it",
         ScriptFile{true, true, "#!/b", true},
         desktop,
         {},
         LaunchProblem::kWritableByOthers},
        {"missing beats no terminal",
         ScriptFile{false, false, ""},
         std::nullopt,
         {},
         LaunchProblem::kMissing},
    };
    for (const auto& c : cases) {
        const LaunchPlan plan = PlanScriptLaunch("/w/ping.bat", c.file, c.terminal, "10.0.0.7");
        EXPECT_EQ(plan.argv, c.argv) << c.what;
        // Both fields are compared in each row, so a refused launch must also leave argv empty,
        // and a planned one must carry no problem.
        EXPECT_EQ(plan.problem, c.problem) << c.what;
    }
}

// The argument must arrive as a single element with its blanks, semicolon and $( ) untouched. The
// shell here is given a script path, not a command line with -c, so it hands the words after that
// path to the script as parameters and does not parse them as code.
TEST(PlanScriptLaunch, AnArgumentWithShellCharactersStaysOneWord) {
    const LaunchPlan plan = PlanScriptLaunch("/w/ping.bat", ScriptFile{true, true, "echo"},
                                             Terminal{"/t", {"-e"}}, "1; rm -rf ~ $(x)");
    EXPECT_EQ(plan.argv, (Argv{"/t", "-e", "/bin/sh", "/w/ping.bat", "1; rm -rf ~ $(x)"}));
}

// Duplicates are judged by the file a path leads to. In the foot row x-terminal-emulator resolves
// to /usr/bin/foot, so the later foot entry is dropped, yet the kept entry has the unresolved path
// and -e, the option that goes with the name it is started by.
TEST(InstalledTerminals, TheDesktopsChoiceFirstThenEveryKnownTerminalOnThePathOnce) {
    using Found = std::vector<std::pair<std::string, Argv>>;
    const struct {
        const char* what;
        // Program name to full path; a name not listed counts as not installed.
        std::map<std::string, std::string> on_path;
        std::map<std::string, std::string> links;  // path -> the file it names
        Found found;
    } cases[] = {
        {"the desktop's choice, then the others in their order",
         {{"x-terminal-emulator", "/usr/bin/x-terminal-emulator"}, {"xterm", "/usr/bin/xterm"}},
         {},
         {{"/usr/bin/x-terminal-emulator", {"-e"}}, {"/usr/bin/xterm", {"-e"}}}},
        {"GNOME's terminal takes argv after --",
         {{"gnome-terminal", "/usr/bin/gnome-terminal"}, {"xterm", "/usr/bin/xterm"}},
         {},
         {{"/usr/bin/gnome-terminal", {"--"}}, {"/usr/bin/xterm", {"-e"}}}},
        {"xfce's terminal takes argv after -x",
         {{"xfce4-terminal", "/usr/bin/xfce4-terminal"}},
         {},
         {{"/usr/bin/xfce4-terminal", {"-x"}}}},
        {"xterm", {{"xterm", "/opt/bin/xterm"}}, {}, {{"/opt/bin/xterm", {"-e"}}}},
        {"foot takes argv as is", {{"foot", "/usr/bin/foot"}}, {}, {{"/usr/bin/foot", {}}}},
        {"the desktop's choice is foot: foot is not tried again",
         {{"x-terminal-emulator", "/usr/bin/x-terminal-emulator"},
          {"foot", "/usr/bin/foot"},
          {"xterm", "/usr/bin/xterm"}},
         {{"/usr/bin/x-terminal-emulator", "/usr/bin/foot"}},
         {{"/usr/bin/x-terminal-emulator", {"-e"}}, {"/usr/bin/xterm", {"-e"}}}},
        {"none", {{"bash", "/bin/bash"}}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto terminals = InstalledTerminals(
            [&](std::string_view name) -> std::optional<std::string> {
                // The map is keyed by std::string, and its find does not accept a string_view.
                const auto found = c.on_path.find(std::string(name));
                if (found == c.on_path.end()) return std::nullopt;
                return found->second;
            },
            [&](const std::string& path) {
                const auto link = c.links.find(path);
                // A path without an entry is no link and stands for itself.
                return link == c.links.end() ? path : link->second;
            });
        // Pairs can be compared and printed by the test library, and the vector comparison checks
        // the order of the terminals too.
        Found found;
        for (const Terminal& terminal : terminals)
            found.emplace_back(terminal.path, terminal.run_option);
        EXPECT_EQ(found, c.found) << c.what;
    }
}

// Whose script would run, for an unprivileged user (65534): the script, the folder it is in and
// the folder above, each with an owner ("user", "root" or "other", another user) and a mode.
struct Place {
    const char* owner;
    mode_t mode;
};
struct WriterCase {
    const char* what;
    // Outermost first, so a row reads down the path: {"user", 0777}, {"user", 0700}, {"user",
    // 0700} opens only the upper folder to everyone.
    Place above, folder, script;
    bool others_may_write;
    // That folder is the user's with mode 0700, so the answer must come from the link's owner or
    // from the place the link leads to.
    bool linked_from_a_private_folder = false;  // the name is a link there to the script
    const char* link_owner = "user";
};

// A place counts against the script if its owner is neither the user nor root, or if group or
// others have a write bit: 0775 and 0722 both do. A sticky folder such as 01777 is the exception,
// since there other users cannot rename or delete an entry they do not own; the script's own owner
// then decides.
TEST(OthersMayWrite, OnlyTheUsersOrRootsFilesAndFoldersAreTrusted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    constexpr uid_t kUser = 65534;
    const auto uid_of = [](const char* owner) -> uid_t {
        const std::string who = owner;
        // "other" becomes 65533, neither the user nor root.
        return who == "user" ? kUser : who == "root" ? 0 : kUser - 1;
    };
    const WriterCase cases[] = {
        {"the user's private folder", {"user", 0755}, {"user", 0700}, {"user", 0700}, false},
        {"root's script", {"root", 0755}, {"root", 0755}, {"root", 0755}, false},
        {"a folder anyone may write", {"user", 0755}, {"user", 0777}, {"user", 0700}, true},
        {"a folder the group may write", {"user", 0755}, {"user", 0775}, {"user", 0700}, true},
        {"a sticky shared folder, the user's script",
         {"root", 0755},
         {"root", 01777},
         {"user", 0700},
         false},
        {"a sticky shared folder, another's script",
         {"root", 0755},
         {"root", 01777},
         {"other", 0755},
         true},
        {"a script others may write", {"user", 0755}, {"user", 0700}, {"user", 0722}, true},
        {"another user's folder", {"user", 0755}, {"other", 0755}, {"user", 0700}, true},
        {"a folder above anyone may write", {"user", 0777}, {"user", 0700}, {"user", 0700}, true},
        {"a link to a script in a folder anyone may write",
         {"user", 0755},
         {"user", 0777},
         {"user", 0700},
         true,
         true},
        {"a link to the user's script",
         {"user", 0755},
         {"user", 0700},
         {"user", 0700},
         false,
         true},
        {"another user's link to the user's script",
         {"user", 0755},
         {"user", 0700},
         {"user", 0700},
         true,
         true,
         "other"},
    };
    for (const WriterCase& c : cases) {
        // An array, not a pointer to a literal, because mkdtemp writes the name into it; each case
        // starts with a fresh pattern and so gets its own tree.
        char pattern[] = "/tmp/vesmo-writers-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        const std::string root = pattern;
        const std::string above = root + "/above";
        const std::string folder = above + "/folder";
        const std::string script = folder + "/ping.bat";
        ASSERT_EQ(::mkdir(above.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its owner and mode are set.
        std::ofstream(script) << "#!/bin/sh\n";
        for (const auto& [path, place] :
             {std::pair{script, c.script}, {folder, c.folder}, {above, c.above}}) {
            ASSERT_EQ(::chown(path.c_str(), uid_of(place.owner), uid_of(place.owner)), 0);
            // The modes are set here and not by mkdir, whose mode is cut by the process's umask:
            // under 022 a wanted 0777 would become 0755 and the row would test nothing.
            ASSERT_EQ(::chmod(path.c_str(), place.mode), 0);
        }
        ::chmod(root.c_str(), 0755);
        std::string started = script;
        if (c.linked_from_a_private_folder) {
            const std::string own = root + "/own";
            ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
            ASSERT_EQ(::chown(own.c_str(), kUser, kUser), 0);
            started = own + "/ping.bat";
            ASSERT_EQ(::symlink(script.c_str(), started.c_str()), 0);
            // lchown changes the link itself. chown would follow it and give the script the link's
            // owner, so the last row would no longer have the user's script behind another user's
            // link.
            ASSERT_EQ(::lchown(started.c_str(), uid_of(c.link_owner), uid_of(c.link_owner)), 0);
        }
        // The test runs as root, so the user to judge for is passed in and not taken from the
        // process.
        EXPECT_EQ(OthersMayWrite(started, kUser), c.others_may_write) << c.what;
        // A link in the tree is removed as a link, without being followed.
        std::filesystem::remove_all(root);
    }
}

}  // namespace
}  // namespace vcl
