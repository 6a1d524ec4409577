// The folder a program started from the desktop's launcher keeps its settings in, the way Linux
// programs do: $XDG_CONFIG_HOME/vesmo, or ~/.config/vesmo.
#pragma once

#include <string>

namespace settings {

// xdg_config_home and home as the environment holds them (empty when unset). A relative
// XDG_CONFIG_HOME is not a base folder and is passed over. Empty when neither gives a folder.
std::string LauncherSettingsFolder(const std::string& xdg_config_home, const std::string& home);

// Makes folder and any missing parent, each new one readable by its owner only. Empty on
// success, else what went wrong ("<folder>: <reason>").
std::string MakePrivateFolder(const std::string& folder);

// Makes folder as MakePrivateFolder does and makes it the current folder, as the user's own:
// another user who may write there could put a script or a settings file of theirs in it. Group
// and other write are taken away; a folder of another user is refused and left as it is. Empty on
// success, else what went wrong ("<folder>: <reason>").
std::string EnterPrivateFolder(const std::string& folder);

}  // namespace settings
