// The program's entry point.
#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "monitor/form1.h"
#include "monitor/startup.h"
#include "monitor/translations.h"
#include "platform/vcl/termination.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vesmo"));
    QApplication::setQuitOnLastWindowClosed(false);  // the program may live in the tray alone
    monitor::PrepareApplication(app);
    monitor::LoadJapaneseTranslations(app);
    try {
        monitor::FormEnvironment env = monitor::EnvironmentFromProcess(app);
        monitor::TForm1 form(std::move(env));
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
