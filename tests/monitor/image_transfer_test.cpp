// How pixels reach the X server is chosen from the settings file's stored window size, before Qt
// connects; a choice the user made in the environment stands.
#include "monitor/image_transfer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "settings/profile_file.h"

namespace {

// Guards a variable that belongs to the whole process: it is saved and cleared before a test and
// put back afterwards, so neither the caller's environment nor an earlier test decides a result.
class ImageTransfer : public testing::Test {
  protected:
    void SetUp() override {
        // The value is copied into a string because the pointer from getenv may no longer hold
        // after the variable is changed.
        if (const char* value = std::getenv(monitor::kNoSharedImagesVariable)) saved_ = value;
        ::unsetenv(monitor::kNoSharedImagesVariable);
    }
    void TearDown() override {
        if (saved_)
            ::setenv(monitor::kNoSharedImagesVariable, saved_->c_str(), 1);
        else
            ::unsetenv(monitor::kNoSharedImagesVariable);
    }
    std::string Store(const std::string& bytes) const {
        const std::string path = dir_.path().toStdString() + "/vesmo0.ini";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned. Binary mode keeps the \r\n line ends as written.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // An unset variable gives nullopt and an empty one gives "", a difference the last test
    // depends on.
    static std::optional<std::string> Switch() {
        const char* value = std::getenv(monitor::kNoSharedImagesVariable);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

    QTemporaryDir dir_;
    std::optional<std::string> saved_;
};

TEST_F(ImageTransfer, TheStoredSizeChooses) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: no file at all
        bool through_socket;
    };
    // The limit is twice the design's area, itself included: 200 x 100 is 20000, so 400 x 100 =
    // 40000 still sets the variable, while 401 x 100 = 40100 leaves it unset. The product
    // 2000000000 x 2000000000 is 4 x 10^18, which fits in 64 signed bits but not in 32.
    const Case cases[] = {
        {"no file: the design size", std::nullopt, true},
        {"no size stored", "[vesmo]\r\ngraph_mode=2\r\n", true},
        {"the design size", "[form]\r\nWidth=200\r\nHeight=100\r\n", true},
        {"twice the design's area", "[form]\r\nWidth=400\r\nHeight=100\r\n", true},
        {"just beyond it", "[form]\r\nWidth=401\r\nHeight=100\r\n", false},
        {"twice the width and height", "[form]\r\nWidth=400\r\nHeight=200\r\n", false},
        {"large", "[form]\r\nWidth=1000\r\nHeight=700\r\n", false},
        {"sizes the window raises to its least", "[form]\r\nWidth=-5\r\nHeight=0\r\n", true},
        {"a product beyond 32 bits", "[form]\r\nWidth=2000000000\r\nHeight=2000000000\r\n", false},
        {"another section's Width", "[other]\r\nWidth=1000\r\nHeight=700\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unsetenv(monitor::kNoSharedImagesVariable);
        // none.ini is never written, so this path stands for a missing settings file.
        const std::string path = c.file ? Store(*c.file) : dir_.path().toStdString() + "/none.ini";
        monitor::ChooseImageTransfer(settings::ProfileFile::Load(path));
        EXPECT_EQ(Switch(), c.through_socket ? std::optional<std::string>("1") : std::nullopt);
    }
}

TEST_F(ImageTransfer, TheUsersOwnSettingStands) {
    // Qt turns shared memory off when the variable is set at all, even empty.
    const std::string small = Store("[form]\r\nWidth=200\r\nHeight=100\r\n");
    // The small size alone would store "1", so an overwritten value would show as a difference
    // from both "" and "0".
    for (const char* value : {"", "0"}) {
        ::setenv(monitor::kNoSharedImagesVariable, value, 1);
        monitor::ChooseImageTransfer(settings::ProfileFile::Load(small));
        EXPECT_EQ(Switch(), std::optional<std::string>(value));
    }
}

}  // namespace
