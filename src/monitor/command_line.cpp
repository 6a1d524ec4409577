#include "monitor/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace monitor {

namespace {

// The options QGuiApplication and QApplication (with the xcb platform) take themselves, each
// also with two dashes and as "-option=value".
constexpr const char* kQtOptions[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
    "qwindowgeometry", "qwindowicon", "qwindowtitle", "reverse", "session", "display",
    "geometry", "style", "stylesheet", "widgetcount", "nograb", "dograb", "sync", "name",
    "title", "visual"};

bool QtOption(const std::string& arg) {
    std::string name = arg.substr(arg.rfind("--", 0) == 0 ? 2 : 1);
    name = name.substr(0, name.find('='));
    return std::any_of(std::begin(kQtOptions), std::end(kQtOptions),
                       [&](const char* option) { return name == option; });
}

bool ProgramOption(const std::string& arg) {
    return arg == "--help" || arg == "-h" || arg == "--version" || arg == "--usage";
}

// A measuring time from one second's fraction to a day, as typed.
bool ReadSeconds(const std::string& text, double& seconds) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value) ||
        value < 0.1 || value > 86400)
        return false;
    seconds = value;
    return true;
}

void ParseProgramsOptions(LaunchOptions& options) {
    options.command = EarlyCommand::kPrograms;
    const std::vector<std::string>& args = options.args;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--json") {
            options.programs.json = true;
        } else if (args[i] == "--seconds" && i + 1 < args.size()) {
            if (!ReadSeconds(args[++i], options.programs.seconds)) {
                options.command = EarlyCommand::kBadArguments;
                options.error = "--seconds には 0.1 から 86400 までの秒数を指定してください: " + args[i];
                return;
            }
        } else {
            options.command = EarlyCommand::kBadArguments;
            options.error = "--programs と一緒に使えない引数です: " + args[i];
            return;
        }
    }
}

}  // namespace

LaunchOptions ParseLaunchOptions(const std::vector<std::string>& argv) {
    LaunchOptions options;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        if (i > 0 && argv[i] == kLauncherOption)
            options.settings_in_config_folder = true;
        else
            options.args.push_back(argv[i]);
    }
    if (options.args.size() == 2) {
        if (options.args[1] == "--help" || options.args[1] == "-h")
            options.command = EarlyCommand::kHelp;
        if (options.args[1] == "--version") options.command = EarlyCommand::kVersion;
        if (options.args[1] == "--usage") options.command = EarlyCommand::kUsage;
    }
    if (options.args.size() >= 2 && options.args[1] == kProgramsOption) {
        ParseProgramsOptions(options);  // its own options, its own errors
        return options;
    }
    // A hardware address never starts with "-", nor does a value Qt's options take.
    for (std::size_t i = 1; i < options.args.size(); ++i) {
        const std::string& arg = options.args[i];
        const bool json_of_usage = arg == "--json" && i == 2 && options.args[1] == "--usage";
        if (arg.size() > 1 && arg[0] == '-' && !ProgramOption(arg) && !QtOption(arg) &&
            !json_of_usage) {
            options.command = EarlyCommand::kUnknownOption;
            options.unknown_option = arg;
            break;
        }
    }
    if (options.command == EarlyCommand::kRun && options.args.size() == 3 &&
        options.args[1] == "--usage" && options.args[2] == "--json")
        options.command = EarlyCommand::kUsageJson;
    return options;
}

std::string UsageText() {
    return "使い方: vesmo [アダプタのハードウェアアドレス]\n"
           "ネットワークアダプタの送受信速度を常に前面の小さなウィンドウに表示します。\n"
           "\n"
           "  00-A0-C9-12-34-56  このハードウェアアドレスのアダプタを表示します\n"
           "                     (引数が一つのときだけ。それ以外の数の引数は無視します)\n"
           "  -h, --help         この説明を表示して終了します\n"
           "  --version          バージョンを表示して終了します\n"
           "  --usage [--json]   使用量の履歴 (今日、今期、直近31日) を表示して終了します\n"
           "  --from-launcher    設定を $XDG_CONFIG_HOME/vesmo に保存します "
           "(メニューからの起動用)\n"
           "  --programs [--seconds N] [--json]\n"
           "                     通信中のプログラムを N 秒 (既定 2 秒) 測って表示し、終了します\n"
           "                     (--json で JSON 形式。ウィンドウは開きません)\n"
           "\n"
           "設定はカレントディレクトリの vesmo0.ini (二つ目の起動は vesmo1.ini ...) に\n"
           "保存されます。デスクトップのメニューから起動したときは\n"
           "$XDG_CONFIG_HOME/vesmo (既定は ~/.config/vesmo) に保存されます。\n"
           "使用量の履歴は $XDG_DATA_HOME/vesmo/usage.sqlite3 (既定は\n"
           "~/.local/share/vesmo/usage.sqlite3) に記録されます。\n";
}

std::string VersionText() { return std::string("Vesmo ") + VESMO_VERSION + "\n"; }

namespace {

bool PlatformArgument(const std::vector<std::string>& argv) {
    return std::any_of(argv.begin() + (argv.empty() ? 0 : 1), argv.end(), [](const std::string& a) {
        return a == "-platform" || a == "--platform" || a.rfind("-platform=", 0) == 0 ||
               a.rfind("--platform=", 0) == 0;
    });
}

}  // namespace

PlatformChoice ChoosePlatform(const EnvironmentLookup& env, const std::vector<std::string>& argv) {
    if (!env("QT_QPA_PLATFORM").empty() || PlatformArgument(argv))
        return PlatformChoice::kQtDefault;
    const bool wayland_session =
        !env("WAYLAND_DISPLAY").empty() || env("XDG_SESSION_TYPE") == "wayland";
    if (!wayland_session) return PlatformChoice::kQtDefault;
    return env("DISPLAY").empty() ? PlatformChoice::kWayland : PlatformChoice::kXcb;
}

std::string WaylandLimitsText(bool xwayland_present) {
    const std::string limits =
        "Wayland では次の機能が使えません: "
        "常に前面に表示、ウィンドウの位置の復元と保存 (位置は保存しません)、"
        "タスクトレイへの最小化、マウスの位置でのメニュー表示。";
    if (xwayland_present)
        return "vesmo: 指定により Wayland 上で動作します。" + limits +
               "QT_QPA_PLATFORM や -platform を指定せずに起動すると XWayland 上で使えます。\n";
    return "vesmo: XWayland がないため Wayland 上で動作します。" + limits +
           "XWayland を入れると使えるようになります。\n";
}

}  // namespace monitor
