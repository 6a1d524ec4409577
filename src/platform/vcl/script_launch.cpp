#include "platform/vcl/script_launch.h"

#include <algorithm>

namespace vcl {

namespace {

struct KnownTerminal {
    const char* name;
    const char* run_option;  // nullptr: program and arguments follow the terminal's own options
};

// Each takes the rest of its command line as argv words after this option; terminals whose
// option takes one string for a shell to split are left out on purpose.
constexpr KnownTerminal kKnownTerminals[] = {
    {"x-terminal-emulator", "-e"},
    {"gnome-terminal", "--"},
    {"konsole", "-e"},
    {"xfce4-terminal", "-x"},
    {"mate-terminal", "-x"},
    {"terminator", "-x"},
    {"alacritty", "-e"},
    {"kitty", nullptr},
    {"foot", nullptr},
    {"xterm", "-e"},
    {"urxvt", "-e"},
    {"st", "-e"},
};

bool RunsWithoutShell(std::string_view first_bytes) {
    return first_bytes.starts_with("#!") || first_bytes.starts_with(
                                                "\x7f"
                                                "ELF");
}

}  // namespace

std::vector<Terminal> InstalledTerminals(
    const std::function<std::optional<std::string>(std::string_view name)>& find_on_path,
    const std::function<std::string(const std::string& path)>& same_file) {
    std::vector<Terminal> terminals;
    std::vector<std::string> seen;
    for (const KnownTerminal& known : kKnownTerminals) {
        auto path = find_on_path(known.name);
        if (!path) continue;
        std::string key = same_file(*path);
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(std::move(key));
        Terminal terminal{std::move(*path), {}};
        if (known.run_option != nullptr) terminal.run_option.emplace_back(known.run_option);
        terminals.push_back(std::move(terminal));
    }
    return terminals;
}

LaunchPlan PlanScriptLaunch(const std::string& script_path, const ScriptFile& file,
                            const std::optional<Terminal>& terminal, const std::string& argument) {
    if (!file.exists) return {{}, LaunchProblem::kMissing};
    if (!file.runnable) return {{}, LaunchProblem::kNotRunnable};
    if (file.others_may_write) return {{}, LaunchProblem::kWritableByOthers};
    if (!terminal) return {{}, LaunchProblem::kNoTerminal};
    LaunchPlan plan;
    plan.argv.push_back(terminal->path);
    plan.argv.insert(plan.argv.end(), terminal->run_option.begin(), terminal->run_option.end());
    if (!RunsWithoutShell(file.first_bytes)) plan.argv.emplace_back("/bin/sh");
    plan.argv.push_back(script_path);
    plan.argv.push_back(argument);
    return plan;
}

}  // namespace vcl
