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
using testsupport::UnrelatedLoader;

using Make = std::unique_ptr<InfoDialog> (*)(MessageRecorder&, const iphlp::ModuleLoader&);

TEST(MissingModule, EachDialogReportsItsTextAndDoesNotOpen) {
    const struct {
        const char* dialog;
        Make make;
        const char* text;
    } cases[] = {
        {"TForm2",
         [](MessageRecorder& m, const iphlp::ModuleLoader& l) -> std::unique_ptr<InfoDialog> {
             return std::make_unique<TForm2>(l, m.Fn());
         },
         "ＤＬＬロードに失敗しました。"},
        {"TForm3",
         [](MessageRecorder& m, const iphlp::ModuleLoader& l) -> std::unique_ptr<InfoDialog> {
             return std::make_unique<TForm3>(l, m.Fn());
         },
         "ＤＬＬロードに失敗しました。"},
        {"TForm4",
         [](MessageRecorder& m, const iphlp::ModuleLoader& l) -> std::unique_ptr<InfoDialog> {
             return std::make_unique<TForm4>(l, m.Fn());
         },
         "DLL Load Error."},
    };
    // No module file at all, and some other library under the module's name.
    for (const iphlp::ModuleLoader& loader : {MissingLoader(), UnrelatedLoader()}) {
        for (const auto& c : cases) {
            MessageRecorder messages;
            const auto dialog = c.make(messages, loader);
            const std::string where = std::string(c.dialog) + " " + loader.folders().front();
            EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(c.text)}) << where;
            EXPECT_TRUE(dialog->isClosed()) << where;
            // The modal loop of a dialog that closed itself ends at once.
            EXPECT_EQ(dialog->exec(), QDialog::Rejected) << where;
            EXPECT_FALSE(dialog->isVisible()) << where;
        }
    }
}

}  // namespace
}  // namespace dialogs
