// The program's entry point.
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "monitor/command_line.h"
#include "monitor/form1.h"
#include "monitor/programs_command.h"
#include "monitor/startup.h"
#include "monitor/translations.h"
#include "monitor/usage_command.h"
#include "platform/vcl/termination.h"
#include "settings/settings_folder.h"
#include "usage/store.h"

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Started from the desktop's launcher: the settings file is kept in the user's configuration
// folder, which must be the user's own. When that cannot be made or used the program goes on
// where it was started.
void EnterLauncherSettingsFolder() {
    const std::string folder =
        settings::LauncherSettingsFolder(Environment("XDG_CONFIG_HOME"), Environment("HOME"));
    if (folder.empty()) {
        std::fputs("vesmo: HOME も XDG_CONFIG_HOME もないため設定フォルダを作れません\n", stderr);
        return;
    }
    const std::string error = settings::EnterPrivateFolder(folder);
    // The reason is the system's own text or the folder rule's; what is said around it is ours.
    if (!error.empty())
        std::fprintf(stderr,
                     "vesmo: 設定フォルダを使えないため、起動したフォルダの設定を使います (%s)\n",
                     error.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Everything here runs before Qt: the texts need no display.
    monitor::LaunchOptions options =
        monitor::ParseLaunchOptions(std::vector<std::string>(argv, argv + argc));
    if (options.command == monitor::EarlyCommand::kHelp) {
        std::fputs(monitor::UsageText().c_str(), stdout);
        return 0;
    }
    if (options.command == monitor::EarlyCommand::kUnknownOption) {
        std::fprintf(stderr, "vesmo: 不明なオプションです: %s\n\n%s", options.unknown_option.c_str(),
                     monitor::UsageText().c_str());
        return 2;
    }
    if (options.command == monitor::EarlyCommand::kVersion) {
        std::fputs(monitor::VersionText().c_str(), stdout);
        return 0;
    }
    if (options.command == monitor::EarlyCommand::kBadArguments) {
        std::fprintf(stderr, "vesmo: %s\n使い方は vesmo --help で表示されます\n", options.error.c_str());
        return 2;
    }
    if (options.command == monitor::EarlyCommand::kPrograms)
        return monitor::RunProgramsCommand(options.programs, monitor::ExecutableFolder(), stdout,
                                           stderr);
    if (options.command == monitor::EarlyCommand::kUsage ||
        options.command == monitor::EarlyCommand::kUsageJson)
        return monitor::RunUsageCommand(
            usage::StorePath(Environment("XDG_DATA_HOME"), Environment("HOME")),
            options.command == monitor::EarlyCommand::kUsageJson, stdout, stderr);
    if (options.settings_in_config_folder) EnterLauncherSettingsFolder();
    if (monitor::ChoosePlatform(Environment, options.args) == monitor::PlatformChoice::kXcb)
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Pixels go to the X server through the socket: Qt's shared-memory images make it wait for
    // the server before each repaint, waking the program twice more a second.
    ::setenv("QT_XCB_NO_MITSHM", "1", 0);

    std::vector<char*> qt_argv;
    for (std::string& arg : options.args) qt_argv.push_back(arg.data());
    qt_argv.push_back(nullptr);
    int qt_argc = static_cast<int>(options.args.size());

    QApplication app(qt_argc, qt_argv.data());
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        std::fputs(monitor::WaylandLimitsText(!Environment("DISPLAY").empty()).c_str(), stderr);
    QApplication::setApplicationName(QStringLiteral("Vesmo"));
    QApplication::setQuitOnLastWindowClosed(false);  // the program may live in the tray alone
    monitor::PrepareApplication(app);
    monitor::LoadJapaneseTranslations(app);
    try {
        monitor::TForm1 form(monitor::EnvironmentFromProcess(app));
        if (form.Terminated()) return 0;
        QObject::connect(&form, &monitor::TForm1::Closed, &app, &QApplication::quit,
                         Qt::QueuedConnection);
        // Ended by the session or a signal: close as the exit command does, settings written,
        // with nothing that waits for a click.
        vcl::TerminationSignals termination([&form] { form.EndBySignal(); });
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                         [&form] { form.CommitForSessionEnd(); });
        // Qt ends the process with exit() when the display connection breaks.
        const vcl::ExitWithoutClose lost_display([&form] { form.WriteSettingsAtExit(); });
        monitor::ShowMainWindow(form);
        return QApplication::exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Vesmo"), QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
