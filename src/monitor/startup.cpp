#include "monitor/startup.h"

#include <QDesktopServices>
#include <QDir>
#include <QFont>
#include <QStringList>
#include <QUrl>
#include <cstdio>
#include <ctime>

#include "base/design_fonts.h"
#include "platform/vcl/message_box.h"
#include "usage/store.h"

namespace monitor {

namespace {
const QString kPGothic = QString::fromUtf8(base::kPGothic);
const QString kGothic = QString::fromUtf8(base::kGothic);
}  // namespace

void SubstituteDesignFonts() {
    QFont::insertSubstitutions(kPGothic, {QStringLiteral("IPAPGothic")});
    QFont::insertSubstitutions(kGothic, {QStringLiteral("IPAGothic")});
}

void PrepareApplication(QApplication&) {
    SubstituteDesignFonts();
    // Menus, boxes and dialogs speak Japanese: draw them in the window's face too, at the
    // desktop's size, rather than in a Latin face with a second Japanese face for fallback.
    QFont ui(kPGothic);
    ui.setPointSizeF(QApplication::font().pointSizeF());
    QApplication::setFont(ui);
}

FormEnvironment EnvironmentFromProcess(const QApplication& app) {
    FormEnvironment env;
    const QString exe_folder = QApplication::applicationDirPath();
    env.exe_folder = exe_folder.toStdString();
    env.module_folders = iphlp::ModuleLoader::ForExecutable(env.exe_folder).folders();
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) env.args.push_back(args[i].toStdString());
    env.current_dir = QDir::currentPath().toStdString();
    env.usage_store = usage::StorePath(qEnvironmentVariable("XDG_DATA_HOME").toStdString(),
                                       qEnvironmentVariable("HOME").toStdString());
    env.random_seed = static_cast<std::uint32_t>(std::time(nullptr));
    env.window_position_reported =
        !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    env.fatal_message = [](const QString& text) { vcl::ShowMessage(text); };
    env.startup_message = [](const QString& text) { vcl::ShowMessage(text); };
    env.console_message = [](const QString& text) {
        std::fprintf(stderr, "vesmo: %s\n", text.toUtf8().constData());
    };
    env.open_document = [](const QString& path, const QString&) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return env;
}

void ShowMainWindow(TForm1& form) {
    if (form.Tag == 1) {
        form.AppMinimize();  // straight to the tray: the window never appears
        return;
    }
    form.show();
}

}  // namespace monitor
