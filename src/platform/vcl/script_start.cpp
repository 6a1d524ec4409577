// StartScriptInTerminal: the facts about the file and the PATH for the launching rule.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <fstream>

#include "platform/vcl/script_launch.h"

namespace vcl {

namespace {

ScriptFile LookAt(const std::string& path) {
    ScriptFile file;
    struct stat info {};
    file.exists = ::stat(path.c_str(), &info) == 0;
    file.runnable = file.exists && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
    if (file.runnable) {
        std::ifstream in(path, std::ios::binary);
        char head[4] = {};
        in.read(head, sizeof head);
        file.first_bytes.assign(head, static_cast<std::size_t>(in.gcount()));
    }
    return file;
}

}  // namespace

std::optional<LaunchProblem> StartScriptInTerminal(const std::string& script_path,
                                                   const std::string& argument) {
    const auto terminal = ChooseTerminal([](std::string_view name) -> std::optional<std::string> {
        const QString found = QStandardPaths::findExecutable(
            QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        if (found.isEmpty()) return std::nullopt;
        return found.toStdString();
    });
    // The terminal may start its command elsewhere (a terminal server): give it a full path.
    const std::string full_path =
        QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(script_path)))
            .toStdString();
    const LaunchPlan plan = PlanScriptLaunch(full_path, LookAt(full_path), terminal, argument);
    if (plan.problem) return plan.problem;
    QStringList arguments;
    for (std::size_t i = 1; i < plan.argv.size(); ++i)
        arguments.push_back(QString::fromStdString(plan.argv[i]));
    if (!QProcess::startDetached(QString::fromStdString(plan.argv.front()), arguments,
                                 QDir::currentPath()))
        return LaunchProblem::kStartFailed;
    return std::nullopt;
}

}  // namespace vcl
