// The command menu as a D-Bus menu layout, read from a real QMenu (offscreen, no bus).
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "platform/vcl/menu_item.h"
#include "tray/dbus_menu_model.h"

namespace tray {
namespace {

TEST(DbusMenuLabel, MarksTheMnemonicAsTheDbusMenuDoes) {
    struct Case {
        const char* caption;
        const char* label;
    } const cases[] = {
        {"終了", "終了"},
        {"テスト(&P)", "テスト(_P)"},
        {"&File", "_File"},
        {"Fish && Chips", "Fish & Chips"},
        {"snake_case", "snake__case"},
        {"&_x", "__x"},
        {"end&", "end"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DbusMenuLabel(QString::fromUtf8(c.caption)), QString::fromUtf8(c.label))
            << c.caption;
}

const DbusMenuItem* Child(const DbusMenuItem& item, const QString& label) {
    for (const DbusMenuItem& child : item.children)
        if (child.properties.value(QStringLiteral("label")).toString() == label) return &child;
    return nullptr;
}

// A menu with each kind of item the window's menu has: a plain command, a line, a checked item,
// a hidden one, a disabled one and a submenu.
struct Fixture {
    Fixture() {
        run = menu.addAction(QStringLiteral("実行(&R)"));
        menu.addSeparator();
        checked = menu.addAction(QStringLiteral("棒グラフ"));
        checked->setCheckable(true);
        checked->setChecked(true);
        hidden = menu.addAction(QStringLiteral("星形"));
        hidden->setVisible(false);
        disabled = menu.addAction(QStringLiteral("無効"));
        disabled->setEnabled(false);
        sub = menu.addMenu(QStringLiteral("情報"));
        inner = sub->addAction(QStringLiteral("ネットワーク情報"));
        model.SetMenu(&menu);
    }
    QMenu menu;
    QMenu* sub = nullptr;
    QAction* run = nullptr;
    QAction* checked = nullptr;
    QAction* hidden = nullptr;
    QAction* disabled = nullptr;
    QAction* inner = nullptr;
    DbusMenuModel model;
};

TEST(DbusMenuModel, LayoutCarriesEachKindOfItemWithOnlyItsNonDefaultProperties) {
    Fixture f;
    const std::optional<DbusMenuItem> root = f.model.Layout(0, -1, {});
    ASSERT_TRUE(root);
    EXPECT_EQ(root->id, 0);
    EXPECT_EQ(root->properties.value("children-display").toString(), "submenu");
    ASSERT_EQ(root->children.size(), 6);

    const QVariantMap run = root->children[0].properties;
    EXPECT_EQ(run, (QVariantMap{{"label", "実行(_R)"}}));
    EXPECT_EQ(root->children[1].properties, (QVariantMap{{"type", "separator"}}));
    EXPECT_EQ(
        root->children[2].properties,
        (QVariantMap{{"label", "棒グラフ"}, {"toggle-type", "checkmark"}, {"toggle-state", 1}}));
    // Qt disables what it hides.
    EXPECT_EQ(root->children[3].properties,
              (QVariantMap{{"label", "星形"}, {"enabled", false}, {"visible", false}}));
    EXPECT_EQ(root->children[4].properties, (QVariantMap{{"label", "無効"}, {"enabled", false}}));

    const DbusMenuItem* info = Child(*root, "情報");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->properties.value("children-display").toString(), "submenu");
    ASSERT_EQ(info->children.size(), 1);
    EXPECT_EQ(info->children[0].properties.value("label").toString(), "ネットワーク情報");

    // Every item has a number of its own, and keeps it.
    QList<int> ids = f.model.Ids();
    EXPECT_EQ(ids.size(), 8);
    EXPECT_EQ(ids.front(), 0);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(f.model.Layout(0, -1, {})->children[5].id, info->id);
}

TEST(DbusMenuModel, DepthAndNamesLimitWhatIsSent) {
    Fixture f;
    const std::optional<DbusMenuItem> shallow = f.model.Layout(0, 1, {"label"});
    ASSERT_TRUE(shallow);
    EXPECT_TRUE(shallow->properties.isEmpty());  // the menu itself has no label
    const DbusMenuItem* info = Child(*shallow, "情報");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->children.isEmpty());
    EXPECT_EQ(info->properties, (QVariantMap{{"label", "情報"}}));

    const std::optional<DbusMenuItem> alone = f.model.Layout(info->id, 0, {});
    ASSERT_TRUE(alone);
    EXPECT_TRUE(alone->children.isEmpty());
    EXPECT_EQ(f.model.Layout(info->id, -1, {})->children.size(), 1);

