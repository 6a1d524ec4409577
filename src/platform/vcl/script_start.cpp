// StartScriptInTerminal: the facts about the file and the PATH for the launching rule.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>
#include <fstream>

#include "platform/vcl/script_launch.h"

namespace vcl {

namespace {

bool Trusted(const struct stat& info, uid_t uid, bool folder) {
    if (info.st_uid != uid && info.st_uid != 0) return false;
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
    return folder && (info.st_mode & S_ISVTX) != 0;
}

// A real path (no links) and every folder above it.
bool TrustedWithFolders(const std::string& real_path, uid_t uid) {
    struct stat info {};
    if (::stat(real_path.c_str(), &info) != 0 || !Trusted(info, uid, S_ISDIR(info.st_mode)))
        return false;
    for (std::string folder = real_path; folder != "/";) {
        const std::size_t slash = folder.rfind('/');
        folder = slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
        if (::stat(folder.c_str(), &info) != 0 || !Trusted(info, uid, true)) return false;
    }
    return true;
}

std::optional<std::string> RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return std::nullopt;
    std::string result(real);
    std::free(real);
    return result;
}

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
    file.others_may_write = file.exists && OthersMayWrite(path, ::geteuid());
    return file;
}

}  // namespace

bool OthersMayWrite(const std::string& path, uid_t uid) {
    // The folder the name is in (a link there could be replaced), then what the name leads to.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const auto real_folder = RealPath(folder);
    const auto real_file = RealPath(path);
    // A link another user left there, while the folder was open to them, is theirs.
    struct stat name {};
    if (::lstat(path.c_str(), &name) != 0 || (name.st_uid != uid && name.st_uid != 0)) return true;
    return !real_folder || !real_file || !TrustedWithFolders(*real_folder, uid) ||
           !TrustedWithFolders(*real_file, uid);
}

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
