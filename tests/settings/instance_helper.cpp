// A stand-in for one running instance, driven by the instance counter tests.
//
//   settings_instance_helper <counter folder> <current folder>
//
// If fd 3 is open it first waits until that pipe is closed, so that many helpers can be let go
// at the same moment. Then it takes its number and prints "start <path>". On the line "close"
// it prints "close <path>" (the file it would write) and holds on to its number until the line
// "release", then frees it, prints "released" and ends.
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "settings/settings_path.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    if (::fcntl(3, F_GETFD) != -1) {
        char byte = 0;
        while (::read(3, &byte, 1) > 0) {
        }
        ::close(3);
    }
    const std::string current_folder = argv[2];
    settings::SettingsFileLocator locator(settings::InstanceCounter(argv[1]),
                                          [&] { return current_folder; });
    std::cout << "start " << locator.SettingsFilePath(settings::SettingsMoment::kStartUp)
              << std::endl;
    if (!locator.number().held())
        std::cout << "error " << locator.number().error().message() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "close") {
            std::cout << "close " << locator.SettingsFilePath(settings::SettingsMoment::kClose)
                      << std::endl;
        } else if (line == "release") {
            locator.ReleaseNumber();
            std::cout << "released" << std::endl;
            return 0;
        }
    }
    return 1;
}