    EXPECT_FALSE(f.model.Layout(9999, -1, {}));
    EXPECT_FALSE(f.model.Properties(9999, {}));
}

TEST(DbusMenuModel, AHostsClickTriggersTheActionOnceTheCallIsAnswered) {
    Fixture f;
    const DbusMenuItem root = *f.model.Layout(0, -1, {});
    const DbusMenuItem* info = Child(root, "情報");
    ASSERT_NE(info, nullptr);
    QSignalSpy inner(f.inner, &QAction::triggered);
    QSignalSpy run(f.run, &QAction::triggered);
    QSignalSpy disabled(f.disabled, &QAction::triggered);

    EXPECT_TRUE(f.model.Click(info->children[0].id));
    EXPECT_EQ(inner.count(), 0);  // not inside the host's call
    EXPECT_TRUE(QTest::qWaitFor([&] { return inner.count() == 1; }));

    EXPECT_FALSE(f.model.Click(root.children[1].id));  // the line
    EXPECT_FALSE(f.model.Click(info->id));             // a submenu
    EXPECT_FALSE(f.model.Click(root.children[4].id));  // disabled
    EXPECT_FALSE(f.model.Click(9999));
    EXPECT_TRUE(f.model.Click(root.children[0].id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.count() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(disabled.count(), 0);
    EXPECT_EQ(inner.count(), 1);
}

TEST(DbusMenuModel, ChangesOfOnePassAreAnnouncedOnceAndNothingElseIs) {
    Fixture f;
    f.model.Layout(0, -1, {});  // as a host first reads it
    QSignalSpy changed(&f.model, &DbusMenuModel::LayoutChanged);
    QCoreApplication::processEvents();
    changed.clear();
    const uint before = f.model.Revision();

    // Setting what an item already shows is no change.
    f.checked->setChecked(true);
    f.run->setText(QStringLiteral("実行(&R)"));
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(f.model.ChangePending());

    // The check moves and a submenu gains an item: one announcement.
    f.checked->setChecked(false);
    f.sub->addAction(QStringLiteral("アダプタ情報"));
    EXPECT_TRUE(f.model.ChangePending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.model.Revision(), before + 1);
    EXPECT_EQ(changed.front().front().toUInt(), f.model.Revision());
    EXPECT_EQ(Child(*f.model.Layout(0, -1, {}), "情報")->children.size(), 2);
}

TEST(DbusMenuModel, ARemovedActionLosesItsNumber) {
    Fixture f;
    const DbusMenuItem root = *f.model.Layout(0, -1, {});
    const int run_id = root.children[0].id;
    ASSERT_TRUE(f.model.Properties(run_id, {}));
    delete f.run;
    EXPECT_FALSE(f.model.Properties(run_id, {}));
    EXPECT_FALSE(f.model.Click(run_id));
    EXPECT_EQ(f.model.Layout(0, -1, {})->children.size(), 5);
}

TEST(DbusMenuModel, WithoutAMenuThereIsAnEmptyLayout) {
    DbusMenuModel model;
    EXPECT_FALSE(model.HasMenu());
    const std::optional<DbusMenuItem> root = model.Layout(0, -1, {});
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->children.isEmpty());
    EXPECT_EQ(model.Ids(), QList<int>{0});
}

// A radio group of the window's menu (three styles, one chosen) beside a plain switch.
TEST(DbusMenuModel, EveryItemOfARadioGroupIsARadioItemWithItsState) {
    vcl::TPopupMenu popup(QStringLiteral("PopupMenu1"));
    vcl::TMenuItem* graph = popup.Add(QStringLiteral("menu_graph"), QStringLiteral("グラフモード"));
    vcl::TMenuItem* styles[3] = {};
    const char* names[3] = {"折れ線グラフ", "段差グラフ", "棒グラフ"};
    for (int i = 0; i < 3; ++i) {
        styles[i] = graph->Add(QString::number(i), QString::fromUtf8(names[i]));
        styles[i]->SetRadioItem(true);
    }
    styles[2]->SetChecked(true);
    vcl::TMenuItem* mono = popup.Add(QStringLiteral("menu_mono"), QStringLiteral("白黒"));
    mono->SetChecked(true);
    DbusMenuModel model;
    model.SetMenu(popup.Menu());

    auto states = [&] {
        QList<QVariantMap> all;
        const DbusMenuItem root = *model.Layout(0, -1, {});
        const DbusMenuItem* sub = Child(root, "グラフモード");
        if (sub)
            for (const DbusMenuItem& item : sub->children) all.push_back(item.properties);
        return all;
    };
    auto radio = [](const char* label, int state) {
        return QVariantMap{{"label", QString::fromUtf8(label)},
                           {"toggle-type", "radio"},
                           {"toggle-state", state}};
    };
    EXPECT_EQ(states(), (QList<QVariantMap>{radio(names[0], 0), radio(names[1], 0),
                                             radio(names[2], 1)}));
    const DbusMenuItem root = *model.Layout(0, -1, {});
    ASSERT_NE(Child(root, "白黒"), nullptr);
    EXPECT_EQ(
        Child(root, "白黒")->properties,
        (QVariantMap{{"label", "白黒"}, {"toggle-type", "checkmark"}, {"toggle-state", 1}}));

    styles[0]->SetChecked(true);
    EXPECT_EQ(states(), (QList<QVariantMap>{radio(names[0], 1), radio(names[1], 0),
                                             radio(names[2], 0)}));
}

TEST(DbusMenuModel, LeadingItemsComeFirstOnlyForTheHostAndCanBeClicked) {
    Fixture f;
    QAction show(QStringLiteral("ウィンドウを表示"));
    QAction line;
    line.setSeparator(true);
    QSignalSpy changed(&f.model, &DbusMenuModel::LayoutChanged);
    QSignalSpy shown(&show, &QAction::triggered);

    f.model.SetLeadingActions({&show, &line});
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }));
    const DbusMenuItem root = *f.model.Layout(0, -1, {});
    ASSERT_EQ(root.children.size(), 8);
    EXPECT_EQ(root.children[0].properties, (QVariantMap{{"label", "ウィンドウを表示"}}));
    EXPECT_EQ(root.children[1].properties, (QVariantMap{{"type", "separator"}}));
    EXPECT_EQ(root.children[2].properties.value("label").toString(), "実行(_R)");
    EXPECT_EQ(f.menu.actions().size(), 6);  // the menu itself is as it was
    EXPECT_EQ(f.model.Ids().size(), 10);

    EXPECT_TRUE(f.model.Click(root.children[0].id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }));

    f.model.SetLeadingActions({});
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.count() == 2; }));
    const DbusMenuItem after = *f.model.Layout(0, -1, {});
    ASSERT_EQ(after.children.size(), 6);
    EXPECT_EQ(after.children[0].properties.value("label").toString(), "実行(_R)");
}

}  // namespace
}  // namespace tray
