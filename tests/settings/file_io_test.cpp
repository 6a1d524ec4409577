// Saving replaces the file in one step and reports what went wrong, with the file's path.
#include "settings/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "settings/profile_file.h"
#include "temp_dir.h"

namespace settings {
namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

std::size_t EntriesIn(const std::string& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

// Root writes into read-only folders, so as root the attempt runs in a child that has given up
// its rights. Gives the message of the failed save, or "saved" when it did not fail.
std::string SaveWithoutRights(const std::function<FileStatus()>& save) {
    if (::geteuid() != 0) {
        const FileStatus status = save();
        return status.ok() ? "saved" : status.message();
    }
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
        const FileStatus status = save();
        const std::string text = status.ok() ? "saved" : status.message();
        if (::write(fds[1], text.data(), text.size()) < 0) ::_exit(3);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text;
}

TEST(AtomicSave, ReadOnlyFolderGivesAnErrorNamingThePathAndKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.File("vesmo0.ini");
    const std::string old_bytes = "[form]\r\nTop=1\r\n";
    WriteBytes(path, old_bytes);
    ::chmod(path.c_str(), 0644);
    ::chmod(dir.path().c_str(), 0555);

    ProfileFile file = ProfileFile::Load(path);
    file.WriteInteger("form", "Top", 2);
    const std::string message = SaveWithoutRights([&] { return file.Save(); });

    EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
    EXPECT_EQ(ReadBytes(path), old_bytes);
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(AtomicSave, ReplacesTheFileAndLeavesNoOtherFile) {
    TempDir dir;
    const std::string path = dir.File("vesmo0.ini");
    WriteBytes(path, "old contents that are longer than the new ones");
    ASSERT_TRUE(ReplaceFileAtomically(path, "new").ok());
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(AtomicSave, KeepsThePermissionsOfTheFileItReplaces) {
    TempDir dir;
    const std::string path = dir.File("vesmo0.ini");
    WriteBytes(path, "x");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(ReplaceFileAtomically(path, "y").ok());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(AtomicSave, FileThatCouldNotBeReadIsNotReplaced) {
    TempDir dir;
    // A folder where the file should be: reading fails, and saving must not destroy it.
    const std::string path = dir.File("vesmo0.ini");
    std::filesystem::create_directory(path);
    WriteBytes(path + "/inside", "keep");
    ProfileFile file = ProfileFile::Load(path);
    EXPECT_FALSE(file.load_status().ok());
    file.WriteInteger("form", "Top", 2);
    const FileStatus status = file.Save();
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.path, path);
    EXPECT_EQ(ReadBytes(path + "/inside"), "keep");
}

TEST(AtomicSave, MissingFolderGivesAnError) {
    TempDir dir;
    const FileStatus status = ReplaceFileAtomically(dir.File("gone/vesmo0.ini"), "x");
    EXPECT_EQ(status.error, ENOENT);
    EXPECT_EQ(status.message().rfind(dir.File("gone/vesmo0.ini") + ": ", 0), 0u);
}

}  // namespace
}  // namespace settings
