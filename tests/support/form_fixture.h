// A main window over the scripted module, in a temporary current directory.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "monitor/form1.h"
#include "support/message_boxes.h"
#include "support/qt_path.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

namespace testsupport {

// The window's surroundings inside `folder`: it binds its module from `module_folder`, keeps its
// settings file and instance number there, and finds its help page there.
inline monitor::FormEnvironment FormEnvironmentIn(const TempDir& folder,
                                                  const std::string& module_folder,
                                                  std::vector<std::string> args = {}) {
    monitor::FormEnvironment env;
    env.module_folders = {module_folder};
    env.args = std::move(args);
    env.current_dir = folder.path();
    env.runtime_dir = folder.File("run");
    env.exe_folder = folder.path();
    return env;
}

class FormTest : public ::testing::Test {
  protected:
    monitor::FormEnvironment Environment(std::vector<std::string> args = {}) {
        monitor::FormEnvironment env = FormEnvironmentIn(dir_, VESMO_SCRIPTED_DIR, std::move(args));
        env.random_seed = 7;
        // A scripted clock: it moves only when a test says so, and a clock that stands still
        // makes the nominal interval the time between readings.
        env.monotonic_now = [this] { return now_; };
        env.fatal_message = [this](const QString& text) { fatal_messages_.push_back(text); };
        env.console_message = [this](const QString& text) { console_messages_.push_back(text); };
        env.open_document = [this](const QString& path, const QString&) {
            opened_.push_back(path);
        };
        return env;
    }
    std::unique_ptr<monitor::TForm1> MakeForm(std::vector<std::string> args = {}) {
        return std::make_unique<monitor::TForm1>(Environment(std::move(args)));
    }
    // Texts of the message boxes open now, and closing them.
    static QStringList OpenMessages() { return testsupport::OpenMessages(); }
    static void CloseMessages() { testsupport::CloseMessages(); }
    void TearDown() override { CloseMessages(); }

    void AdvanceClock(std::chrono::microseconds by) { now_ += by; }
    // The window's folder as Qt names files.
    QString Folder() const { return QtPath(dir_); }
    QString FolderFile(const QString& name) const { return QtPath(dir_, name); }

    Scripted script_;
    std::chrono::steady_clock::time_point now_{std::chrono::seconds(1000)};
    TempDir dir_;
    std::vector<QString> fatal_messages_;
    std::vector<QString> console_messages_;
    std::vector<QString> opened_;
};

}  // namespace testsupport
