// Saving replaces the file in one step and reports what went wrong, with the file's path.
#include "settings/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "settings/profile_file.h"
#include "support/temp_dir.h"

namespace settings {
namespace {

using base::UniqueFd;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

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

// A folder that cannot take a new file, the saver an unprivileged user (as root: nobody, who is
// given the file where the case says the file is the saver's).
struct LockedFolderCase {
    const char* name;
    mode_t folder_mode;
    bool file_exists;
    bool saver_owns_file;
    mode_t file_mode;
    std::string new_bytes;
    // "" when saved; else the start of the message, with "FOLDER" and "FILE" for the paths.
    std::string message;
};

void PrintTo(const LockedFolderCase& c, std::ostream* out) { *out << c.name; }

class FolderThatCannotTakeANewFile : public testing::TestWithParam<LockedFolderCase> {};

TEST_P(FolderThatCannotTakeANewFile, WritesTheUsersFileInPlaceOrNamesTheCause) {
    const LockedFolderCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("vesmo0.ini");
    const std::string old_bytes = "[form]\r\nTop=1\r\nLeft=2\r\n";
    if (c.file_exists) {
        WriteBytes(path, old_bytes);
        ::chmod(path.c_str(), c.file_mode);
        if (c.saver_owns_file && ::geteuid() == 0) {
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        }
    }
    ::chmod(dir.path().c_str(), c.folder_mode);

    const std::string message =
        SaveWithoutRights([&] { return ReplaceFileAtomically(path, c.new_bytes); });

    struct stat info {};
    if (c.message.empty()) {
        EXPECT_EQ(message, "saved");
        EXPECT_EQ(ReadBytes(path), c.new_bytes);
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.file_mode);
    } else {
        std::string expected = c.message;
        if (const auto at = expected.find("FOLDER"); at != std::string::npos)
            expected.replace(at, 6, dir.path());
        if (const auto at = expected.find("FILE"); at != std::string::npos)
            expected.replace(at, 4, path);
        EXPECT_EQ(message.rfind(expected, 0), 0u) << message;
        if (c.file_exists) {
            EXPECT_EQ(ReadBytes(path), old_bytes);
        }
    }
    EXPECT_EQ(EntriesIn(dir.path()), c.file_exists ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderThatCannotTakeANewFile,
    testing::Values(LockedFolderCase{"ShorterTextIsWrittenInPlace", 0555, true, true, 0640,
                                     "[form]\r\nTop=5\r\n", ""},
                    LockedFolderCase{"LongerTextIsWrittenInPlace", 0555, true, true, 0600,
                                     "[form]\r\nTop=5\r\nLeft=6\r\nWidth=300\r\n", ""},
                    LockedFolderCase{"MissingFileNamesTheFolder", 0555, false, true, 0644, "x",
                                     "FOLDER: Permission denied"},
                    LockedFolderCase{"AnotherUsersFileIsReadOnly", 0555, true, false, 0644, "x",
                                     "FILE: 読み取り専用のファイルです"},
                    // Only the file's owner may replace it in a sticky folder.
                    LockedFolderCase{"AnotherUsersWritableFileInAStickyFolder", 01777, true, false,
                                     0666, "[form]\r\nTop=5\r\n", ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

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

// ---- Files that must not be replaced as they are ----

struct ReadOnlyCase {
    const char* name;
    mode_t mode;
    bool as_nobody;  // the file is root's; the folder lets anyone make files
};

class ReadOnlyFile : public testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyFile, IsNotReplacedAndTheMessageSaysWhy) {
    const ReadOnlyCase& c = GetParam();
    if (c.as_nobody && ::geteuid() != 0) GTEST_SKIP() << "needs root to give the file away";
    TempDir dir;
    const std::string path = dir.File("vesmo0.ini");
    WriteBytes(path, "[form]\r\nTop=1\r\n");
    ::chmod(path.c_str(), c.mode);
    if (c.as_nobody) ::chmod(dir.path().c_str(), 0777);

    ProfileFile file = ProfileFile::Load(path);
    ASSERT_TRUE(file.load_status().ok());
    file.WriteInteger("form", "Top", 2);
    const std::string message =
        c.as_nobody ? SaveWithoutRights([&] { return file.Save(); }) : file.Save().message();

    EXPECT_EQ(message, path + ": 読み取り専用のファイルです");
    EXPECT_EQ(ReadBytes(path), "[form]\r\nTop=1\r\n");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReadOnlyFile,
                         testing::Values(ReadOnlyCase{"ModeAllowsNoWrites", 0444, false},
                                         ReadOnlyCase{"OwnerOnlyMayWrite", 0644, true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct LinkCase {
    const char* name;
    // Links made in the file's folder, from the file's name on; the last names the target,
    // which is "target/settings.ini" below the test folder ("" for none: the target is missing).
    std::vector<std::string> links;
    bool target_exists;
};

class LinkedFile : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkedFile, SaveReplacesTheTargetInItsFolderAndKeepsTheLink) {
    const LinkCase& c = GetParam();
    TempDir dir;
    std::filesystem::create_directory(dir.File("target"));
    std::filesystem::create_directory(dir.File("work"));
    const std::string target = dir.File("target/settings.ini");
    if (c.target_exists) WriteBytes(target, "old");
    struct stat before {};
    ::stat(target.c_str(), &before);
    for (std::size_t i = 0; i < c.links.size(); ++i) {
        const std::string link =
            i == 0 ? dir.File("work/vesmo0.ini") : dir.File("work/" + c.links[i - 1]);
        const std::string points_to =
            i + 1 < c.links.size() ? c.links[i] : "../target/settings.ini";
        ASSERT_EQ(::symlink(points_to.c_str(), link.c_str()), 0);
    }

    ASSERT_TRUE(ReplaceFileAtomically(dir.File("work/vesmo0.ini"), "new").ok());

    struct stat link {};
    ASSERT_EQ(::lstat(dir.File("work/vesmo0.ini").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(ReadBytes(target), "new");
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    if (c.target_exists) {
        EXPECT_NE(after.st_ino, before.st_ino) << "not replaced in one step";
    }
    EXPECT_EQ(EntriesIn(dir.File("target")), 1u);
    EXPECT_EQ(EntriesIn(dir.File("work")), c.links.size());
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedFile,
                         testing::Values(LinkCase{"OneLink", {"last"}, true},
                                         LinkCase{"LinkToALink", {"middle", "last"}, true},
                                         LinkCase{"MissingTarget", {"last"}, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(AtomicSave, LoopOfLinksIsAnError) {
    TempDir dir;
    ASSERT_EQ(::symlink("b", dir.File("vesmo0.ini").c_str()), 0);
    ASSERT_EQ(::symlink("vesmo0.ini", dir.File("b").c_str()), 0);
    EXPECT_EQ(ReplaceFileAtomically(dir.File("vesmo0.ini"), "x").error, ELOOP);
}

TEST(AtomicSave, RemovesSiblingsOfKilledSavesButNotOfOneInProgress) {
    TempDir dir;
    const std::string path = dir.File("vesmo0.ini");
    WriteBytes(path, "old");
    const std::vector<std::string> left = {"vesmo0.ini.tmp.4242.0", "vesmo0.ini.tmp.1.17"};
    for (const auto& name : left) WriteBytes(dir.File(name), "cut");
    // Not siblings of this file's saves.
    const std::vector<std::string> others = {"vesmo0.ini.tmp.x.0", "vesmo0.ini.bak",
                                             "vesmo1.ini.tmp.4242.0"};
    for (const auto& name : others) WriteBytes(dir.File(name), "mine");
    // Another process's save in progress holds a lock on its sibling.
    const std::string busy = dir.File("vesmo0.ini.tmp.777.0");
    WriteBytes(busy, "writing");
    const UniqueFd held(::open(busy.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);

    ASSERT_TRUE(ReplaceFileAtomically(path, "new").ok());

    for (const auto& name : left) EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
    for (const auto& name : others) EXPECT_EQ(ReadBytes(dir.File(name)), "mine") << name;
    EXPECT_EQ(ReadBytes(busy), "writing");
    EXPECT_EQ(ReadBytes(path), "new");
}

TEST(ProfileLoad, FileBeyondTheLimitIsNotReadNorReplaced) {
    TempDir dir;
    const std::string path = dir.File("vesmo0.ini");
    const std::string huge = "[form]\r\nTop=5\r\n" + std::string(kLargestProfileBytes, ';');
    WriteBytes(path, huge);

    ProfileFile file = ProfileFile::Load(path);
    EXPECT_EQ(file.load_status().refusal, FileRefusal::kTooLarge);
    EXPECT_EQ(file.load_status().message(), path + ": ファイルが大きすぎます（上限 " +
                                                std::to_string(kLargestProfileBytes) + " バイト）");
    EXPECT_EQ(file.ReadInteger("form", "Top", 0), 0);  // defaults
    file.WriteInteger("form", "Top", 6);
    EXPECT_EQ(file.Save().refusal, FileRefusal::kTooLarge);
    EXPECT_EQ(ReadBytes(path), huge);
}

TEST(ProfileLoad, FileAtTheLimitIsRead) {
    TempDir dir;
    const std::string path = dir.File("vesmo0.ini");
    const std::string head = "[form]\r\nTop=5\r\n";
    WriteBytes(path, head + std::string(kLargestProfileBytes - head.size(), ';'));
    const ProfileFile file = ProfileFile::Load(path);
    EXPECT_TRUE(file.load_status().ok());
    EXPECT_EQ(file.ReadInteger("form", "Top", 0), 5);
}

TEST(ProfileLoad, PipeInPlaceOfTheFileIsRefusedAtOnce) {
    TempDir dir;
    const std::string path = dir.File("vesmo0.ini");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Opening it for reading used to wait for a writer that never comes.
    const ProfileFile file = ProfileFile::Load(path);
    EXPECT_EQ(file.load_status().refusal, FileRefusal::kNotAFile);
    EXPECT_FALSE(file.Save().ok());
}

}  // namespace
}  // namespace settings
