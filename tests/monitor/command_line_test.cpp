#include "monitor/command_line.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using monitor::ChoosePlatform;
using monitor::EarlyCommand;
using monitor::ParseLaunchOptions;
using monitor::PlatformChoice;

struct ArgsCase {
    std::vector<std::string> argv;
    EarlyCommand command;
    bool config_folder;
    std::vector<std::string> handed_on;
};

TEST(ParseLaunchOptions, HelpAndVersionOnlyAsTheOneArgumentUnknownOptionsNever) {
    const ArgsCase cases[] = {
        {{"vesmo"}, EarlyCommand::kRun, false, {"vesmo"}},
        {{"vesmo", "--help"}, EarlyCommand::kHelp, false, {"vesmo", "--help"}},
        {{"vesmo", "--version"}, EarlyCommand::kVersion, false, {"vesmo", "--version"}},
        {{"vesmo", "--usage"}, EarlyCommand::kUsage, false, {"vesmo", "--usage"}},
        {{"vesmo", "--usage", "--json"}, EarlyCommand::kUsageJson, false, {"vesmo", "--usage", "--json"}},
        // "--json" belongs to "--usage" alone.
        {{"vesmo", "--json", "--usage"}, EarlyCommand::kUnknownOption, false, {"vesmo", "--json", "--usage"}},
        {{"vesmo", "--json"}, EarlyCommand::kUnknownOption, false, {"vesmo", "--json"}},
        {{"vesmo", "--usage", "--json", "x"}, EarlyCommand::kRun, false, {"vesmo", "--usage", "--json", "x"}},
        // Two arguments are ignored as a whole, as any two are.
        {{"vesmo", "--help", "x"}, EarlyCommand::kRun, false, {"vesmo", "--help", "x"}},
        {{"vesmo", "-h"}, EarlyCommand::kHelp, false, {"vesmo", "-h"}},
        {{"vesmo", "-h", "x"}, EarlyCommand::kRun, false, {"vesmo", "-h", "x"}},
        // Options of neither the program nor Qt: the usage, as an error.
        {{"vesmo", "--helpme"}, EarlyCommand::kUnknownOption, false, {"vesmo", "--helpme"}},
        {{"vesmo", "-x"}, EarlyCommand::kUnknownOption, false, {"vesmo", "-x"}},
        {{"vesmo", "00-A0-C9-12-34-56", "--verbose"},
         EarlyCommand::kUnknownOption,
         false,
         {"vesmo", "00-A0-C9-12-34-56", "--verbose"}},
        // Qt's own options, with their values, still reach Qt.
        {{"vesmo", "-platform", "offscreen"},
         EarlyCommand::kRun,
         false,
         {"vesmo", "-platform", "offscreen"}},
        {{"vesmo", "--platform=xcb", "-style=fusion", "-display", ":1", "-reverse"},
         EarlyCommand::kRun,
         false,
         {"vesmo", "--platform=xcb", "-style=fusion", "-display", ":1", "-reverse"}},
        {{"vesmo", "-"}, EarlyCommand::kRun, false, {"vesmo", "-"}},
        {{"vesmo", "00-a0-c9-12-34-56"}, EarlyCommand::kRun, false, {"vesmo", "00-a0-c9-12-34-56"}},
        // The launcher's option is taken out, so a named adapter is still the one argument.
        {{"vesmo", "--from-launcher"}, EarlyCommand::kRun, true, {"vesmo"}},
        {{"vesmo", "--from-launcher", "00-A0-C9-12-34-56"},
         EarlyCommand::kRun,
         true,
         {"vesmo", "00-A0-C9-12-34-56"}},
        {{"vesmo", "--from-launcher", "--version"},
         EarlyCommand::kVersion,
         true,
         {"vesmo", "--version"}},
        // Only an option, never the program's own name.
        {{"--from-launcher"}, EarlyCommand::kRun, false, {"--from-launcher"}},
    };
    for (const ArgsCase& c : cases) {
        const monitor::LaunchOptions options = ParseLaunchOptions(c.argv);
        EXPECT_EQ(options.command, c.command) << testing::PrintToString(c.argv);
        EXPECT_EQ(options.settings_in_config_folder, c.config_folder)
            << testing::PrintToString(c.argv);
        EXPECT_EQ(options.args, c.handed_on);
    }
}

TEST(UsageText, IsJapaneseAndNamesTheOptions) {
    const std::string usage = monitor::UsageText();
    EXPECT_EQ(usage.rfind("使い方: vesmo", 0), 0u);
    for (const char* word :
         {"--help", "--version", "--usage", "--from-launcher", "vesmo0.ini", "XDG_CONFIG_HOME",
          "usage.sqlite3"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    EXPECT_EQ(usage.back(), '\n');
}

using Env = std::map<std::string, std::string>;

struct PlatformCase {
    Env env;
    std::vector<std::string> argv;
    PlatformChoice choice;
};

TEST(ChoosePlatform, AWaylandSessionRunsOnXWaylandUnlessAPlatformIsChosen) {
    const PlatformCase cases[] = {
        {{{"DISPLAY", ":0"}}, {"vesmo"}, PlatformChoice::kQtDefault},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, {"vesmo"}, PlatformChoice::kXcb},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}}, {"vesmo"}, PlatformChoice::kXcb},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, {"vesmo"}, PlatformChoice::kWayland},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         {"vesmo"},
         PlatformChoice::kQtDefault},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         {"vesmo", "-platform", "wayland"},
         PlatformChoice::kQtDefault},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         {"vesmo", "-platform=wayland"},
         PlatformChoice::kQtDefault},
        // An empty variable is no choice.
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}},
         {"vesmo"},
         PlatformChoice::kXcb},
        {{{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, {"vesmo"}, PlatformChoice::kQtDefault},
    };
    for (const PlatformCase& c : cases) {
        const auto lookup = [&](const char* name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::string() : it->second;
        };
        EXPECT_EQ(ChoosePlatform(lookup, c.argv), c.choice) << testing::PrintToString(c.env);
    }
}

// The notice names the reason: no XWayland to install, or a chosen platform to leave out.
TEST(WaylandLimitsText, SaysWhyTheProgramRunsOnWayland) {
    const std::string missing = monitor::WaylandLimitsText(false);
    const std::string chosen = monitor::WaylandLimitsText(true);
    EXPECT_NE(missing.find("XWayland がないため"), std::string::npos);
    EXPECT_EQ(chosen.find("がないため"), std::string::npos);
    EXPECT_NE(chosen.find("QT_QPA_PLATFORM"), std::string::npos);
    for (const std::string& text : {missing, chosen}) {
        EXPECT_NE(text.find("常に前面に表示"), std::string::npos);
        EXPECT_EQ(text.back(), '\n');
    }
}

}  // namespace
