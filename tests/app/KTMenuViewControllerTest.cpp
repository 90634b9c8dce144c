/*
 * Drives the main menu through its QActions and checks what each command posts, which items the
 * enable and disable notifications switch, and how shortcuts, menu bars and undo behave. A test
 * triggers an item or posts a notification, then reads the item's state or what a recorder caught.
 * Notifications, URL handlers and stored defaults are process-wide, so the URL catcher and the
 * fixture undo what they registered or stored. The menu is built anew for each test, with the
 * items that need a screen still off.
 */
#include "platform/defaults/UserDefaults.h"
#include "platform/ui/events/UndoManager.h"
#include "app/KTMenuViewController.h"
#include "app/KTTabViewController.h"
#include "tests/app/KTTabTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

#include <thread>

namespace {

using tests::PostRecorder;

// Catches what would open in the browser.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    UrlCatcher()
    {
        // Qt finds the handler by its method name at run time, so the string has to match the slot
        // below, which must stay a slot taking one QUrl. Just these two schemes are caught; a file
        // or javascript URL would go past the catcher.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    }
    ~UrlCatcher() override
    {
        // Handlers are registered process-wide in Qt, so they are taken back before the object
        // they point to is gone; a later test would otherwise inherit them.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class KTMenuViewControllerTest : public ::testing::Test {
protected:
    // The help test writes this key to the standard defaults, which outlive the fixture. TearDown
    // also runs after a failed assertion, so the next test still starts with no stored page.
    void TearDown() override { platform::UserDefaults::standard().remove(KTSupportPageURLKey); }

    // Static, so that the lambda run on another thread can call it without capturing the fixture.
    static void post(const QString& name) { platform::NotificationCenter::defaultCenter().post(name); }

    // The titles come from the application's string table.
    tests::ApplicationBundleScope bundle;
    // Has to stay declared after the bundle: members are built in order and destroyed in reverse,
    // so the string table is in place for the menu's whole life.
    KTMenuViewController menu;
};

TEST_F(KTMenuViewControllerTest, everyCommandPostsItsOwnNotificationWithoutObject)
{
    // Edit, save, add reminder and show list start disabled. Both screens and the announcement for
    // the edit group are needed before the loop may require all twelve items to be enabled.
    menu.setScreenAvailable(KTMenuViewController::Screen::Editor, true);
    menu.setScreenAvailable(KTMenuViewController::Screen::List, true);
    post(KTEnableEditControllerMenuActionsNotification);

    struct Case {
        QAction* item;
        QString notification;
    };
    // The names are written out as text, so a changed value behind one of the constants fails here
    // instead of passing unnoticed. Help and undo are left to their own tests, as they act on the
    // browser and on the active window.
    const std::vector<Case> cases{
        {menu.addReminderMenuItem(), QStringLiteral("com.velmora.KTNewReminderMenuActionNotification")},
        {menu.saveItem(), QStringLiteral("com.velmora.KTSaveCardMenuActionNotification")},
        {menu.editItem(), QStringLiteral("com.velmora.KTEditTopCardMenuActionNotification")},
        {menu.completeItem(), QStringLiteral("com.velmora.KTCompleteTopCardMenuActionNotification")},
        {menu.skipItem(), QStringLiteral("com.velmora.KTSkipTopCardMenuActionNotification")},
        {menu.snoozeItem(), QStringLiteral("com.velmora.KTSnoozeTopCardMenuActionNotification")},
        {menu.showListItem(), QStringLiteral("com.velmora.KTListViewMenuActionNotification")},
        {menu.preferencesMenuItem(), QStringLiteral("com.velmora.KTSettingsMenuActionNotification")},
        {menu.keyboardShortcutsItem(), QStringLiteral("com.velmora.KTShowKeyboardShortcutsNotification")},
        {menu.closeItem(), QStringLiteral("com.velmora.KTCloseWindowActionNotification")},
        {menu.quitMenuItem(), QStringLiteral("com.velmora.KTQuitActionNotification")},
        {menu.tarnItem(), QStringLiteral("com.velmora.KTOpenWindowActionNotification")},
    };
    QStringList names;
    for (const Case& c : cases) {
        names.append(c.notification);
    }
    // Listens for all twelve names at once, which is how the loop notices a command that also
    // posts a neighbour's notification.
    PostRecorder recorder(names);
    UrlCatcher browser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notification.toStdString());
        // Without this the posts would pile up, and the second case would find two names where one
        // is expected.
        recorder.clear();
        ASSERT_TRUE(c.item->isEnabled());
        c.item->trigger();
        EXPECT_EQ(recorder.posts, QStringList{c.notification}) << "one post, of its own name only";
    }
    EXPECT_TRUE(recorder.objectless);
    EXPECT_TRUE(browser.opened.isEmpty());
}

