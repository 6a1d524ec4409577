// What the entry point does around the main window: application-wide preparation, the window's
// environment from the process, and showing it (or going straight to the tray).
#pragma once

#include <QApplication>
#include <QString>
#include <optional>

#include "monitor/form1.h"

namespace monitor {

// Fonts the window is designed with, drawn by metric-compatible faces where the system has them;
// with `cut_face` (a face registered by ui_face::RegisterCutFace), the proportional design font
// draws from it first. Each call replaces what an earlier one set.
void SubstituteDesignFonts(const std::optional<QString>& cut_face = std::nullopt);
void PrepareApplication(QApplication& app);
FormEnvironment EnvironmentFromProcess(const QApplication& app);
void ShowMainWindow(TForm1& form);

}  // namespace monitor
