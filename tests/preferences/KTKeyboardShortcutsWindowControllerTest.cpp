/*
 * Checks the keyboard shortcuts window: its texts against a fixed set of bindings, and its
 * geometry to the pixel. The fixture gives the controller a lookup function, shows the window,
 * lets queued work run and renders it once, so that the tests read a finished layout. Row 0 of the
 * label lists is the heading and the commands follow from row 1, with a rule between neighbouring
 * rows. The layout test also saves two screenshots beside the test binary.
 */
#include "preferences/KTKeyboardShortcutsWindowController.h"

#include "platform/strings/Localized.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

using platform::Localized;

// Bindings as a menu might hold them: one row with two keys, one with none.
const std::map<KTShortcutCommand, QList<QKeySequence>> kBindings{
    {KTShortcutCommand::NewReminder, {QKeySequence(Qt::CTRL | Qt::Key_N)}},
    {KTShortcutCommand::SkipTopCard, {QKeySequence(Qt::CTRL | Qt::Key_Left), QKeySequence(Qt::CTRL | Qt::Key_Right)}},
    {KTShortcutCommand::Exit, {QKeySequence(Qt::Key_Escape)}},
    {KTShortcutCommand::OpenPreferences, {QKeySequence(Qt::CTRL | Qt::Key_Comma)}},
};

// The lookup handed to the controller. A command missing from kBindings gives an empty list, which
// the window must show as an empty text.
QList<QKeySequence> bound(KTShortcutCommand command)
{
    const auto found = kBindings.find(command);
    return found != kBindings.end() ? found->second : QList<QKeySequence>{};
}

class KTKeyboardShortcutsWindowControllerTest : public ::testing::Test {
protected:
    // The body runs before the members are destroyed, so work still queued finds the controller
    // and the bundle alive.
    ~KTKeyboardShortcutsWindowControllerTest() override { tests::drainMainQueue(); }

    // The returned reference holds until the fixture ends or open() is called again, which
    // replaces the controller.
    KTKeyboardShortcutsWindowController& open()
    {
        controller = std::make_unique<KTKeyboardShortcutsWindowController>(bound);
        controller->showWindow();
        tests::drainMainQueue();
        // Rendering makes Qt carry out pending layout, so geometry read afterwards is final; the
        // image itself is dropped.
        controller->window()->grab();
        return *controller;
    }

    // The widget's rectangle in the window's content.
    QRect frame(QWidget* widget) const { return QRect(widget->mapTo(controller->window(), QPoint()), widget->size()); }

    // Declared before the controller, so it is destroyed after it and covers the window's whole
    // life.
    tests::ApplicationBundleScope bundle;
    std::unique_ptr<KTKeyboardShortcutsWindowController> controller;
};

TEST_F(KTKeyboardShortcutsWindowControllerTest, ListsTheCommandsInOrderWithTheKeysReallyBound)
{
    KTKeyboardShortcutsWindowController& window = open();
    const auto& names = window.shortcutLabels();
    const auto& keys = window.shortcutValues();
    // One heading and 11 commands make 12 rows, with 11 rules between them. These checks stop the
    // test before the indexing below could run past the end.
    ASSERT_EQ(names.size(), 12u);
    ASSERT_EQ(keys.size(), 12u);
    EXPECT_EQ(window.rules().size(), 11u);
    EXPECT_EQ(names[0]->text(), Localized(QStringLiteral("Shortcut_name_label")));
    EXPECT_EQ(keys[0]->text(), Localized(QStringLiteral("Shortcut_value_label")));

    const char* const order[] = {"Create_New_Reminder_Shortcut",  "Save_Reminder_Shortcut",
                                 "Edit_Top_Card_Shortcut",        "Complete_Top_Card_Shortcut",
                                 "Skip_Top_Card_Shortcut",        "Snooze_Top_Card_Shortcut",
                                 "Undo_Last_Action_Shortcut",     "Search_Shortcut",
                                 "List_Toggle_Shortcut",          "Exit_Action_Shortcut",
                                 "Open_Tarn_Preferences_Shortcut"};
    for (std::size_t row = 0; row < std::size(order); ++row) {
        SCOPED_TRACE(order[row]);
        const QString name = Localized(QString::fromLatin1(order[row]));
        // Without this check, a missing string could give the raw key both in the label and in the
        // expectation, and the two would still match.
        EXPECT_NE(name, QString::fromLatin1(order[row])) << "a key the strings lack";
        // Labels are shifted by the heading while commands() is not: row 4, the skip command, is
        // names[5] and keys[5].
        EXPECT_EQ(names[row + 1]->text(), name);
        EXPECT_EQ(window.commands()[row].second, QString::fromLatin1(order[row]));
        // This compares the window with the controller's own keysText; the literal texts further
        // down pin what keysText must produce.
        EXPECT_EQ(keys[row + 1]->text(),
                  KTKeyboardShortcutsWindowController::keysText(bound(window.commands()[row].first)));
    }
    // In the desktop's own words for keys, never the other platform's symbols.
    EXPECT_EQ(keys[1]->text(), QStringLiteral("Ctrl+N"));
    EXPECT_EQ(keys[5]->text(), QStringLiteral("Ctrl+Left or Ctrl+Right"));
    EXPECT_EQ(keys[10]->text(), QStringLiteral("Esc"));
    EXPECT_EQ(keys[11]->text(), QStringLiteral("Ctrl+,"));
    // Row 2 is the save command, which kBindings leaves out.
    EXPECT_EQ(keys[2]->text(), QString()) << "nothing bound, nothing shown";
    for (const auto& key : keys) {
        EXPECT_FALSE(key->text().contains(QChar(0x2318)));
    }
}

