/*
 * Table-driven checks of how a script launch is planned and how its terminal is picked. The inputs
 * are plain values, so these tests need no script on disk and no terminal installed. A terminal is
 * a path plus the option words that must stand between that path and the command, and the expected
 * argv lists spell out that order: terminal, option, optional /bin/sh, script, address.
 */
#include "platform/vcl/script_launch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vcl {
namespace {

using Argv = std::vector<std::string>;

TEST(PlanScriptLaunch, TheTerminalRunsTheScriptWithTheAddressAsItsOneArgument) {
    const Terminal desktop{"/usr/bin/x-terminal-emulator", {"-e"}};
    const Terminal kitty{"/usr/bin/kitty", {}};
    // The flags are presence, then permission to run, as the "missing" and "not executable" rows
    // show; the string holds the file's first bytes.
    const ScriptFile shebang{true, true, "#!/b"};
    // The literal is split because a hex escape takes in each hex digit after it: joined, the E of
    // ELF would become part of the escape.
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
        // A row that expects a problem also expects an empty argv, so a failed plan leaves nothing
        // to run.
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
        {"missing beats no terminal",
         ScriptFile{false, false, ""},
         std::nullopt,
         {},
         LaunchProblem::kMissing},
    };
    for (const auto& c : cases) {
        const LaunchPlan plan = PlanScriptLaunch("/w/ping.bat", c.file, c.terminal, "10.0.0.7");
        EXPECT_EQ(plan.argv, c.argv) << c.what;
        EXPECT_EQ(plan.problem, c.problem) << c.what;
    }
}

// The address is one argv element, and /bin/sh gets a script path rather than a command string, so
// the semicolon and $(x) reach the script as text.
TEST(PlanScriptLaunch, AnArgumentWithShellCharactersStaysOneWord) {
    const LaunchPlan plan = PlanScriptLaunch("/w/ping.bat", ScriptFile{true, true, "echo"},
                                             Terminal{"/t", {"-e"}}, "1; rm -rf ~ $(x)");
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(plan.argv, (Argv{"/t", "-e", "/bin/sh", "/w/ping.bat", "1; rm -rf ~ $(x)"}));
}

// Rows with two entries fix the precedence: xterm is present in both, yet loses to
// x-terminal-emulator and to gnome-terminal.
TEST(ChooseTerminal, TheDesktopsChoiceFirstThenAKnownTerminalOnThePath) {
    const struct {
        const char* what;
        std::map<std::string, std::string> on_path;
        std::optional<std::string> path;
        Argv run_option;
    } cases[] = {
        {"the desktop's choice",
         {{"x-terminal-emulator", "/usr/bin/x-terminal-emulator"}, {"xterm", "/usr/bin/xterm"}},
         "/usr/bin/x-terminal-emulator",
         {"-e"}},
        {"GNOME's terminal takes argv after --",
         {{"gnome-terminal", "/usr/bin/gnome-terminal"}, {"xterm", "/usr/bin/xterm"}},
         "/usr/bin/gnome-terminal",
         {"--"}},
        {"xfce's terminal takes argv after -x",
         {{"xfce4-terminal", "/usr/bin/xfce4-terminal"}},
         "/usr/bin/xfce4-terminal",
         {"-x"}},
        {"xterm", {{"xterm", "/opt/bin/xterm"}}, "/opt/bin/xterm", {"-e"}},
        {"foot takes argv as is", {{"foot", "/usr/bin/foot"}}, "/usr/bin/foot", {}},
        {"none", {{"bash", "/bin/bash"}}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        const auto terminal =
            ChooseTerminal([&](std::string_view name) -> std::optional<std::string> {
                // The map's default comparator takes only std::string, so the view is converted
                // first.
                const auto found = c.on_path.find(std::string(name));
                if (found == c.on_path.end()) return std::nullopt;
                return found->second;
            });
        // This must be an ASSERT, since the lines below dereference both optionals.
        ASSERT_EQ(terminal.has_value(), c.path.has_value()) << c.what;
        if (!terminal) continue;
        EXPECT_EQ(terminal->path, *c.path) << c.what;
        EXPECT_EQ(terminal->run_option, c.run_option) << c.what;
    }
}

}  // namespace
}  // namespace vcl