TEST_F(KTMenuViewControllerTest, helpOpensTheSupportPageAndPostsNothing)
{
    UrlCatcher browser;
    // The recorder is given two names, so the closing check on posts speaks for these two.
    PostRecorder recorder({KTOpenWindowActionNotification, KTSettingsMenuActionNotification});
    struct Case {
        std::optional<QString> stored;
        QUrl expected;
    };
    // Expected both when nothing is stored and when the stored value is refused: four of the five
    // cases end here. "not a url" is among them because it has no scheme.
    const QUrl builtIn(QStringLiteral("https://www.velmora.com/tarn/support"));
    const std::vector<Case> cases{
        {std::nullopt, builtIn},
        {QStringLiteral("https://help.example.org/tarn"), QUrl(QStringLiteral("https://help.example.org/tarn"))},
        // Only web pages: anything else would hand a local file or a script to the desktop.
        {QStringLiteral("file:///etc/passwd"), builtIn},
        {QStringLiteral("javascript:alert(1)"), builtIn},
        {QStringLiteral("not a url"), builtIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("(none)")).toStdString());
        // The menu already exists when the page is stored, so the command has to read the setting
        // when triggered, not when the menu is built.
        platform::UserDefaults::standard().setString(c.stored, KTSupportPageURLKey);
        browser.opened.clear();
        menu.helpMenuItem()->trigger();
        // Comparing the whole list demands exactly one opened page. A refused value that was
        // passed on would miss the catcher, leave the list empty and fail.
        EXPECT_EQ(browser.opened, QList<QUrl>{c.expected});
    }
    EXPECT_TRUE(recorder.posts.isEmpty());
}

