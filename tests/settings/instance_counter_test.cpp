// Instance numbers, with real processes: unique when started together, kept until written back,
// free again once an instance has ended however it ended.
#include "settings/instance_counter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "settings/settings_path.h"
#include "support/temp_dir.h"

namespace settings {
namespace {

using base::UniqueFd;
using testsupport::TempDir;

constexpr int kReplyTimeoutMs = 20000;

struct Pipe {
    UniqueFd read_end;
    UniqueFd write_end;
    static Pipe Make() {
        int fds[2] = {-1, -1};
        if (::pipe2(fds, O_CLOEXEC) != 0) return {};
        return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
    }
};

// One helper process; ended by SIGKILL and reaped if the test leaves it running.
class Instance {
  public:
    Instance(const std::string& counter_folder, const std::string& current_folder, int gate_fd) {
        Pipe to_child = Pipe::Make();
        Pipe from_child = Pipe::Make();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(to_child.read_end.get(), 0);
            ::dup2(from_child.write_end.get(), 1);
            if (gate_fd == 3) {
                ::fcntl(3, F_SETFD, 0);  // dup2 onto itself would keep close-on-exec
            } else if (gate_fd >= 0) {
                ::dup2(gate_fd, 3);
            } else {
                ::close(3);
            }
            ::execl(VESMO_INSTANCE_HELPER, VESMO_INSTANCE_HELPER, counter_folder.c_str(),
                    current_folder.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        input_ = std::move(to_child.write_end);
        output_ = std::move(from_child.read_end);
    }
    ~Instance() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    void Send(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(input_.get(), text.data(), text.size()),
                  static_cast<ssize_t>(text.size()));
    }

    // The next line the helper prints; empty when it prints none in time.
    std::string ReadLine() {
        for (;;) {
            const std::size_t newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return line;
            }
            pollfd p{output_.get(), POLLIN, 0};
            if (::poll(&p, 1, kReplyTimeoutMs) <= 0) return {};
            char chunk[256];
            const ssize_t n = ::read(output_.get(), chunk, sizeof chunk);
            if (n <= 0) return {};
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    void Kill() {
        ::kill(pid_, SIGKILL);
        Wait();
    }

    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }

    // Close as the window does: ask for the file, then free the number once it is written.
    std::string CloseAndRelease() {
        Send("close");
        std::string path = ReadLine();
        Send("release");
        EXPECT_EQ(ReadLine(), "released");
        Wait();
        return path;
    }

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    UniqueFd input_;
    UniqueFd output_;
    std::string buffer_;
};

class InstanceCounterProcesses : public testing::Test {
  protected:
    std::string Start(int n) { return "start " + settings::SettingsFileName(kCurrent, n); }
    std::string Close(int n) { return "close " + settings::SettingsFileName(kCurrent, n); }

    std::unique_ptr<Instance> Launch() {
        return std::make_unique<Instance>(counter_.path(), kCurrent, -1);
    }

    const std::string kCurrent = "/home/user/work";
    TempDir counter_;
};

TEST_F(InstanceCounterProcesses, TwentyStartedAtOnceGetTwentyDifferentNumbers) {
    constexpr int kCount = 20;
    Pipe gate = Pipe::Make();
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < kCount; ++i) {
        instances.push_back(
            std::make_unique<Instance>(counter_.path(), kCurrent, gate.read_end.get()));
    }
    gate.write_end.reset();  // lets all of them go

