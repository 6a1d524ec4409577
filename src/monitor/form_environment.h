// What the main window takes from outside: where its module is, its arguments, its folders and
// the seams tests replace (the fatal message box, the help opener).
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>


namespace monitor {

struct FormEnvironment {
    std::vector<std::string> module_folders;  // where "iphlpapi.dll" is looked for, in order
    std::vector<std::string> args;            // command-line arguments after the program name
    std::string current_dir;                  // folder of the settings file
    std::string runtime_dir;  // folder of the instance counter; empty: per-user default
    std::string exe_folder;  // folder of the executable (help.htm)
    std::uint32_t random_seed = 1;
    // False where the window system never tells a window where it is (Wayland): the position
    // read at start-up is written back as it was read, rather than one nobody reported.
    bool window_position_reported = true;
    // A message after which the program ends; waits for the user.
    std::function<void(const QString&)> fatal_message;
    // A message of start-up that waits for the user before start-up goes on; without it such
    // messages open without waiting, one after the other.
    std::function<void(const QString&)> startup_message;
    // The same when no one is there to answer a box (ended by a signal, the session or a lost
    // display): standard error.
    std::function<void(const QString&)> console_message;
    // Opens a document with the desktop's opener.
    std::function<void(const QString& path, const QString& folder)> open_document;
    // The usage history's store; empty: no history is kept (tests that are not about it).
    std::string usage_store;
    // Shows a desktop notification; empty: the desktop's notification server, else the tray.
    std::function<void(const QString& summary, const QString& body)> notify;
    // The monotonic clock the rates divide by; tests script it.
    std::function<std::chrono::steady_clock::time_point()> monotonic_now = [] {
        return std::chrono::steady_clock::now();
    };
};

}  // namespace monitor