TEST_F(KTMenuViewControllerTest, enableAndDisableNotificationsSwitchTheirGroupsWithinWhatExists)
{
    // Item order: edit, complete, snooze, skip, save, add reminder, show list.
    const auto states = [this] {
        std::vector<bool> enabled;
        for (QAction* item : {menu.editItem(), menu.completeItem(), menu.snoozeItem(), menu.skipItem(), menu.saveItem(),
                              menu.addReminderMenuItem(), menu.showListItem()}) {
            enabled.push_back(item->isEnabled());
        }
        return enabled;
    };
    using S = std::vector<bool>;
    // Without editor and list, their items stay off whatever is announced.
    EXPECT_EQ(states(), (S{false, true, true, true, false, false, false}));
    // Neither post shows any effect yet, but the menu has to remember both: save, add reminder and
    // show list come on later without a further announcement.
    post(KTEnableEditControllerMenuActionsNotification);
    post(KTEnableNewReminderMenuActionsNotification);
    EXPECT_EQ(states(), (S{false, true, true, true, false, false, false}));

    // Once the screens exist, the last announced state applies at once.
    menu.setScreenAvailable(KTMenuViewController::Screen::Editor, true);
    menu.setScreenAvailable(KTMenuViewController::Screen::List, true);
    EXPECT_EQ(states(), (S{true, true, true, true, true, true, true}));

    struct Case {
        QString notification;
        S expected;
    };
    // The rows build on each other, so their order matters. The card group is edit, complete,
    // snooze and skip; the edit group is save; the new-reminder group is add reminder and show
    // list. The second row, for example, starts from the first row's result and turns off save
    // alone.
    const std::vector<Case> cases{
        {KTDisableCardControllerMenuActionsNotification, {false, false, false, false, true, true, true}},
        {KTDisableEditControllerMenuActionsNotification, {false, false, false, false, false, true, true}},
        {KTDisableNewReminderMenuActionsNotification, {false, false, false, false, false, false, false}},
        {KTEnableCardControllerMenuActionsNotification, {true, true, true, true, false, false, false}},
        {KTEnableEditControllerMenuActionsNotification, {true, true, true, true, true, false, false}},
        {KTEnableNewReminderMenuActionsNotification, {true, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notification.toStdString());
        post(c.notification);
        EXPECT_EQ(states(), c.expected);
    }

    // Of the two items in the new-reminder group, only show list depends on the list screen; add
    // reminder stays on without it.
    menu.setScreenAvailable(KTMenuViewController::Screen::List, false);
    EXPECT_FALSE(menu.showListItem()->isEnabled());
    EXPECT_TRUE(menu.addReminderMenuItem()->isEnabled());

    // The other commands are never switched.
    for (const QString& name :
         {KTDisableCardControllerMenuActionsNotification, KTDisableEditControllerMenuActionsNotification,
          KTDisableNewReminderMenuActionsNotification}) {
        // Nothing is switched back on between the posts, so the six items below are checked with
        // all three groups off at once.
        post(name);
    }
    for (QAction* item : {menu.tarnItem(), menu.preferencesMenuItem(), menu.keyboardShortcutsItem(),
                          menu.quitMenuItem(), menu.closeItem(), menu.helpMenuItem()}) {
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    }
}

TEST_F(KTMenuViewControllerTest, anAnnouncementFromAnotherThreadChangesTheItemsOnTheMainThread)
{
    // This item suits the check because it is on from the start, without any screen or
    // announcement.
    ASSERT_TRUE(menu.completeItem()->isEnabled());
    std::thread poster([] { post(KTDisableCardControllerMenuActionsNotification); });
    // Joining waits for the post to finish but does not run the main queue, so the change is still
    // pending at the next check. A thread left unjoined would end the program when its object is
    // destroyed.
    poster.join();
    EXPECT_TRUE(menu.completeItem()->isEnabled()) << "not from the posting thread";
    tests::drainMainQueue();
    EXPECT_FALSE(menu.completeItem()->isEnabled());
}

TEST_F(KTMenuViewControllerTest, itemsCarryTheDocumentedShortcutsAndCtrlLeftStaysFree)
{
    struct Case {
        QAction* item;
        QKeySequence keys;
    };
    const std::vector<Case> cases{
        {menu.addReminderMenuItem(), QKeySequence(QStringLiteral("Ctrl+N"))},
        {menu.saveItem(), QKeySequence(QStringLiteral("Ctrl+S"))},
        {menu.editItem(), QKeySequence(QStringLiteral("Ctrl+`"))},
        {menu.completeItem(), QKeySequence(QStringLiteral("Ctrl+Up"))},
        {menu.skipItem(), QKeySequence(QStringLiteral("Ctrl+Right"))},
        {menu.snoozeItem(), QKeySequence(QStringLiteral("Ctrl+Down"))},
        {menu.showListItem(), QKeySequence(QStringLiteral("Ctrl+L"))},
        {menu.preferencesMenuItem(), QKeySequence(QStringLiteral("Ctrl+,"))},
        {menu.closeItem(), QKeySequence(QStringLiteral("Ctrl+W"))},
        {menu.quitMenuItem(), QKeySequence(QStringLiteral("Ctrl+Q"))},
        {menu.undoItem(), QKeySequence(QStringLiteral("Ctrl+Z"))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.item->shortcut(), c.keys) << c.item->text().toStdString();
    }
    // Ctrl+Left and Ctrl+F belong to the tab container's own key handling.
    for (const QKeySequence& keys :
         {QKeySequence(QStringLiteral("Ctrl+Left")), QKeySequence(QStringLiteral("Ctrl+F"))}) {
        // Goes through the items directly inside each top-level menu. Each entry up here must open
        // a menu, since menu() is null for a plain action.
        for (QAction* menuAction : menu.mainMenu()->actions()) {
            for (QAction* item : menuAction->menu()->actions()) {
                EXPECT_NE(item->shortcut(), keys) << item->text().toStdString();
            }
        }
    }
}

TEST_F(KTMenuViewControllerTest, windowsGetMenuBarsOfTheSameMenusAndPanelsTheShortcuts)
{
    EXPECT_EQ(menu.mainMenu()->objectName(), QStringLiteral("MainMenu"));
    QStringList titles;
    for (QAction* action : menu.mainMenu()->actions()) {
        titles.append(action->text());
    }
    // Fixes the order as well as the wording. The five titles are also the five actions counted on
    // the first bar further down.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Tarn"), QStringLiteral("File"), QStringLiteral("Edit"),
                                   QStringLiteral("Cards"), QStringLiteral("Help")}));

    QMainWindow first;
    QMainWindow second;
    QMenuBar* firstBar = menu.menuBarForWindow(&first);
    QMenuBar* secondBar = menu.menuBarForWindow(&second);
    EXPECT_EQ(first.menuBar(), firstBar);
    EXPECT_EQ(second.menuBar(), secondBar);
    // The window owns its bar and deletes it, while the actions on the bar are shared between
    // windows and must not belong to any of them.
    EXPECT_EQ(firstBar->parent(), &first);
    EXPECT_EQ(firstBar->actions(), menu.mainMenu()->actions());
    EXPECT_EQ(secondBar->actions(), menu.mainMenu()->actions());

    {
        // A window going leaves the menus with the controller.
        QMainWindow passing;
        // The bar dies with this window at the end of the block. Had the menus gone too, Qt would
        // have dropped their actions from the first bar, and its count would fall below five.
        menu.menuBarForWindow(&passing);
    }
    EXPECT_EQ(firstBar->actions().size(), 5);
    PostRecorder recorder({KTCompleteTopCardMenuActionNotification});
    menu.completeItem()->trigger();
    EXPECT_EQ(recorder.posts.size(), 1);

    QWidget panel;
    // A Qt shortcut works only through a widget that carries its action, so a panel without a menu
    // bar needs the actions added to it directly.
    menu.addShortcutsToWidget(panel);
    for (QAction* item : {menu.completeItem(), menu.snoozeItem(), menu.skipItem(), menu.undoItem(), menu.quitMenuItem(),
                          menu.preferencesMenuItem(), menu.closeItem()}) {
        EXPECT_TRUE(panel.actions().contains(item)) << item->text().toStdString();
    }
    // Separators are actions too in Qt, so copying a menu's action list unfiltered would bring
    // them along.
    for (QAction* action : panel.actions()) {
        EXPECT_FALSE(action->isSeparator());
    }
}