    std::vector<std::string> starts;
    for (auto& instance : instances) starts.push_back(instance->ReadLine());
    std::vector<std::string> expected;
    for (int n = 0; n < kCount; ++n) expected.push_back(Start(n));
    std::sort(starts.begin(), starts.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(starts, expected);
}

TEST_F(InstanceCounterProcesses, EachKeepsItsNumberWhenTheFirstStartedClosesFirst) {
    auto first = Launch();
    ASSERT_EQ(first->ReadLine(), Start(0));
    auto second = Launch();
    ASSERT_EQ(second->ReadLine(), Start(1));
    auto third = Launch();
    ASSERT_EQ(third->ReadLine(), Start(2));

    EXPECT_EQ(first->CloseAndRelease(), Close(0));
    EXPECT_EQ(second->CloseAndRelease(), Close(1));

    // The lowest free number goes to the next one; the third still holds 2.
    auto fourth = Launch();
    EXPECT_EQ(fourth->ReadLine(), Start(0));
    EXPECT_EQ(third->CloseAndRelease(), Close(2));
    EXPECT_EQ(fourth->CloseAndRelease(), Close(0));
}

TEST_F(InstanceCounterProcesses, NumberIsHeldUntilTheFileIsWrittenAtClose) {
    auto first = Launch();
    ASSERT_EQ(first->ReadLine(), Start(0));
    first->Send("close");
    ASSERT_EQ(first->ReadLine(), Close(0));

    // Still writing its file: a newcomer must not take the same one.
    auto second = Launch();
    EXPECT_EQ(second->ReadLine(), Start(1));

    first->Send("release");
    ASSERT_EQ(first->ReadLine(), "released");
    first->Wait();
    auto third = Launch();
    EXPECT_EQ(third->ReadLine(), Start(0));
}

TEST_F(InstanceCounterProcesses, AfterAllHaveEndedTheNextGetsZero) {
    std::vector<std::unique_ptr<Instance>> instances;
    for (int n = 0; n < 3; ++n) {
        instances.push_back(Launch());
        ASSERT_EQ(instances.back()->ReadLine(), Start(n));
    }
    EXPECT_EQ(instances[1]->CloseAndRelease(), Close(1));
    EXPECT_EQ(instances[2]->CloseAndRelease(), Close(2));
    EXPECT_EQ(instances[0]->CloseAndRelease(), Close(0));
    auto next = Launch();
    EXPECT_EQ(next->ReadLine(), Start(0));
}

TEST_F(InstanceCounterProcesses, KilledInstancesFreeTheirNumbers) {
    std::vector<std::unique_ptr<Instance>> instances;
    for (int n = 0; n < 3; ++n) {
        instances.push_back(Launch());
        ASSERT_EQ(instances.back()->ReadLine(), Start(n));
    }
    instances[0]->Kill();
    auto replacement = Launch();
    EXPECT_EQ(replacement->ReadLine(), Start(0));

    replacement->Kill();
    instances[1]->Kill();
    instances[2]->Kill();
    auto next = Launch();
    EXPECT_EQ(next->ReadLine(), Start(0));
}

TEST(InstanceCounter, NumbersInOneProcessAreDistinctAndReusable) {
    TempDir dir;
    const InstanceCounter counter(dir.path());
    InstanceNumber a = counter.Take();
    InstanceNumber b = counter.Take();
    ASSERT_TRUE(a.held());
    ASSERT_TRUE(b.held());
    EXPECT_EQ(a.value(), 0);
    EXPECT_EQ(b.value(), 1);
    a.Release();
    EXPECT_EQ(counter.Take().value(), 0);
}

TEST(InstanceCounter, FolderIsMadePrivate) {
    TempDir dir;
    const std::string folder = dir.File("runtime");
    const InstanceNumber number = InstanceCounter(folder).Take();
    EXPECT_TRUE(number.held());
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(InstanceCounter, FolderOthersCanWriteToHandsOutNoNumber) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    const InstanceNumber number = InstanceCounter(dir.path()).Take();
    EXPECT_FALSE(number.held());
    EXPECT_EQ(number.value(), 0);
    EXPECT_EQ(number.error().path, dir.path());
    EXPECT_EQ(number.error().error, EPERM);
}

// The runtime folder is no candidate: instances started with and without one (from su, cron,
// ssh) would count apart and share vesmo0.ini.
TEST(InstanceCounter, CandidatesAreBesideTheSettingsThenTheTemporaryAndTheCacheFolder) {
    using F = CounterFolder;
    EXPECT_EQ(InstanceCounter::CandidateFolders("/home/u/notes", "/c", "/home/u", 1000),
              (std::vector<F>{
                  {"/home/u/notes/.vesmo-instances"}, {"/tmp/vesmo-1000"}, {"/c/vesmo", true}}));
    EXPECT_EQ(InstanceCounter::CandidateFolders("/", nullptr, "/home/u", 1000),
              (std::vector<F>{
                  {"/.vesmo-instances"}, {"/tmp/vesmo-1000"}, {"/home/u/.cache/vesmo", true}}));
    EXPECT_EQ(InstanceCounter::CandidateFolders(".", "rel", nullptr, 42),
              (std::vector<F>{{"/tmp/vesmo-42"}}));
}

InstanceCounter Counters(std::vector<CounterFolder> folders) {
    return InstanceCounter(std::move(folders));
}

// Ways a folder for the lock files cannot be used; each is made below a fresh folder.
struct UnusableFolder {
    const char* name;
    int error;
    bool needs_root;
    void (*make)(const std::string& folder);
};

class UnusableCounterFolder : public testing::TestWithParam<UnusableFolder> {};

// Every instance fell back to number 0 without a word: two running ones shared vesmo0.ini.
TEST_P(UnusableCounterFolder, NextCandidateHandsOutDistinctNumbers) {
    const UnusableFolder& c = GetParam();
    if (c.needs_root && ::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
    TempDir dir;
    const std::string bad = dir.File("bad");
    c.make(bad);
    const InstanceCounter counter = Counters({{bad}, {dir.File("good")}});
    const InstanceNumber first = counter.Take();
    const InstanceNumber second = counter.Take();
    ASSERT_TRUE(first.held()) << first.error().message();
    ASSERT_TRUE(second.held()) << second.error().message();
    EXPECT_EQ(first.folder(), dir.File("good"));
    EXPECT_EQ(first.value(), 0);
    EXPECT_EQ(second.value(), 1);
    // Nothing was made in the folder that was refused.
    std::error_code ignored;
    EXPECT_FALSE(std::filesystem::exists(bad + "/vesmo.0.lock", ignored));

    // Alone, that folder hands out nothing and says why.
    const InstanceNumber none = InstanceCounter(bad).Take();
    EXPECT_FALSE(none.held());
    EXPECT_EQ(none.error().path, bad);
    EXPECT_EQ(none.error().error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnusableCounterFolder,
    testing::Values(UnusableFolder{"OthersMayEnter", EPERM, false,
                                   [](const std::string& f) { ::mkdir(f.c_str(), 0755); }},
                    UnusableFolder{"LinkToAPrivateFolder", ENOTDIR, false,
                                   [](const std::string& f) {
                                       ::mkdir((f + "-real").c_str(), 0700);
                                       ASSERT_EQ(::symlink((f + "-real").c_str(), f.c_str()), 0);
                                   }},
                    // A fallback in the shared temporary folder that another user made first.
                    UnusableFolder{"MadeFirstByAnotherUser", EPERM, true,
                                   [](const std::string& f) {
                                       ::mkdir(f.c_str(), 0700);
                                       if (::chown(f.c_str(), 65534, 65534) != 0) std::abort();
                                   }},
                    UnusableFolder{"FileInItsPlace", ENOTDIR, false,
                                   [](const std::string& f) { testsupport::WriteBytes(f, "x"); }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(InstanceCounter, MissingParentIsMadeOnlyWhereAllowed) {
    TempDir dir;
    const InstanceNumber refused = Counters({{dir.File("runtime/vesmo")}}).Take();
    EXPECT_FALSE(refused.held());
    EXPECT_FALSE(std::filesystem::exists(dir.File("runtime")));
    const InstanceNumber made = Counters({{dir.File("cache/vesmo"), true}}).Take();
    EXPECT_TRUE(made.held()) << made.error().message();
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("cache").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(InstanceCounter, NoUsableFolderHoldsNothingAndNamesTheFirst) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    const InstanceNumber number = Counters({{dir.path()}, {dir.File("file/below")}}).Take();
    EXPECT_FALSE(number.held());
    EXPECT_EQ(number.error().path, dir.path());
}

TEST(SettingsFilePath, IsTheCurrentFolderAndTheNumber) {
    TempDir dir;
    std::string current = "/data/monitor";
    SettingsFileLocator first(InstanceCounter(dir.path()), [&] { return current; });
    SettingsFileLocator second(InstanceCounter(dir.path()), [&] { return current; });
    EXPECT_EQ(first.SettingsFilePath(SettingsMoment::kStartUp), "/data/monitor/vesmo0.ini");
    current = "/data/monitor/";
    EXPECT_EQ(second.SettingsFilePath(SettingsMoment::kStartUp), "/data/monitor/vesmo1.ini");
    // The folder is asked again at close; the number is the one taken at start-up.
    current = "/elsewhere";
    EXPECT_EQ(first.SettingsFilePath(SettingsMoment::kClose), "/elsewhere/vesmo0.ini");
    first.ReleaseNumber();
    EXPECT_EQ(second.SettingsFilePath(SettingsMoment::kClose), "/elsewhere/vesmo1.ini");
}

TEST(SettingsFilePath, TheRootFolderGetsOneSeparator) {
    EXPECT_EQ(settings::SettingsFileName("/", 0), "/vesmo0.ini");
    EXPECT_EQ(settings::SettingsFileName("/home/user/", 3), "/home/user/vesmo3.ini");
    EXPECT_EQ(settings::SettingsFileName(".", 1), "./vesmo1.ini");
}

TEST(SettingsFilePath, RemovedCurrentFolderGivesARelativePath) {
    TempDir dir;
    const std::string before = ProcessCurrentDirectory();
    const std::string gone = dir.File("gone");
    ASSERT_EQ(::mkdir(gone.c_str(), 0700), 0);
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    ::rmdir(gone.c_str());
    const std::string current = ProcessCurrentDirectory();
    ASSERT_EQ(::chdir(before.c_str()), 0);
    EXPECT_EQ(current, ".");
    EXPECT_EQ(before, std::filesystem::current_path().string());
}

}  // namespace
}  // namespace settings
