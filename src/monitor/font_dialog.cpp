#include "monitor/font_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace monitor {
namespace {

// Style rows: regular, italic, bold, bold italic.
constexpr const char* kStyleNames[] = {"標準", "斜体", "太字", "太字 斜体"};
constexpr int kListedSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// Sizes are typed freely; this only keeps the pixel size inside what Qt accepts.
constexpr int kLargestSize = 9999;

int StyleRow(bool bold, bool italic) { return (bold ? 2 : 0) + (italic ? 1 : 0); }

QListWidget* MakeList(const QStringList& items, const char* name) {
    auto* list = new QListWidget;
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(items);
    return list;
}

// The row whose text begins with `text` (an exact match first), or -1.
int RowFor(const QListWidget* list, const QString& text) {
    if (text.isEmpty()) return -1;
    const auto exact = list->findItems(text, Qt::MatchExactly);
    const auto begins = exact.isEmpty() ? list->findItems(text, Qt::MatchStartsWith) : exact;
    return begins.isEmpty() ? -1 : list->row(begins.front());
}

}  // namespace

FontDialog::FontDialog(const QFont& current, QWidget* parent) : QDialog(parent), current_(current) {
    setObjectName(QStringLiteral("FontDialog1"));
    setWindowTitle(QStringLiteral("フォント"));
    const FontChoice now = ChoiceOf(current);

    family_edit_ = new QLineEdit(now.family);
    family_edit_->setObjectName(QStringLiteral("family_edit"));
    family_list_ = MakeList(OfferedFamilies(QFontDatabase::families()), "family_list");
    QStringList styles;
    for (const char* style : kStyleNames) styles << QString::fromUtf8(style);
    style_list_ = MakeList(styles, "style_list");
    size_edit_ = new QLineEdit(QString::number(now.points));
    size_edit_->setObjectName(QStringLiteral("size_edit"));
    size_edit_->setValidator(new QIntValidator(1, kLargestSize, size_edit_));
    QStringList sizes;
    for (int size : kListedSizes) sizes << QString::number(size);
    size_list_ = MakeList(sizes, "size_list");
    sample_ = new QLabel(QStringLiteral("12.3 kbps / 4.5 Mbps"));
    sample_->setObjectName(QStringLiteral("sample"));
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumHeight(48);

    auto* grid = new QGridLayout;
    const auto caption = [](const char* text, QWidget* buddy) {
        auto* label = new QLabel(QString::fromUtf8(text));
        label->setBuddy(buddy);
        return label;
    };
    grid->addWidget(caption("フォント名(&F):", family_edit_), 0, 0);
    grid->addWidget(caption("スタイル(&Y):", style_list_), 0, 1);
    grid->addWidget(caption("サイズ(&S):", size_edit_), 0, 2);
    grid->addWidget(family_edit_, 1, 0);
    grid->addWidget(family_list_, 2, 0);
    grid->addWidget(style_list_, 1, 1, 2, 1);
    grid->addWidget(size_edit_, 1, 2);
    grid->addWidget(size_list_, 2, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    auto* sample_box = new QGroupBox(QStringLiteral("サンプル"));
    auto* sample_layout = new QVBoxLayout(sample_box);
    sample_layout->addWidget(sample_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(sample_box);
    layout->addWidget(buttons);

    // The lists follow what is typed; the edits take what is picked.
    SelectFamily(now.family);
    style_list_->setCurrentRow(StyleRow(now.bold, now.italic));
    SelectSize(size_edit_->text());
    connect(family_edit_, &QLineEdit::textEdited, this, &FontDialog::SelectFamily);
    connect(family_list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        family_edit_->setText(item->text());
        ShowSample();
    });
    connect(size_edit_, &QLineEdit::textEdited, this, &FontDialog::SelectSize);
    connect(size_list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        size_edit_->setText(item->text());
        ShowSample();
    });
    connect(style_list_, &QListWidget::currentRowChanged, this, &FontDialog::ShowSample);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    family_edit_->setFocus();
    ShowSample();
}

FontChoice FontDialog::Choice() const {
    FontChoice choice;
    const QString family = family_edit_->text().trimmed();
    choice.family = family.isEmpty() ? ChoiceOf(current_).family : StoredFamily(family);
    bool ok = false;
    const int points = size_edit_->text().toInt(&ok);
    choice.points = ok && points > 0 ? points : ChoiceOf(current_).points;
    const int style = std::max(style_list_->currentRow(), 0);
    choice.bold = style >= 2;
    choice.italic = style % 2 == 1;
    return choice;
}

void FontDialog::SelectFamily(const QString& text) {
    const int row = RowFor(family_list_, text);
    if (row >= 0) {
        family_list_->setCurrentRow(row);
        family_list_->scrollToItem(family_list_->item(row));
    } else {
        family_list_->clearSelection();
    }
    ShowSample();
}

void FontDialog::SelectSize(const QString& text) {
    const auto exact = size_list_->findItems(text, Qt::MatchExactly);
    if (exact.isEmpty()) {
        size_list_->clearSelection();
    } else {
        size_list_->setCurrentItem(exact.front());
    }
    ShowSample();
}

void FontDialog::ShowSample() {
    if (sample_ != nullptr) sample_->setFont(SelectedFont());
}

std::optional<QFont> ChooseFont(QWidget* parent, const QFont& current) {
    FontDialog box(current, parent);
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.SelectedFont();
}

}  // namespace monitor