TEST_F(KTMenuViewControllerTest, undoFollowsTheActiveWindowsUndoManager)
{
    QWidget window;
    window.resize(200, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    // Activation may arrive only through the event loop, and the undo item follows the active
    // window, so the test waits before it touches the undo manager.
    ASSERT_TRUE(tests::runUntil([&] { return QApplication::activeWindow() == &window; }));
    window.setFocus();
    tests::drainMainQueue();

    platform::ui::UndoManager& manager = platform::ui::UndoManager::forWidget(window);
    EXPECT_FALSE(menu.undoItem()->isEnabled());
    int undone = 0;
    manager.registerUndo(&window, [&] { ++undone; });
    // No queue is drained after registering, so the item has to show the new state at once.
    EXPECT_TRUE(menu.undoItem()->isEnabled());
    menu.undoItem()->trigger();
    EXPECT_EQ(undone, 1);
    // The one registered action is used up by the undo, which turns the item off again.
    EXPECT_FALSE(menu.undoItem()->isEnabled());

    // Another window's actions are not undone from here.
    QWidget other;
    // This window is never shown, so the first one stays active with nothing left to undo. A count
    // of 2 would mean the menu had reached into the wrong manager.
    platform::ui::UndoManager::forWidget(other).registerUndo(&other, [&] { ++undone; });
    menu.undoItem()->trigger();
    EXPECT_EQ(undone, 1);
}

} // namespace

#include "KTMenuViewControllerTest.moc"
