// What the entry point does around the main window: application-wide preparation, the window's
// environment from the process, and showing it (or going straight to the tray).
#pragma once

#include <QApplication>
#include <QString>

#include "monitor/form1.h"

namespace monitor {

// Fonts the window is designed with, drawn by metric-compatible faces where the system has them.
void SubstituteDesignFonts();
void PrepareApplication(QApplication& app);
FormEnvironment EnvironmentFromProcess(const QApplication& app);
void ShowMainWindow(TForm1& form);

}  // namespace monitor
