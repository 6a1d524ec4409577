// Starting a user's script the way the shell's "open" starts a batch file: in a terminal window of
// its own so its output is seen, with one argument that never passes through a shell's command
// line. The rule (which argv runs) is pure; StartScriptInTerminal does it for real.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// A terminal and the option after which the rest of its command line is the program and its
// arguments, one argv word each (empty for terminals that take them without an option).
struct Terminal {
    std::string path;
    std::vector<std::string> run_option;
};

// The desktop's choice (Debian's x-terminal-emulator), else the first known terminal that
// find_on_path finds (gives its full path, or nothing).
std::optional<Terminal> ChooseTerminal(
    const std::function<std::optional<std::string>(std::string_view name)>& find_on_path);

// What is known about the script file before starting it.
struct ScriptFile {
    bool exists = false;
    bool runnable = false;          // a regular file the user may execute
    std::string first_bytes;        // its first four bytes (fewer when the file is shorter)
    bool others_may_write = false;  // another user could have written it (OthersMayWrite)
};

enum class LaunchProblem { kMissing, kNotRunnable, kWritableByOthers, kNoTerminal, kStartFailed };

struct LaunchPlan {
    std::vector<std::string> argv;  // empty when there is a problem
    std::optional<LaunchProblem> problem;
};

// The terminal runs the script with `argument` as its only argument. A file that is neither a
// "#!" script nor an ELF program goes through /bin/sh, as execvp does.
LaunchPlan PlanScriptLaunch(const std::string& script_path, const ScriptFile& file,
                            const std::optional<Terminal>& terminal, const std::string& argument);

// Whether a user other than `uid` (and root) could have written the file at path, or put it
// there: the file or a link's target is not uid's or root's or may be written by group or
// others, or so may a folder above it (a sticky folder only lets others remove their own
// entries). The user's script would then run another user's commands as the user.
bool OthersMayWrite(const std::string& path, uid_t uid);

// Looks at the file, picks a terminal from PATH and starts it detached in the current folder.
// Nothing when it started; else why not.
std::optional<LaunchProblem> StartScriptInTerminal(const std::string& script_path,
                                                   const std::string& argument);

}  // namespace vcl
