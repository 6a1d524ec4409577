// StartScriptInTerminal: the facts about the file and the PATH for the launching rule, and the
// terminals tried in turn until one runs the script.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/vcl/script_launch.h"

namespace vcl {

namespace {

// A terminal that cannot open its window (no display of its kind, a broken setup) ends within
// moments; one that is still there after this is showing the script.
constexpr int kFailsAtOnceMs = 1500;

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

std::string FileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Starts argv (argv[0] a full path) in `folder`, detached in a session of its own: a watcher
// process starts it, waits up to kFailsAtOnceMs and writes one byte to the pipe, '1' when it
// ended with a failure by then, '0' otherwise, and ends; the terminal is then nobody's child
// here. Gives the watcher's id and the pipe's read end, or -1.
pid_t StartWatched(const std::vector<std::string>& argv, const std::string& folder, int& report) {
    std::vector<char*> words;
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
    const pid_t watcher = ::fork();
    if (watcher < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return -1;
    }
    if (watcher == 0) {
        // Only calls that are safe after fork in a program with threads, up to the exec.
        ::setsid();
        const pid_t terminal = ::fork();
        if (terminal == 0) {
            if (::chdir(folder.c_str()) == 0) ::execv(words[0], words.data());
            ::_exit(127);
        }
        char verdict = terminal < 0 ? '1' : '0';
        for (int waited = 0; terminal > 0 && waited < kFailsAtOnceMs; waited += 20) {
            int status = 0;
            if (::waitpid(terminal, &status, WNOHANG) == terminal) {
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) verdict = '1';
                break;
            }
            const struct timespec step = {0, 20 * 1000 * 1000};
            ::nanosleep(&step, nullptr);
        }
        (void)!::write(ends[1], &verdict, 1);
        ::_exit(0);
    }
    ::close(ends[1]);
    report = ends[0];
    return watcher;
}

// The terminals still to try, one at a time; deletes itself once `done` has run.
class TerminalAttempts : public QObject {
  public:
    TerminalAttempts(QObject* context, std::vector<std::vector<std::string>> plans,
                     std::string folder, std::function<void(const ScriptStart&)> done)
        : QObject(context), plans_(std::move(plans)), folder_(std::move(folder)),
          done_(std::move(done)) {}
    ~TerminalAttempts() override { StopWatching(); }
    TerminalAttempts(const TerminalAttempts&) = delete;
    TerminalAttempts& operator=(const TerminalAttempts&) = delete;

    void TryNext() {
        while (next_ < plans_.size()) {
            const std::vector<std::string>& argv = plans_[next_++];
            int report = -1;
            watcher_ = StartWatched(argv, folder_, report);
            if (watcher_ < 0) {
                result_.failed_terminals.push_back(FileName(argv.front()));
                continue;
            }
            report_ = report;
            notifier_ = std::make_unique<QSocketNotifier>(report_, QSocketNotifier::Read);
            connect(notifier_.get(), &QSocketNotifier::activated, this, [this, argv] {
                char verdict = '1';
                if (::read(report_, &verdict, 1) != 1) verdict = '1';
                StopWatching();
                if (verdict == '0') return Finish();
                result_.failed_terminals.push_back(FileName(argv.front()));
                TryNext();
            });
            return;
        }
        result_.problem = LaunchProblem::kStartFailed;
        Finish();
    }

  private:
    void StopWatching() {
        if (notifier_) notifier_->setEnabled(false);
        notifier_.reset();
        if (report_ >= 0) ::close(report_);
        report_ = -1;
        // The watcher ends right after its verdict (or within kFailsAtOnceMs): not left a zombie.
        if (watcher_ > 0) ::waitpid(watcher_, nullptr, 0);
        watcher_ = -1;
    }
    void Finish() {
        done_(result_);
        deleteLater();
    }

    std::vector<std::vector<std::string>> plans_;
    std::size_t next_ = 0;
    std::string folder_;
    std::function<void(const ScriptStart&)> done_;
    ScriptStart result_;
    pid_t watcher_ = -1;
    int report_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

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

void StartScriptInTerminal(const std::string& script_path, const std::string& argument,
                           QObject* context, std::function<void(const ScriptStart&)> done) {
    const std::vector<Terminal> terminals = InstalledTerminals(
        [](std::string_view name) -> std::optional<std::string> {
            const QString found = QStandardPaths::findExecutable(
                QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
            if (found.isEmpty()) return std::nullopt;
            return found.toStdString();
        },
        [](const std::string& path) {
            const QString target = QFileInfo(QString::fromStdString(path)).canonicalFilePath();
            return target.isEmpty() ? path : target.toStdString();
        });
    // The terminal may start its command elsewhere (a terminal server): give it a full path.
    const std::string full_path =
        QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(script_path)))
            .toStdString();
    const ScriptFile file = LookAt(full_path);
    std::vector<std::vector<std::string>> plans;
    for (const Terminal& terminal : terminals) {
        LaunchPlan plan = PlanScriptLaunch(full_path, file, terminal, argument);
        if (plan.problem) return done({plan.problem, {}});
        plans.push_back(std::move(plan.argv));
    }
    if (plans.empty()) {
        const LaunchPlan plan = PlanScriptLaunch(full_path, file, std::nullopt, argument);
        return done({plan.problem, {}});
    }
    auto* attempts = new TerminalAttempts(context, std::move(plans),
                                          QDir::currentPath().toStdString(), std::move(done));
    attempts->TryNext();
}

}  // namespace vcl
