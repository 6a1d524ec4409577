// Each dialog binds its module itself; without it, it reports, closes and reads nothing.
#include <gtest/gtest.h>

#include <memory>

#include "dialogs/form2.h"
#include "dialogs/form3.h"
#include "dialogs/form4.h"
#include "support/message_recorder.h"
#include "support/scripted.h"

namespace dialogs {
namespace {

using testsupport::MessageRecorder;
using testsupport::MissingLoader;

TEST(MissingModule, EachDialogReportsItsTextAndDoesNotOpen) {
    using Make = std::unique_ptr<InfoDialog> (*)(MessageRecorder&);
    const struct {
        const char* dialog;
        Make make;
        const char* text;
    } cases[] = {
        {"TForm2",
         [](MessageRecorder& m) -> std::unique_ptr<InfoDialog> {
             return std::make_unique<TForm2>(MissingLoader(), m.Fn());
         },
         "ＤＬＬロードに失敗しました。"},
        {"TForm3",
         [](MessageRecorder& m) -> std::unique_ptr<InfoDialog> {
             return std::make_unique<TForm3>(MissingLoader(), m.Fn());
         },
         "ＤＬＬロードに失敗しました。"},
        {"TForm4",
         [](MessageRecorder& m) -> std::unique_ptr<InfoDialog> {
             return std::make_unique<TForm4>(MissingLoader(), m.Fn());
         },
         "DLL Load Error."},
    };
    for (const auto& c : cases) {
        MessageRecorder messages;
        const auto dialog = c.make(messages);
        EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(c.text)}) << c.dialog;
        EXPECT_TRUE(dialog->isClosed()) << c.dialog;
        // The modal loop of a dialog that closed itself ends at once.
        EXPECT_EQ(dialog->exec(), QDialog::Rejected) << c.dialog;
        EXPECT_FALSE(dialog->isVisible()) << c.dialog;
    }
}

}  // namespace
}  // namespace dialogs