TEST_F(KTKeyboardShortcutsWindowControllerTest, StandsCentredAtItsFixedSizeWithTheTableLaidOutByRows)
{
    KTKeyboardShortcutsWindowController& window = open();
    QWidget& root = *window.window();
    EXPECT_EQ(root.size(), QSize(580, 420));
    EXPECT_EQ(root.minimumSize(), root.maximumSize()) << "not resizable";
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The result is a whole rectangle, position included. The left edge is rounded up and the top
    // rounded down: a screen of 1921 by 1081 gives 670.5, so 671, and 330.5, so 330.
    EXPECT_EQ(KTKeyboardShortcutsWindowController::_windowSize(),
              QRect(static_cast<int>(std::ceil((screen.width() - 580) * 0.5f)), (screen.height() - 420) / 2, 580, 420));
    EXPECT_EQ(root.windowTitle(), Localized(QStringLiteral("Tarn_KeyboardShortcuts_Title")));

    EXPECT_EQ(frame(window.scrollView()), QRect(0, 20, 580, 400));
    EXPECT_EQ(frame(window.backgroundView()), QRect(0, 20, 580, 400));
    // Short texts: the header is as tall as the icon with its margins.
    const double header = window._headerHeight();
    // 35 above the icon, 78 for the icon and 35 below it make 148.
    EXPECT_EQ(header, 148);
    EXPECT_EQ(window.commandsHeader()->height(), 148);
    // 13 * 50 + 148 is 798, about twice the 400 of the scroll view, so the table has to scroll.
    EXPECT_EQ(window.shortcutsContainer()->height(), static_cast<int>(13 * 50 + header));
    EXPECT_EQ(window.shortcutsContainer()->width(), window.scrollView()->viewport()->width()) << "no sideways scroll";
    EXPECT_EQ(window.iconView()->geometry(), QRect(36, 35, 78, 78));
    EXPECT_FALSE(window.iconView()->image().isNull());
    EXPECT_EQ(window.windowTitle()->geometry().topLeft(), QPoint(36 + 78 + 20, 30));

    const auto& names = window.shortcutLabels();
    const auto& keys = window.shortcutValues();
    // The key column is 120 wide unless its words need more; it then takes
    // the room from the names, its right edge staying 20 in from the window's.
    const int keysWidth = keys[0]->width();
    EXPECT_GE(keysWidth, 120);
    // With a key column of 150 instead of 120, the names shrink from 380 to 350: they span 40 to
    // 390, and after a gap of 20 the keys span 410 to 560.
    EXPECT_EQ(names[0]->geometry(), QRect(40, 148 + 30, 380 - (keysWidth - 120), 40));
    for (std::size_t j = 0; j < names.size(); ++j) {
        SCOPED_TRACE(j);
        const QRect name = names[j]->geometry();
        EXPECT_EQ(name.left(), 40);
        EXPECT_EQ(name.size(), QSize(380 - (keysWidth - 120), 40));
        EXPECT_GE(name.width(), names[j]->sizeHint().width()) << "names shown whole";
        // QRect::right() and bottom() name the last pixel inside, hence the + 1 wherever an edge
        // is compared.
        EXPECT_EQ(keys[j]->geometry(), QRect(name.right() + 1 + 20, name.top(), keysWidth, 40));
        EXPECT_EQ(keys[j]->geometry().right() + 1, 560);
        EXPECT_GE(keys[j]->width(), keys[j]->sizeHint().width()) << "keys shown whole";
        if (j > 0) {
            // Rule j - 1 lies between rows j - 1 and j. A row of 40, a rule of 1 and a gap of 10
            // repeat every 51 pixels, so the tops run 178, 229, 280 and the last row starts at
            // 739.
            const QRect rule = window.rules()[j - 1]->geometry();
            EXPECT_EQ(rule.top(), names[j - 1]->geometry().bottom() + 1);
            EXPECT_EQ(rule.height(), 1);
            EXPECT_EQ(rule.left(), 40);
            EXPECT_EQ(rule.right() + 1, 580 - 40);
            EXPECT_EQ(name.top(), rule.bottom() + 1 + 10);
        }
    }
    EXPECT_LE(names.back()->geometry().bottom(), window.shortcutsContainer()->height());

    const QDir folder(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(root.grab().save(folder.filePath(QStringLiteral("shortcuts.png"))));
    // The lower rows lie outside the first picture, so the second is taken at the end of the
    // scroll range.
    window.scrollView()->verticalScrollBar()->setValue(window.scrollView()->verticalScrollBar()->maximum());
    EXPECT_TRUE(root.grab().save(folder.filePath(QStringLiteral("shortcuts-scrolled.png"))));
}

} // namespace
