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
    const ScriptFile shebang{true, true, "#!/b"};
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

TEST(PlanScriptLaunch, AnArgumentWithShellCharactersStaysOneWord) {
    const LaunchPlan plan = PlanScriptLaunch("/w/ping.bat", ScriptFile{true, true, "echo"},
                                             Terminal{"/t", {"-e"}}, "1; rm -rf ~ $(x)");
    EXPECT_EQ(plan.argv, (Argv{"/t", "-e", "/bin/sh", "/w/ping.bat", "1; rm -rf ~ $(x)"}));
}

TEST(InstalledTerminals, TheDesktopsChoiceFirstThenEveryKnownTerminalOnThePathOnce) {
    using Found = std::vector<std::pair<std::string, Argv>>;
    const struct {
        const char* what;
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
                const auto found = c.on_path.find(std::string(name));
                if (found == c.on_path.end()) return std::nullopt;
                return found->second;
            },
            [&](const std::string& path) {
                const auto link = c.links.find(path);
                return link == c.links.end() ? path : link->second;
            });
        Found found;
        for (const Terminal& terminal : terminals)
            found.emplace_back(terminal.path, terminal.run_option);
        EXPECT_EQ(found, c.found) << c.what;
    }
}

}  // namespace
}  // namespace vcl
