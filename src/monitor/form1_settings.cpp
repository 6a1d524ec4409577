// Reading the settings at start-up and writing them at close: the window's key table, which says
// for every key which component holds its value.
#include <QFont>
#include <algorithm>
#include <limits>

#include "monitor/form1.h"
#include "settings/key_list.h"
#include "settings/key_table.h"
#include "settings/settings_path.h"
#include "settings/stored_values.h"

namespace monitor {

// What the settings need beyond the components: this instance's number, and the font character
// sets, which the files keep but Qt fonts have no place for.
struct SettingsState {
    settings::SettingsFileLocator locator;
    std::int32_t label_charset = 128;
    std::int32_t paintbox_charset = 128;
};
void SettingsStateDeleter::operator()(SettingsState* state) const { delete state; }

namespace {

using Form = TForm1;
using settings::BoolKey;
using settings::IntKey;
using settings::TextKey;

constexpr std::int32_t kDefaultGraphMode = 2;
constexpr std::int32_t kDefaultFullScale = 10000000;
constexpr std::int32_t kDefaultIntervalIndex = 1;  // menu_5s
constexpr std::int32_t kDefaultIntervalMs = 60000;
// Font sizes are stored in points at the 96 pixels per inch the files were made with.
constexpr int kPixelsPerInch = 96;
constexpr int kPointsPerInch = 72;

std::int32_t ClampToInt32(std::int64_t value) {
    // An automatic full scale can pass 2^31 bits per second; the file holds 32-bit integers.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

int RoundedScale(int value, int numerator, int denominator) {
    return static_cast<int>((static_cast<std::int64_t>(value) * numerator * 2 + denominator) /
                            (2 * denominator));
}

std::int32_t PointsOf(const QFont& font) {
    if (font.pointSize() > 0) return font.pointSize();
    return RoundedScale(font.pixelSize(), kPointsPerInch, kPixelsPerInch);
}

void SetPoints(QFont& font, std::int32_t stored) {
    const std::optional<std::int32_t> points = settings::FontPointsOrNone(stored);
    if (!points) return;  // Qt refuses such sizes; the font stays as it was
    font.setPixelSize(RoundedScale(*points, kPixelsPerInch, kPointsPerInch));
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
settings::SettingKey<Form> CheckKey(const char* section, const char* key, TMenuItem* Form::*item) {
    return BoolKey<Form>(
        section, key, [item](const Form& f) { return (f.*item)->Checked(); },
        [item](Form& f, bool v) { (f.*item)->SetChecked(v); },
        [item](const Form& f) { return (f.*item)->Checked(); });
}

settings::SettingKey<Form> ColorKey(const char* key, std::uint32_t Form::*color,
                                    std::uint32_t design) {
    return IntKey<Form>(
        "vesmo", key, static_cast<std::int32_t>(design),
        [color](Form& f, std::int32_t v) { f.*color = static_cast<std::uint32_t>(v); },
        [color](const Form& f) { return static_cast<std::int32_t>(f.*color); });
}

// "rate0" / "rate1": the index of the chosen item of a full-scale submenu, which gets checked.
settings::SettingKey<Form> ScaleIndexKey(const char* key, TMenuItem* Form::*menu) {
    return IntKey<Form>(
        "vesmo", key, [menu](const Form& f) { return (f.*menu)->Count() - 2; },
        [menu](Form& f, std::int32_t v) {
            TMenuItem* m = f.*menu;
            const std::int32_t index = settings::ItemIndexOrDefault(v, m->Count(), m->Count() - 2);
            m->Tag = index;
            m->Items(index)->SetChecked(true);
        },
        [menu](const Form& f) { return static_cast<std::int32_t>((f.*menu)->Tag); });
}

// "rate2" / "rate3": read into the input item, written from the full scale in use.
settings::SettingKey<Form> FullScaleKey(const char* key, TMenuItem* Form::*menu,
                                        TMenuItem* Form::*input) {
    return IntKey<Form>(
        "vesmo", key, kDefaultFullScale,
        [input](Form& f, std::int32_t v) {
            (f.*input)->Tag = settings::FullScaleOrDefault(v, kDefaultFullScale);
        },
        [menu](const Form& f) {
            const TMenuItem* m = f.*menu;
            return ClampToInt32(m->Items(static_cast<int>(m->Tag))->Tag);
        });
}

}  // namespace

settings::SettingsTable<TForm1> TForm1::SettingsKeys() {
    settings::SettingsTable<Form> table;
    auto& k = table.keys;
    k.push_back(CheckKey("vesmo", "disp_graph", &Form::menu_disp_graph));
    k.push_back(CheckKey("vesmo", "disp_digit", &Form::menu_disp_digit));
    k.push_back(IntKey<Form>(
        "vesmo", "graph_mode", kDefaultGraphMode,
        [](Form& f, std::int32_t v) {
            f.GraphMode = settings::ItemIndexOrDefault(v, f.menu_graph->Count(), kDefaultGraphMode);
        },
        [](const Form& f) { return static_cast<std::int32_t>(f.GraphMode); }));
    k.push_back(ScaleIndexKey("rate0", &Form::menu_rcvd));
    k.push_back(FullScaleKey("rate2", &Form::menu_rcvd, &Form::menu_rcvdmanu));
    k.push_back(ScaleIndexKey("rate1", &Form::menu_sent));
    k.push_back(FullScaleKey("rate3", &Form::menu_sent, &Form::menu_sentmanu));
    k.push_back(IntKey<Form>(
        "vesmo", "interval", kDefaultIntervalIndex,
        [](Form& f, std::int32_t v) {
            f.menu_interval->Tag =
                settings::ItemIndexOrDefault(v, f.menu_interval->Count(), kDefaultIntervalIndex);
        },
        [](const Form& f) { return static_cast<std::int32_t>(f.menu_interval->Tag); }));
    k.push_back(IntKey<Form>(
        "vesmo", "interval2", kDefaultIntervalMs,
        [](Form& f, std::int32_t v) {
            f.menu_intmanu->Tag = settings::IntervalOrDefault(v, kDefaultIntervalMs);
            // The chosen interval takes effect as soon as both of its keys are read.
            TMenuItem* chosen = f.menu_interval->Items(static_cast<int>(f.menu_interval->Tag));
            f.Timer1.SetInterval(static_cast<std::uint32_t>(chosen->Tag));
            chosen->SetChecked(true);
        },
        [](const Form& f) { return ClampToInt32(f.menu_intmanu->Tag); }));
    k.push_back(ColorKey("color0", &Form::color0, 0x808000));
    k.push_back(ColorKey("color1", &Form::color1, 0x000000));
    k.push_back(ColorKey("color2", &Form::color2, 0x00FFFF));
    k.push_back(ColorKey("color3", &Form::color3, 0x808000));
    k.push_back(ColorKey("color4", &Form::color4, 0x000000));
    k.push_back(ColorKey("color5", &Form::color5, 0x00FFFF));
    k.push_back(CheckKey("vesmo", "line", &Form::menu_widen));
    k.push_back(CheckKey("vesmo", "grad", &Form::menu_grad));
    k.push_back(IntKey<Form>(
        "form", "Top", 0,
        [](Form& f, std::int32_t v) { f.SetOuterPosition(f.OuterBounds().x(), v); },
        [](const Form& f) { return f.OuterBounds().y(); }));
    k.push_back(IntKey<Form>(
        "form", "Left", 0,
        [](Form& f, std::int32_t v) { f.SetOuterPosition(v, f.OuterBounds().y()); },
        [](const Form& f) { return f.OuterBounds().x(); }));
    // The size waits for the window frame of the title switch (start-up step 14).
    k.push_back(IntKey<Form>(
        "form", "Height", 100, [](Form& f, std::int32_t v) { f.pending_outer_size_.setHeight(v); },
        [](const Form& f) { return f.OuterBounds().height(); }));
    k.push_back(IntKey<Form>(
        "form", "Width", 200, [](Form& f, std::int32_t v) { f.pending_outer_size_.setWidth(v); },
        [](const Form& f) { return f.OuterBounds().width(); }));
    k.push_back(CheckKey("form", "auto_width", &Form::auto_width));
    k.push_back(BoolKey<Form>(
        "form", "always_on_top", [](const Form& f) { return f.always_on_top->Checked(); },
        [](Form& f, bool v) {
            f.always_on_top->SetChecked(v);
            f.ApplyStayOnTop();
        },
        [](const Form& f) { return f.always_on_top->Checked(); }));
    k.push_back(CheckKey("form", "title", &Form::menu_title));
    k.push_back(CheckKey("form", "2line", &Form::menu_2line));
    k.push_back(BoolKey<Form>(
        "form", "order", [](const Form& f) { return f.menu_order0->Checked(); },
        [](Form& f, bool v) { (v ? f.menu_order0 : f.menu_order1)->SetChecked(true); },
        [](const Form& f) { return f.menu_order0->Checked(); }));

    // Label1's font: the rate text.
    k.push_back(IntKey<Form>(
        "font", "Charset",
        [](const Form& f) { return f.settings_ ? f.settings_->label_charset : 128; },
        [](Form& f, std::int32_t v) {
            if (f.settings_) f.settings_->label_charset = v;
        },
        [](const Form& f) { return f.settings_ ? f.settings_->label_charset : 128; }));
    k.push_back(IntKey<Form>(
        "font", "Color", [](const Form& f) { return static_cast<std::int32_t>(f.font_color); },
        [](Form& f, std::int32_t v) { f.SetFontColor(static_cast<std::uint32_t>(v)); },
        [](const Form& f) { return static_cast<std::int32_t>(f.font_color); }));
    k.push_back(TextKey<Form>(
        "font", "Name", [](const Form& f) { return Utf8(f.Label1->font().family()); },
        [](Form& f, const std::string& v) {
            ChangeFont(f.Label1, [&](QFont& font) { font.setFamily(FromUtf8(v)); });
        },
        [](const Form& f) { return Utf8(f.Label1->font().family()); }));
    k.push_back(IntKey<Form>(
        "font", "Size", [](const Form& f) { return PointsOf(f.Label1->font()); },
        [](Form& f, std::int32_t v) {
            ChangeFont(f.Label1, [&](QFont& font) { SetPoints(font, v); });
        },
        [](const Form& f) { return PointsOf(f.Label1->font()); }));
    // A stored false leaves a style the font already has.
    k.push_back(BoolKey<Form>(
        "font", "bold", [](const Form& f) { return f.Label1->font().bold(); },
        [](Form& f, bool v) {
            if (v) ChangeFont(f.Label1, [](QFont& font) { font.setBold(true); });
        },
        [](const Form& f) { return f.Label1->font().bold(); }));
    k.push_back(BoolKey<Form>(
        "font", "italic", [](const Form& f) { return f.Label1->font().italic(); },
        [](Form& f, bool v) {
            if (v) ChangeFont(f.Label1, [](QFont& font) { font.setItalic(true); });
        },
        [](const Form& f) { return f.Label1->font().italic(); }));

    // PaintBox1's font: the scale indicator. It has no stored colour.
    k.push_back(IntKey<Form>(
        "font2", "Charset",
        [](const Form& f) { return f.settings_ ? f.settings_->paintbox_charset : 128; },
        [](Form& f, std::int32_t v) {
            if (f.settings_) f.settings_->paintbox_charset = v;
        },
        [](const Form& f) { return f.settings_ ? f.settings_->paintbox_charset : 128; }));
    k.push_back(TextKey<Form>(
        "font2", "Name", [](const Form& f) { return Utf8(f.PaintBox1->font().family()); },
        [](Form& f, const std::string& v) {
            ChangeFont(f.PaintBox1, [&](QFont& font) { font.setFamily(FromUtf8(v)); });
        },
        [](const Form& f) { return Utf8(f.PaintBox1->font().family()); }));
    k.push_back(IntKey<Form>(
        "font2", "Size", [](const Form& f) { return PointsOf(f.PaintBox1->font()); },
        [](Form& f, std::int32_t v) {
            ChangeFont(f.PaintBox1, [&](QFont& font) { SetPoints(font, v); });
        },
        [](const Form& f) { return PointsOf(f.PaintBox1->font()); }));
    k.push_back(BoolKey<Form>(
        "font2", "bold", false,
        [](Form& f, bool v) {
            if (v) ChangeFont(f.PaintBox1, [](QFont& font) { font.setBold(true); });
        },
        [](const Form& f) { return f.PaintBox1->font().bold(); }));
    k.push_back(BoolKey<Form>(
        "font2", "italic", true,
        [](Form& f, bool v) {
            if (v) ChangeFont(f.PaintBox1, [](QFont& font) { font.setItalic(true); });
        },
        [](const Form& f) { return f.PaintBox1->font().italic(); }));

    k.push_back(IntKey<Form>(
        // The flag is 0 or 1 only: any other stored number means "in the tray".
        "form", "minimized", 0, [](Form& f, std::int32_t v) { f.Tag = v != 0 ? 1 : 0; },
        [](const Form& f) { return static_cast<std::int32_t>(f.Tag); }));
    k.push_back(CheckKey("form", "mono", &Form::menu_mono));
    k.push_back(TextKey<Form>(
        "vesmo", "adapter", [](const Form& f) { return Utf8(f.menu_adapall->Hint); },
        [](Form& f, const std::string& v) {
            // An adapter named on the command line wins over the stored one.
            if (f.menu_if->Tag == 0) f.wanted_adapter = FromUtf8(v);
        },
        [](const Form& f) -> std::optional<std::string> {
            for (int i = 0; i < f.menu_if->Count(); ++i) {
                if (f.menu_if->Items(i)->Checked()) return Utf8(f.menu_if->Items(i)->Hint);
            }
            return std::nullopt;
        }));
    k.push_back(CheckKey("vesmo", "scale", &Form::menu_indicator));

    // The order of the writes at close is the file format's: one list holds it.
    table.write_order.assign(settings::kSettingsWriteOrder.begin(),
                             settings::kSettingsWriteOrder.end());
    return table;
}

void TForm1::ReadSettings() {
    const settings::InstanceCounter counter = env_.runtime_dir.empty()
                                                  ? settings::InstanceCounter::ForCurrentUser()
                                                  : settings::InstanceCounter(env_.runtime_dir);
    const std::string current_dir = env_.current_dir;
    settings::SettingsFileLocator::CurrentDirectoryFn directory = settings::ProcessCurrentDirectory;
    if (!current_dir.empty()) directory = [current_dir] { return current_dir; };
    settings_.reset(
        new SettingsState{settings::SettingsFileLocator(counter, std::move(directory))});
    const std::string path =
        settings_->locator.SettingsFilePath(settings::SettingsMoment::kStartUp);
    const settings::FileStatus read = settings::ReadSettingsFile(path, SettingsKeys(), *this);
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
