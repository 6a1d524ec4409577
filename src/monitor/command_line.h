// What the command line asks before any window exists: a usage or version text, the launcher's
// settings folder, and which display platform to run on. Plain rules, no Qt.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace monitor {

// kUnknownOption: an option that is neither the program's nor Qt's (a typing slip, or a habit
// from other programs): the usage goes to standard error instead of starting the window.
enum class EarlyCommand { kRun, kHelp, kVersion, kUsage, kUsageJson, kUnknownOption, kPrograms,
                          kBadArguments };

// `vesmo --programs [--seconds N] [--json]`: which programs use the network, measured over N
// seconds without a window.
inline constexpr const char* kProgramsOption = "--programs";
struct ProgramsRequest {
    double seconds = 2.0;
    bool json = false;
};

// Given by the installed desktop entry: the settings file goes to the user's configuration
// folder instead of the folder the launcher happened to start the program in.
inline constexpr const char* kLauncherOption = "--from-launcher";

struct LaunchOptions {
    EarlyCommand command = EarlyCommand::kRun;
    bool settings_in_config_folder = false;
    // The arguments to hand on (the program's name first), without the launcher option.
    std::vector<std::string> args;
    std::string unknown_option;  // with kUnknownOption
    ProgramsRequest programs;    // with kPrograms
    std::string error;           // with kBadArguments: what was wrong, for standard error
};

// argv with the program's name first. "--help" (or "-h"), "--version" or "--usage" as the only
// argument, or "--usage --json", end the program with its text; "--programs" first, with its own
// options after it, measures the programs; an option that is neither the program's nor one of
// Qt's ends it with the usage as an error; every other argument list runs it.
LaunchOptions ParseLaunchOptions(const std::vector<std::string>& argv);

std::string UsageText();
std::string VersionText();

// Reads an environment variable; empty when unset.
using EnvironmentLookup = std::function<std::string(const char* name)>;

enum class PlatformChoice { kQtDefault, kXcb, kWayland };

// On a Wayland session the program runs on XWayland, where its window can stay on top, be
// placed and be minimised to the tray; a platform the user chose (QT_QPA_PLATFORM, -platform)
// is left alone. kWayland: a Wayland session without XWayland.
PlatformChoice ChoosePlatform(const EnvironmentLookup& env, const std::vector<std::string>& argv);

// Said once on standard error when the program runs on Wayland itself: for want of XWayland, or
// (with XWayland there) because the platform was chosen.
std::string WaylandLimitsText(bool xwayland_present);

}  // namespace monitor
