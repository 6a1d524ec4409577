// Reading the settings at start-up and writing them at close: the window's key table, which says
// for every key which component holds its value.
#include <QFont>
#include <algorithm>
#include <limits>
#include <optional>

#include "monitor/font_choice.h"
#include "monitor/form1.h"
#include "settings/key_list.h"
#include "settings/key_table.h"
#include "settings/profile_file.h"
#include "settings/settings_path.h"
#include "settings/stored_values.h"

namespace monitor {

// What the settings need beyond the components: this instance's number, and the font character
// sets, which the files keep but Qt fonts have no place for.
struct SettingsState {
    settings::SettingsFileLocator locator;
    std::int32_t label_charset = settings::DefaultInt(settings::Setting::kFontCharset);
    std::int32_t paintbox_charset = settings::DefaultInt(settings::Setting::kFont2Charset);
};
void SettingsStateDeleter::operator()(SettingsState* state) const { delete state; }

namespace {

using Form = TForm1;
using settings::DefaultInt;
using settings::Index;
using settings::Setting;
using Table = settings::SettingsTable<Form>;

std::int32_t ClampToInt32(std::int64_t value) {
    // An automatic full scale can pass 2^31 bits per second; the file holds 32-bit integers.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::string Utf8(const QString& text) { return text.toStdString(); }
QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

template <typename Control, typename Change>
void ChangeFont(Control* control, Change change) {
    QFont font = control->font();
    change(font);
    control->setFont(font);
}

// A check mark of a menu item, read and written as it is.
void CheckKey(Table& table, Setting key, TMenuItem* Form::*item) {
    table.Bool(
        Index(key), [item](Form& f, bool v) { (f.*item)->SetChecked(v); },
        [item](const Form& f) { return (f.*item)->Checked(); });
}

void ColorKey(Table& table, Setting key, std::uint32_t Form::*color) {
    table.Int(
        Index(key), [color](Form& f, std::int32_t v) { f.*color = static_cast<std::uint32_t>(v); },
        [color](const Form& f) { return static_cast<std::int32_t>(f.*color); });
}

// "rate0" / "rate1": the index of the chosen item of a full-scale submenu, which gets checked.
void ScaleIndexKey(Table& table, Setting key, TMenuItem* Form::*menu) {
    table.Int(
        Index(key),
        [menu](Form& f, std::int32_t v) {
            TMenuItem* m = f.*menu;
            const std::int32_t index = settings::ItemIndexOrDefault(v, m->Count(), m->Count() - 2);
            m->Tag = index;
            m->Items(index)->SetChecked(true);
        },
        [menu](const Form& f) { return static_cast<std::int32_t>((f.*menu)->Tag); });
}

// "rate2" / "rate3": read into the input item, written from the full scale in use.
void FullScaleKey(Table& table, Setting key, TMenuItem* Form::*menu, TMenuItem* Form::*input) {
    table.Int(
        Index(key),
        [input, key](Form& f, std::int32_t v) {
            (f.*input)->Tag = settings::FullScaleOrDefault(v, DefaultInt(key));
        },
        [menu](const Form& f) {
            const TMenuItem* m = f.*menu;
            return ClampToInt32(m->Items(static_cast<int>(m->Tag))->Tag);
        });
}

// A font's name, size and the styles a stored true adds (a stored false leaves a style the font
// already has).
template <typename Control>
void FontKeys(Table& table, Control* Form::*control, Setting name, Setting size, Setting bold,
              Setting italic) {
    table.Text(
        Index(name),
        [control](Form& f, const std::string& v) {
            ChangeFont(f.*control, [&](QFont& font) { font.setFamily(FromUtf8(v)); });
        },
        [control](const Form& f) { return Utf8(StoredFamily((f.*control)->font().family())); });
    table.Int(
        Index(size),
        [control](Form& f, std::int32_t v) {
            const std::optional<std::int32_t> points = settings::FontPointsOrNone(v);
            if (points) ChangeFont(f.*control, [&](QFont& font) { SetPoints(font, *points); });
        },
        [control](const Form& f) { return PointsOf((f.*control)->font()); });
    table.Bool(
        Index(bold),
        [control](Form& f, bool v) {
            if (v) ChangeFont(f.*control, [](QFont& font) { font.setBold(true); });
        },
        [control](const Form& f) { return (f.*control)->font().bold(); });
    table.Bool(
        Index(italic),
        [control](Form& f, bool v) {
            if (v) ChangeFont(f.*control, [](QFont& font) { font.setItalic(true); });
        },
        [control](const Form& f) { return (f.*control)->font().italic(); });
}

}  // namespace

settings::SettingsTable<TForm1> TForm1::SettingsKeys() {
    Table t(settings::kSettingsKeys);
    // The character set of a font: the files keep it, Qt fonts have no place for it.
    const auto charset_key = [&t](Setting key, std::int32_t SettingsState::*charset) {
        t.Int(
            Index(key),
            [charset](Form& f, std::int32_t v) {
                if (f.settings_) f.settings_.get()->*charset = v;
            },
            [charset, key](const Form& f) {
                return f.settings_ ? f.settings_.get()->*charset : DefaultInt(key);
            });
    };
    CheckKey(t, Setting::kDispGraph, &Form::menu_disp_graph);
    CheckKey(t, Setting::kDispDigit, &Form::menu_disp_digit);
    t.Int(
        Index(Setting::kGraphMode),
        [](Form& f, std::int32_t v) {
            f.GraphMode = settings::ItemIndexOrDefault(v, f.menu_graph->Count(),
                                                       DefaultInt(Setting::kGraphMode));
        },
        [](const Form& f) { return static_cast<std::int32_t>(f.GraphMode); });
    ScaleIndexKey(t, Setting::kRate0, &Form::menu_rcvd);
    FullScaleKey(t, Setting::kRate2, &Form::menu_rcvd, &Form::menu_rcvdmanu);
    ScaleIndexKey(t, Setting::kRate1, &Form::menu_sent);
    FullScaleKey(t, Setting::kRate3, &Form::menu_sent, &Form::menu_sentmanu);
    t.Int(
        Index(Setting::kInterval),
        [](Form& f, std::int32_t v) {
            f.menu_interval->Tag = settings::ItemIndexOrDefault(v, f.menu_interval->Count(),
                                                                DefaultInt(Setting::kInterval));
        },
        [](const Form& f) { return static_cast<std::int32_t>(f.menu_interval->Tag); });
    t.Int(
        Index(Setting::kInterval2),
        [](Form& f, std::int32_t v) {
            f.menu_intmanu->Tag = settings::IntervalOrDefault(v, DefaultInt(Setting::kInterval2));
        },
        [](const Form& f) { return ClampToInt32(f.menu_intmanu->Tag); });
    ColorKey(t, Setting::kColor0, &Form::color0);
    ColorKey(t, Setting::kColor1, &Form::color1);
    ColorKey(t, Setting::kColor2, &Form::color2);
    ColorKey(t, Setting::kColor3, &Form::color3);
    ColorKey(t, Setting::kColor4, &Form::color4);
    ColorKey(t, Setting::kColor5, &Form::color5);
    CheckKey(t, Setting::kLine, &Form::menu_widen);
    CheckKey(t, Setting::kGrad, &Form::menu_grad);
    t.Int(
        Index(Setting::kTop),
        [](Form& f, std::int32_t v) {
            f.read_outer_position_.setY(v);
            f.SetOuterPosition(f.OuterBounds().x(), v);
        },
        [](const Form& f) {
            return f.env_.window_position_reported ? f.OuterBounds().y()
                                                   : f.read_outer_position_.y();
        });
    t.Int(
        Index(Setting::kLeft),
        [](Form& f, std::int32_t v) {
            f.read_outer_position_.setX(v);
            f.SetOuterPosition(v, f.OuterBounds().y());
        },
        [](const Form& f) {
            return f.env_.window_position_reported ? f.OuterBounds().x()
                                                   : f.read_outer_position_.x();
        });
    // The size waits for the window frame of the title switch (start-up step 14); a size below the
    // least would leave no window to see.
    t.Int(
        Index(Setting::kHeight),
        [](Form& f, std::int32_t v) {
            f.outer_target_->setHeight(std::max(v, kLeastClient.height()));
        },
        [](const Form& f) { return f.OuterBounds().height(); });
    t.Int(
        Index(Setting::kWidth),
        [](Form& f, std::int32_t v) {
            f.outer_target_->setWidth(std::max(v, kLeastClient.width()));
        },
        [](const Form& f) { return f.OuterBounds().width(); });
    CheckKey(t, Setting::kAutoWidth, &Form::auto_width);
    t.Bool(
        Index(Setting::kAlwaysOnTop),
        [](Form& f, bool v) {
            f.always_on_top->SetChecked(v);
            f.ApplyStayOnTop();
        },
        [](const Form& f) { return f.always_on_top->Checked(); });
    CheckKey(t, Setting::kTitle, &Form::menu_title);
    CheckKey(t, Setting::kTwoLine, &Form::menu_2line);
    t.Bool(
        Index(Setting::kOrder),
        [](Form& f, bool v) { (v ? f.menu_order0 : f.menu_order1)->SetChecked(true); },
        [](const Form& f) { return f.menu_order0->Checked(); });

    // Label1's font: the rate text.
    charset_key(Setting::kFontCharset, &SettingsState::label_charset);
    t.Int(
        Index(Setting::kFontColor),
        [](Form& f, std::int32_t v) { f.SetFontColor(static_cast<std::uint32_t>(v)); },
        [](const Form& f) { return static_cast<std::int32_t>(f.font_color); });
    FontKeys(t, &Form::Label1, Setting::kFontName, Setting::kFontSize, Setting::kFontBold,
             Setting::kFontItalic);
    // PaintBox1's font: the scale indicator. It has no stored colour.
    charset_key(Setting::kFont2Charset, &SettingsState::paintbox_charset);
    FontKeys(t, &Form::PaintBox1, Setting::kFont2Name, Setting::kFont2Size, Setting::kFont2Bold,
             Setting::kFont2Italic);

    t.Int(
        // The flag is 0 or 1 only: any other stored number means "in the tray".
        Index(Setting::kMinimized), [](Form& f, std::int32_t v) { f.Tag = v != 0 ? 1 : 0; },
        [](const Form& f) { return static_cast<std::int32_t>(f.Tag); });
    CheckKey(t, Setting::kMono, &Form::menu_mono);
    t.Text(
        Index(Setting::kAdapter),
        [](Form& f, const std::string& v) {
            // An adapter named on the command line wins over the stored one.
            if (f.menu_if->Tag == 0) f.wanted_adapter = FromUtf8(v);
        },
        [](const Form& f) -> std::optional<std::string> {
            for (int i = 0; i < f.menu_if->Count(); ++i) {
                if (f.menu_if->Items(i)->Checked()) return Utf8(f.menu_if->Items(i)->Hint);
            }
            return std::nullopt;
        });
    CheckKey(t, Setting::kScale, &Form::menu_indicator);
    return t;
}

void TForm1::ApplyChosenInterval() {
    TMenuItem* chosen = menu_interval->Items(static_cast<int>(menu_interval->Tag));
    chosen->SetChecked(true);
    // Only a different interval restarts the running timer.
    Timer1.SetInterval(static_cast<std::uint32_t>(chosen->Tag));
}

void TForm1::ReadSettings() {
    const std::string current_dir = env_.current_dir;
    const settings::InstanceCounter counter =
        env_.runtime_dir.empty()
            ? settings::InstanceCounter::ForSettingsFolder(
                  current_dir.empty() ? settings::ProcessCurrentDirectory() : current_dir)
            : settings::InstanceCounter(env_.runtime_dir);
    settings::SettingsFileLocator::CurrentDirectoryFn directory = settings::ProcessCurrentDirectory;
    if (!current_dir.empty()) directory = [current_dir] { return current_dir; };
    settings_.reset(new SettingsState{settings::SettingsFileLocator(counter, std::move(directory))});
    const settings::ProfileFile file = settings::ProfileFile::Load(
        settings_->locator.SettingsFilePath(settings::SettingsMoment::kStartUp));
    settings::ReadSettings(SettingsKeys(), file, *this);
    const settings::FileStatus& read = file.load_status();
    // The chosen interval and, for the input item, its stored milliseconds are both read now.
    ApplyChosenInterval();
    if (!read.ok()) {
        Messages.Queue(QStringLiteral("設定ファイルを読み込めませんでした。既定の設定で動作し、"
                                      "終了時にもこのファイルは上書きしません。\n") +
                       QString::fromStdString(read.message()));
    }
    const settings::InstanceNumber& number = settings_->locator.number();
    if (!number.held()) {
        // Without a number of its own the instance might share a file with a running one.
        Messages.Queue(QStringLiteral("実行中のインスタンスの番号を管理できないため、"
                                      "終了時に設定を保存しません。\n") +
                       QString::fromStdString(number.error().message()));
    }
}

void TForm1::WriteSettings() {
    if (!settings_) return;                           // start-up never got to the settings
    if (!settings_->locator.number().held()) return;  // said so at start-up
    const std::string path = settings_->locator.SettingsFilePath(settings::SettingsMoment::kClose);
    const settings::FileStatus status = settings::WriteSettingsFile(path, SettingsKeys(), *this);
    // Only now may another instance take this number and its file.
    settings_->locator.ReleaseNumber();
    if (status.ok()) return;
    const QString text = QStringLiteral("設定ファイルを保存できませんでした。\n") +
                         QString::fromStdString(status.message());
    const auto& report = unattended_ ? env_.console_message : env_.fatal_message;
    if (report) report(text);
}

}  // namespace monitor
