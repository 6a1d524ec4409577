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

class QObject;

namespace vcl {

// A terminal and the option after which the rest of its command line is the program and its
// arguments, one argv word each (empty for terminals that take them without an option).
struct Terminal {
    std::string path;
    std::vector<std::string> run_option;
};

// Every known terminal that find_on_path finds (it gives the full path, or nothing), the
// desktop's choice (Debian's x-terminal-emulator) first. A terminal that is one tried already
// under another name (same_file gives the same key, as for x-terminal-emulator, a link to the
// chosen terminal) is left out.
std::vector<Terminal> InstalledTerminals(
    const std::function<std::optional<std::string>(std::string_view name)>& find_on_path,
    const std::function<std::string(const std::string& path)>& same_file);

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

// How a start ended: a problem, or none; and the terminals (by file name) that ended at once
// with a failure before one ran the script or none was left.
struct ScriptStart {
    std::optional<LaunchProblem> problem;
    std::vector<std::string> failed_terminals;
};

// Looks at the file and starts it detached in the current folder in the first terminal from the
// PATH that does not end at once with a failure (a Wayland-only terminal in an X11 session, say),
// trying the others in turn. `done` runs once: at once for a problem found before any start,
// else from the event loop when a terminal runs the script (or ends well) or none is left;
// never after `context` is gone.
void StartScriptInTerminal(const std::string& script_path, const std::string& argument,
                           QObject* context, std::function<void(const ScriptStart&)> done);

}  // namespace vcl
