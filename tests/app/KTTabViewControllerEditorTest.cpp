/*
 * Exercises the reminder editor as the tab container opens it: from the add button, from menu
 * commands and from an edit request that carries a reminder. The fixture shows the container in a
 * real window on three stored reminders and waits until the card stack is at rest. The tests then
 * change fields in the editor and either save or close. Afterwards they compare the card's
 * reminder with what the store returns. Opening and closing are animated, so a test waits for the
 * overlay before it goes on.
 */
#include "app/KTMenuViewController.h"
#include "app/KTTabViewController.h"
#include "cards/KTCardViewController.h"
#include "cards/KTStackView.h"
#include "editor/KTEditViewController.h"
#include "service/KTReminderManager.h"
#include "toolkit/KTWindow.h"
#include "tests/app/KTTabTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>

namespace {

using tests::PostRecorder;

// The tab container in the main window on the shared store's three reminders.
class KTTabViewControllerEditorTest : public tests::SharedStoreTest {
protected:
    // The base fills the store first, because the cards are read from it by fetchData. The menu is
    // made before the tabs so that it can follow the notifications they post from the start.
    void SetUp() override
    {
        SharedStoreTest::SetUp();
        menu = std::make_unique<KTMenuViewController>();
        menu->setScreenAvailable(KTMenuViewController::Screen::Editor, true);
        tabs = std::make_unique<KTTabViewController>();
        window = std::make_unique<KTWindow>();
        window->resize(500, 560);
        auto* content = static_cast<KTView*>(window->contentView());
        content->addSubview(*tabs->view());
        tabs->view()->pinEdges(*content);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(tests::runUntil([this] { return QApplication::activeWindow() == window.get(); }));
        tabs->fetchData();
        // Both conditions are needed: the reminders may be there while the stack still animates
        // and does not yet respond to actions.
        ASSERT_TRUE(tests::runUntil([this] { return settled() && cards().reminders().size() == 3; }));
    }

    // The tabs go while the window that shows their view still exists. The base then drains what
    // is left in the main queue.
    void TearDown() override
    {
        tabs.reset();
        window.reset();
        SharedStoreTest::TearDown();
    }

    KTCardViewController& cards() { return *tabs->cardController(); }
    // A missing stack view counts as not settled, so runUntil keeps waiting instead of reading
    // through a null pointer.
    bool settled()
    {
        KTStackView* stack = cards().stackView();
        return stack && !stack->isAnimating() && stack->shouldRespondToActions();
    }
    // Null when nothing is open and also when the open overlay is another kind of screen.
    KTEditViewController* editor() { return qobject_cast<KTEditViewController*>(tabs->overlayController()); }
    // Lets the open or closing editor finish its animations.
    bool waitForOverlay(bool shown)
    {
        // The toolbar hides only when the overlay has faded in, and the full-window container
        // hides only when the closing is over. The two therefore mark the ends of the two
        // animations.
        return tests::runUntil([this, shown] {
            return shown ? tabs->toolbar()->isHidden() : tabs->fullWindowContainer()->isHidden();
        });
    }
    static void post(const QString& name) { platform::NotificationCenter::defaultCenter().post(name); }

    std::unique_ptr<KTMenuViewController> menu;
    std::unique_ptr<KTTabViewController> tabs;
    std::unique_ptr<KTWindow> window;
};

TEST_F(KTTabViewControllerEditorTest, TheAddButtonAndTheCommandOpenOneEditorOnANewReminder)
{
    PostRecorder recorder({KTDisableCardControllerMenuActionsNotification, KTEnableEditControllerMenuActionsNotification,
                           KTDisableNewReminderMenuActionsNotification});
    ASSERT_TRUE(tabs->addButton()->isEnabled());
    tabs->addButton()->click();
    ASSERT_TRUE(tabs->isEditorShown());
    KTEditViewController* first = editor();
    ASSERT_NE(first, nullptr);
    // A reminder without an ID is one that has not come from the store.
    EXPECT_FALSE(first->reminder()->reminderID());
    EXPECT_EQ(recorder.posts, (QStringList{KTDisableCardControllerMenuActionsNotification,
                                           KTEnableEditControllerMenuActionsNotification,
                                           KTDisableNewReminderMenuActionsNotification}));
    EXPECT_TRUE(menu->saveItem()->isEnabled());
    EXPECT_FALSE(menu->addReminderMenuItem()->isEnabled());
    ASSERT_TRUE(waitForOverlay(true));

    // A second request while it is open is ignored, whatever sends it.
    tabs->addButton()->click();
    post(KTNewReminderMenuActionNotification);
    post(KTEditTopCardMenuActionNotification);
    platform::NotificationCenter::defaultCenter().post(KTEditControllerRequestedNotification,
                                                       cards().topCardReminder());
    // Lets handlers that were put on the main queue run, so a wrongly opened second editor would
    // be seen by the next check.
    tests::drainMainQueue();
    EXPECT_EQ(editor(), first);

    // The menu's save command saves as the button does.
    first->reminderTitle()->setString(QStringLiteral("Milk"));
    menu->saveItem()->trigger();
    ASSERT_TRUE(waitForOverlay(false));
    // Three reminders from the set-up and the new one make four.
    ASSERT_TRUE(tests::runUntil([] {
        return KTReminderManager::sharedInstance().fetchAllReminders().size() == 4u;
    }));
    EXPECT_FALSE(menu->saveItem()->isEnabled());
    EXPECT_TRUE(menu->addReminderMenuItem()->isEnabled());

    // The closed editor must not block the next one, and the new one again starts on a reminder
    // without an ID.
    post(KTNewReminderMenuActionNotification);
    tests::drainMainQueue();
    ASSERT_TRUE(tabs->isEditorShown());
    EXPECT_FALSE(editor()->reminder()->reminderID());
}

TEST_F(KTTabViewControllerEditorTest, EditingTheTopCardWorksOnACopyThatCloseLeavesUnsaved)
{
    const std::shared_ptr<KTReminderObject> top = cards().topCardReminder();
    ASSERT_TRUE(top);
    post(KTEditTopCardMenuActionNotification);
    tests::drainMainQueue();
    ASSERT_TRUE(tabs->isEditorShown());
    KTEditViewController& screen = *editor();
    // Another object with the same ID: edits stay off the card, while a save can still find the
    // reminder to update.
    EXPECT_NE(screen.reminder(), top);
    EXPECT_EQ(screen.reminder()->reminderID(), top->reminderID());
    ASSERT_TRUE(waitForOverlay(true));

    // Title, date and notes are all changed, so that a field shared between the copy and the
    // original would show up below.
    screen.reminderTitle()->setString(QStringLiteral("Changed"));
    screen.onToggleDate();
    screen.reminder()->setNotes(QStringLiteral("Scribbled"));
    // Escape reaches the editor's close.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(tabs->view(), &escape);
    ASSERT_TRUE(waitForOverlay(false));
    tests::drainMainQueue();

    EXPECT_EQ(top->title(), QStringLiteral("First"));
    EXPECT_FALSE(top->notes());
    // The store is read as well as the object in memory, since the edits could have leaked into
    // either one.
    const std::shared_ptr<KTReminderObject> stored =
        KTReminderManager::sharedInstance().fetchReminderWithReminderID(top->reminderID());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title(), QStringLiteral("First"));
    EXPECT_FALSE(stored->start_date());
    EXPECT_EQ(cards().topCardReminder()->title(), QStringLiteral("First"));
}

TEST_F(KTTabViewControllerEditorTest, AnEditRequestOpensTheEditorOnACopyAndSaveUpdatesTheCard)
{
    // Ranks are 3, 2 and 1 for "First", "Second" and "Third", and the highest is on top, so index
    // 1 is "Second".
    const std::shared_ptr<KTReminderObject> second = cards().reminders().at(1);
    platform::NotificationCenter::defaultCenter().post(KTEditControllerRequestedNotification, second);
    tests::drainMainQueue();
    ASSERT_TRUE(tabs->isEditorShown());
    KTEditViewController& screen = *editor();
    EXPECT_NE(screen.reminder(), second);
    ASSERT_TRUE(waitForOverlay(true));
    const QString shot = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tabs_editor.png"));
    // Leaves a picture of the open editor beside the test program; no check depends on it.
    window->grab().save(shot);

    screen.reminderTitle()->setString(QStringLiteral("Second, edited"));
    screen.onRightButtonPress();
    ASSERT_TRUE(waitForOverlay(false));
    // The object held since before the edit takes the new title, so the save reaches the card's
    // own reminder and not just the store.
    ASSERT_TRUE(tests::runUntil([&] { return second->title() == QStringLiteral("Second, edited"); }));
    // Still three, because the copy kept its ID and the save replaced the stored reminder instead
    // of adding one.
    EXPECT_EQ(KTReminderManager::sharedInstance().fetchAllReminders().size(), 3u);
}

} // namespace
