/*
 * Tests the tab container as a whole: its two tabs, the overlays above them, the keyboard, the
 * menu commands and the settings button. The fixture puts it in an active window on three stored
 * reminders, with a menu that follows its notifications and a recorder that keeps their order.
 * Commands go in as clicks, key events or posts, and the results are read from the posts, the menu
 * items' enabled states and the card order. Much of this finishes on later turns of the event
 * loop, so tests wait for a condition or let a fixed time pass before checking that nothing
 * happened.
 */
#include "cards/KTSnoozeMenu.h"
#include "cards/KTStackView.h"
#include "cards/KTStackViewItem.h"
#include "cards/KTZeroStateView.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTItemCountTextField.h"
#include "toolkit/KTTextField.h"

#include "cards/KTCardViewController.h"
#include "editor/KTChecklistViewController.h"
#include "sharing/KTShareViewController.h"
#include "list/KTListViewController.h"
#include "toolkit/KTWindow.h"
#include "app/KTMenuViewController.h"
#include "app/KTTabViewController.h"
#include "app/KTTabViewControllerDelegate.h"
#include "tests/app/KTTabTestSupport.h"
#include "tests/support/ManualAnimationScope.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

// Qt's own entry for a key that may be a shortcut, exported by QtGui; the
// toolkit's test library reaches the shortcut map through it too.
bool qt_sendShortcutOverrideEvent(QObject* receiver, ulong timestamp, int key, Qt::KeyboardModifiers modifiers,
                                  const QString& text, bool autorepeat, ushort count);

namespace {

using platform::ui::View;
using tests::PostRecorder;
using tests::TestOverlay;

// Stands in for the window's owner: it closes nothing and only counts the requests, keeping the
// last sender so that a test can check who asked.
class RecordingTabDelegate : public QObject, public KTTabViewControllerDelegate {
public:
    void shouldCloseWindowWithCardController(KTTabViewController& controller) override
    {
        ++closeRequests;
        lastController = &controller;
    }
    int closeRequests = 0;
    KTTabViewController* lastController = nullptr;
};

// The recorder hears just these names, so a comparison with its list fails on a missing, repeated
// or reordered menu post but not on other notifications.
const QStringList kMenuStateNames{
    KTDisableCardControllerMenuActionsNotification, KTEnableCardControllerMenuActionsNotification,
    KTDisableEditControllerMenuActionsNotification, KTEnableEditControllerMenuActionsNotification,
    KTDisableNewReminderMenuActionsNotification,    KTEnableNewReminderMenuActionsNotification,
};
// Compared as a list, so the order counts: this is the exact sequence posted when the card tab
// takes over, at start and after an overlay has closed.
const QStringList kCardTabState{KTEnableNewReminderMenuActionsNotification,
                                KTEnableCardControllerMenuActionsNotification,
                                KTDisableEditControllerMenuActionsNotification};

class KTTabViewControllerTest : public tests::SharedStoreTest {
protected:
    void SetUp() override
    {
        SharedStoreTest::SetUp();
        menu = std::make_unique<KTMenuViewController>();
        // The menu and the recorder must exist before the tabs, because the first test reads the
        // posts made while the tabs start up.
        recorder = std::make_unique<PostRecorder>(kMenuStateNames);
        tabs = std::make_unique<KTTabViewController>();
        tabs->setDelegate(&delegate);
        window = std::make_unique<KTWindow>();
        window->resize(500, 520);
        auto* content = static_cast<KTView*>(window->contentView());
        auto* view = tabs->view();
        content->addSubview(*view);
        view->pinEdges(*content);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(tests::runUntil([this] { return QApplication::activeWindow() == window.get(); }));
        tabs->fetchData();
        // Waits for the three cards and for the stack to rest; a command sent during an animation
        // might not be acted on.
        ASSERT_TRUE(tests::runUntil([this] { return stackSettled() && cards().reminders().size() == 3; }));
    }

    void TearDown() override
    {
        // The tabs are destroyed while the window, the menu, the recorder and the delegate they
        // were given still exist.
        tabs.reset();
        window.reset();
        SharedStoreTest::TearDown();
    }

    KTCardViewController& cards() { return *tabs->cardController(); }
    // False without a stack view, which lets a wait go on until there is one.
    bool stackSettled()
    {
        KTStackView* stack = cards().stackView();
        return stack && !stack->isAnimating() && stack->shouldRespondToActions();
    }
    // An absent card and a card without a title both give an empty string.
    QString topTitle()
    {
        return cards().topCardReminder() ? cards().topCardReminder()->title().value_or(QString()) : QString();
    }
    QStringList titles()
    {
        QStringList result;
        for (const auto& reminder : cards().reminders()) {
            result.append(reminder->title().value_or(QString()));
        }
        return result;
    }

    // Delivered to the focused widget, going up to its parents while ignored.
    static void press(int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
    {
        // Tests set the focus themselves before calling this, since the focused widget decides
        // where the event starts on its way up.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &event);
    }

    // Opens the overlay and lets it fade in completely.
    TestOverlay* openOverlay(KTOverlayKind kind)
    {
        auto overlay = std::make_unique<TestOverlay>();
        TestOverlay* raw = overlay.get();
        // Ownership passes to the tabs here. The returned pointer is valid only until the overlay
        // has been closed and destroyed.
        EXPECT_TRUE(tabs->showOverlay(std::move(overlay), kind));
        EXPECT_TRUE(tests::runUntil([this] { return tabs->toolbar()->isHidden(); }));
        return raw;
    }

    // hasOverlay turns false as soon as closing starts, while the container stays visible until
    // the fade ends. Only both together mean that the closing is over.
    bool closed() { return !tabs->hasOverlay() && tabs->fullWindowContainer()->isHidden(); }

    void makeAllScreensAvailable()
    {
        menu->setScreenAvailable(KTMenuViewController::Screen::Editor, true);
        menu->setScreenAvailable(KTMenuViewController::Screen::List, true);
    }

    // Edit, complete, snooze, skip, save, add reminder, show list.
    std::vector<bool> itemStates() const
    {
        std::vector<bool> enabled;
        for (QAction* item : {menu->editItem(), menu->completeItem(), menu->snoozeItem(), menu->skipItem(),
                              menu->saveItem(), menu->addReminderMenuItem(), menu->showListItem()}) {
            enabled.push_back(item->isEnabled());
        }
        return enabled;
    }

    std::unique_ptr<KTMenuViewController> menu;
    std::unique_ptr<PostRecorder> recorder;
    // The tabs keep this object's address, so it must outlive them; TearDown destroys the tabs
    // first.
    RecordingTabDelegate delegate;
    std::unique_ptr<KTTabViewController> tabs;
    std::unique_ptr<KTWindow> window;
};

using States = std::vector<bool>;

TEST_F(KTTabViewControllerTest, startsOnTheCardTabAndTheListButtonOpensTheList)
{
    EXPECT_EQ(tabs->activeTab(), KTActiveTabCards);
    EXPECT_TRUE(tabs->cardViewButton()->isChecked());
    EXPECT_FALSE(tabs->listViewButton()->isChecked());
    EXPECT_TRUE(tabs->addButton()->isEnabled());
    EXPECT_TRUE(tabs->listViewButton()->isEnabled());
    EXPECT_TRUE(tabs->settingsButton()->isEnabled());
    EXPECT_TRUE(tabs->fullWindowContainer()->isHidden());
    EXPECT_FALSE(cards().view()->isHidden());
    // These posts came from starting up, as the recorder was listening before the tabs were made
    // and has not been cleared since.
    EXPECT_EQ(recorder->posts, kCardTabState);
    EXPECT_TRUE(recorder->objectless);

    // Edit, add and show list are off because their screens have not been marked available; save
    // is off because no editor is open. Once the screens are available, only save stays off.
    EXPECT_EQ(itemStates(), (States{false, true, true, true, false, false, false}));
    // With the screens built, the start-up state is the full card-tab state.
    makeAllScreensAvailable();
    EXPECT_EQ(itemStates(), (States{true, true, true, true, false, true, true}));

    // The hidden list has read nothing from the store at start.
    EXPECT_TRUE(tabs->listController()->rows().empty());

    // The list button shows the list tab, filled, the list toggle command goes back to the cards.
    recorder->clear();
    tabs->listViewButton()->click();
    tests::drainMainQueue();
    EXPECT_TRUE(tests::runUntil([this] { return !tabs->listController()->rows().empty(); }));
    EXPECT_EQ(tabs->activeTab(), KTActiveTabList);
    EXPECT_FALSE(tabs->cardViewButton()->isChecked());
    EXPECT_TRUE(tabs->listViewButton()->isChecked());
    EXPECT_FALSE(tabs->listController()->view()->isHidden());
    EXPECT_TRUE(cards().view()->isHidden());
    // Differs from the card tab's sequence in the middle post alone: the card commands are
    // switched off instead of on, and adding a reminder stays possible.
    EXPECT_EQ(recorder->posts,
              (QStringList{KTEnableNewReminderMenuActionsNotification, KTDisableCardControllerMenuActionsNotification,
                           KTDisableEditControllerMenuActionsNotification}));
    // The same command leaves the list when the list is already shown.
    platform::NotificationCenter::defaultCenter().post(KTListViewMenuActionNotification);
    tests::drainMainQueue();
    EXPECT_EQ(tabs->activeTab(), KTActiveTabCards);
    EXPECT_TRUE(tabs->listController()->view()->isHidden());
    EXPECT_FALSE(cards().view()->isHidden());

    // Toolbar: 80 wide along the left edge, the content beside it.
    EXPECT_EQ(tabs->toolbar()->frame(), QRectF(0, 0, 80, tabs->view()->height()));
    EXPECT_EQ(tabs->container()->frame(), QRectF(80, 0, tabs->view()->width() - 80, tabs->view()->height()));
    EXPECT_EQ(tabs->addButton()->frame(), QRectF(16, 30, 48, 48));
    // The add button ends at 30 + 48 = 78; a gap of 10, a line of 1 and another gap of 10 put this
    // button at 99. The list button follows directly below it.
    EXPECT_EQ(tabs->cardViewButton()->frame(), QRectF(16, 30 + 48 + 10 + 1 + 10, 48, 48));
    EXPECT_EQ(tabs->listViewButton()->frame().top(), tabs->cardViewButton()->frame().bottom());
    // Placed from the bottom edge, so it moves with the height: in a view 520 high its top is at
    // 520 - 10 - 48 = 462.
    EXPECT_EQ(tabs->settingsButton()->frame(), QRectF(16, tabs->view()->height() - 10 - 48, 48, 48));
}

TEST_F(KTTabViewControllerTest, eachOverlayKindSetsTheMenuAndTheCardTabReturnsAfterIt)
{
    makeAllScreensAvailable();
    struct Case {
        KTOverlayKind kind;
        QStringList posted;
        States whileShown;
    };
    // Under the editor, save is the only item left on. The other two kinds switch off just the
    // card commands, so adding a reminder and showing the list remain available.
    const std::vector<Case> cases{
        {KTOverlayKind::Editor,
         {KTDisableCardControllerMenuActionsNotification, KTEnableEditControllerMenuActionsNotification,
          KTDisableNewReminderMenuActionsNotification},
         {false, false, false, false, true, false, false}},
        {KTOverlayKind::Screen,
         {KTDisableCardControllerMenuActionsNotification},
         {false, false, false, false, false, true, true}},
        {KTOverlayKind::Tour,
         {KTDisableCardControllerMenuActionsNotification},
         {false, false, false, false, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        recorder->clear();
        TestOverlay* overlay = openOverlay(c.kind);
        EXPECT_EQ(recorder->posts, c.posted);
        EXPECT_EQ(itemStates(), c.whileShown);

        recorder->clear();
        if (c.kind == KTOverlayKind::Tour) {
            // The usual way of closing has no effect on the tour; the completion notification is
            // what ends it.
            tabs->didDismissController(*overlay);
            EXPECT_TRUE(tabs->hasOverlay()) << "the tour ends only when it is complete";
            platform::NotificationCenter::defaultCenter().post(KTTourCompleteNotification);
        } else {
            tabs->didDismissController(*overlay);
        }
        // Waits for the posts too, as a hidden container alone does not show that the card tab has
        // been applied again.
        ASSERT_TRUE(tests::runUntil([this] { return closed() && !recorder->posts.isEmpty(); }));
        EXPECT_EQ(recorder->posts, kCardTabState);
        EXPECT_EQ(itemStates(), (States{true, true, true, true, false, true, true}));
        EXPECT_FALSE(tabs->toolbar()->isHidden());
    }
    // Covers the whole test: clear() empties the recorded names but leaves this flag, which stays
    // false after a single post with an object.
    EXPECT_TRUE(recorder->objectless);
}

TEST_F(KTTabViewControllerTest, anOverlayCoversTheTabsOnlyOnceFadedInAndUncoversThemAsItStartsClosing)
{
    // Animations now move only when advance is called, so the moments in the middle of a fade can
    // be checked exactly.
    tests::ManualAnimationScope animations;
    auto overlay = std::make_unique<TestOverlay>();
    // Becomes null when the overlay is destroyed, which is how the end of its life is seen after
    // ownership has moved to the tabs.
    QPointer<TestOverlay> shown = overlay.get();
    ASSERT_TRUE(tabs->showOverlay(std::move(overlay), KTOverlayKind::Screen));
    EXPECT_FALSE(tabs->fullWindowContainer()->isHidden());
    EXPECT_EQ(shown->view()->parentWidget(), tabs->fullWindowContainer());
    EXPECT_EQ(shown->view()->geometry(), tabs->view()->rect()) << "the overlay fills the view";
    EXPECT_EQ(shown->delegate(), tabs.get());
    // The property already has its final value although the fade is still running, so alpha cannot
    // tell whether the overlay has arrived. The hidden toolbar does.
    EXPECT_DOUBLE_EQ(shown->container()->alpha(), 1);

    // At 200 ms the fade is not over; 60 more make 260 ms, by which time it is.
    animations.advance(200);
    tests::drainMainQueue();
    EXPECT_FALSE(tabs->toolbar()->isHidden()) << "still fading in";
    animations.advance(60);
    tests::drainMainQueue();
    EXPECT_TRUE(tabs->toolbar()->isHidden());
    EXPECT_TRUE(tabs->container()->isHidden());

    // Only one overlay at a time.
    auto second = std::make_unique<TestOverlay>();
    QPointer<TestOverlay> refused = second.get();
    // A refused overlay is still taken over and is destroyed with the call, so a caller must not
    // use it after false comes back.
    EXPECT_FALSE(tabs->showOverlay(std::move(second), KTOverlayKind::Editor));
    EXPECT_TRUE(refused.isNull());
    EXPECT_EQ(tabs->overlayController(), shown.data());

    shown->onLeftButtonPress();
    // Closing works in the opposite order to opening: the tabs return at once and the overlay is
    // no longer counted, but its layer stays for the fade.
    EXPECT_FALSE(tabs->toolbar()->isHidden()) << "the tabs show again from the start of the closing";
    EXPECT_FALSE(tabs->container()->isHidden());
    EXPECT_FALSE(tabs->fullWindowContainer()->isHidden());
    EXPECT_FALSE(tabs->hasOverlay());

    // 0.1 s later the container fades out; the layer goes once it has.
    ASSERT_TRUE(tests::runUntil([&] { return shown->container()->alpha() == 0; }));
    EXPECT_FALSE(tabs->fullWindowContainer()->isHidden());
    animations.advance(260);
    ASSERT_TRUE(tests::runUntil([&] { return tabs->fullWindowContainer()->isHidden() && shown.isNull(); }));
}

TEST_F(KTTabViewControllerTest, anOverlayOpenedWhileAnotherClosesStaysAndKeepsItsMenuState)
{
    TestOverlay* first = openOverlay(KTOverlayKind::Screen);
    QPointer<TestOverlay> leaving = first;
    first->onLeftButtonPress();

    auto next = std::make_unique<TestOverlay>();
    QPointer<TestOverlay> arriving = next.get();
    // Accepted although the first screen is still fading out, because that one stopped counting as
    // the overlay when its closing began.
    ASSERT_TRUE(tabs->showOverlay(std::move(next), KTOverlayKind::Editor));
    // Removes the posts made by opening the editor; whatever is recorded after this comes from the
    // first screen finishing.
    recorder->clear();

    ASSERT_TRUE(tests::runUntil([&] { return leaving.isNull(); }));
    // Gives late work of the finished closing time to run, so that a container hidden or a card
    // tab applied too late would be noticed.
    tests::runFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(tabs->fullWindowContainer()->isHidden());
    ASSERT_FALSE(arriving.isNull());
    EXPECT_EQ(arriving->view()->parentWidget(), tabs->fullWindowContainer());
    EXPECT_FALSE(arriving->view()->isHidden());
    // The first screen had brought the toolbar back when it began to close; its end must not do so
    // again now that the editor covers the tabs.
    EXPECT_TRUE(tabs->toolbar()->isHidden());
    EXPECT_TRUE(recorder->posts.isEmpty()) << "the card tab is not applied under an open editor";
    EXPECT_TRUE(tabs->isEditorShown());
}

TEST_F(KTTabViewControllerTest, escapeClosesTheOverlayThatCanCloseElseAsksTheDelegate)
{
    struct Case {
        const char* name;
        // Empty for the case in which no overlay is open.
        std::optional<KTOverlayKind> kind;
        bool closesItself;
        int leftButtonPresses;
        int closeRequests;
        bool stillOpen;
    };
    // Escape presses the left button of an editor or a screen and leaves the outcome to it. For
    // the tour, or with nothing open, the button is not pressed and the delegate is asked to close
    // the window instead.
    const std::vector<Case> cases{
        {"editor", KTOverlayKind::Editor, true, 1, 0, false},
        {"sharing screen", KTOverlayKind::Screen, true, 1, 0, false},
        // The checklist screen's left button does nothing, so Escape leaves it open.
        {"checklist screen", KTOverlayKind::Screen, false, 1, 0, true},
        {"tour", KTOverlayKind::Tour, true, 0, 1, true},
        {"nothing open", std::nullopt, true, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.closeRequests = 0;
        TestOverlay* overlay = nullptr;
        if (c.kind) {
            overlay = openOverlay(*c.kind);
            overlay->closesOnLeftButton = c.closesItself;
        }
        // Without this the key would go to whatever had the focus after the previous case.
        tabs->view()->setFocus();
        press(Qt::Key_Escape, Qt::NoModifier);
        if (overlay) {
            // Read straight after the key press, before the event loop runs again: a closing
            // overlay is destroyed once its fade is over, which the wait at the end of the loop
            // allows.
            EXPECT_EQ(overlay->leftButtonPresses, c.leftButtonPresses);
        }
        EXPECT_EQ(delegate.closeRequests, c.closeRequests);
        if (c.closeRequests) {
            EXPECT_EQ(delegate.lastController, tabs.get());
        }
        EXPECT_EQ(tabs->hasOverlay(), c.stillOpen);
        if (c.stillOpen) {
            // Clear the way for the next case.
            if (*c.kind == KTOverlayKind::Tour) {
                platform::NotificationCenter::defaultCenter().post(KTTourCompleteNotification);
            } else {
                tabs->didDismissController(*overlay);
            }
        }
        ASSERT_TRUE(tests::runUntil([this] { return closed(); }));
    }
}

TEST_F(KTTabViewControllerTest, ctrlFShowsTheListAndAsksForTheSearchAQuarterSecondLater)
{
    PostRecorder search({KTListViewShouldSearchNotification});
    tabs->view()->setFocus();
    QElapsedTimer elapsed;
    // Started before the key press, so the measured time cannot come out shorter than the real
    // delay.
    elapsed.start();
    press(Qt::Key_F, Qt::ControlModifier, QStringLiteral("\x06"));
    tests::drainMainQueue();
    EXPECT_TRUE(search.posts.isEmpty());
    ASSERT_TRUE(tests::runUntil([&] { return !search.posts.isEmpty(); }));
    // Only a lower limit is checked; a slow machine may take longer without failing.
    EXPECT_GE(elapsed.elapsed(), 250);
    EXPECT_EQ(search.posts.size(), 1);
    EXPECT_TRUE(search.objectless);
    EXPECT_EQ(tabs->activeTab(), KTActiveTabList);
    EXPECT_TRUE(tabs->listController()->isSearchActive());

    // Plain F and Ctrl+Shift+F are not the search.
    search.clear();
    press(Qt::Key_F, Qt::NoModifier, QStringLiteral("f"));
    press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x06"));
    // Longer than the 250 ms delay, so a search started by mistake would have been posted by now.
    tests::runFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(search.posts.isEmpty());
}

TEST_F(KTTabViewControllerTest, ctrlLeftSkipsTheTopCardToTheLeftAndCtrlRightGoesOnToTheParent)
{
    PostRecorder skips({KTSkipTopCardLeftMenuActionNotification});
    const QString top = topTitle();
    tabs->view()->setFocus();
    // Qt on macOS reports arrow keys with the keypad modifier as well, so the shortcut has to
    // match in spite of it.
    press(Qt::Key_Left, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(skips.posts.size(), 1);
    ASSERT_TRUE(tests::runUntil([&] { return stackSettled() && topTitle() != top; }));
    // "First", "Second", "Third" becomes "Second", "Third", "First": skipping reorders the cards
    // and removes none.
    EXPECT_EQ(titles().last(), top) << "the skipped card goes to the end";

    // Unhandled keys reach the window's content view.
    struct Spy : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Adds 1 for a key press and 0 for other events. Returning false lets the event
            // continue, so the spy changes nothing.
            keys += event->type() == QEvent::KeyPress;
            return false;
        }
    } spy;
    window->contentView()->installEventFilter(&spy);
    const QStringList before = titles();
    press(Qt::Key_Right, Qt::ControlModifier | Qt::KeypadModifier);
    press(Qt::Key_Left, Qt::AltModifier | Qt::KeypadModifier);
    // Ctrl+Right and Alt+Left both came through. The earlier Ctrl+Left was handled below and was
    // sent before the spy was installed.
    EXPECT_EQ(spy.keys, 2);
    EXPECT_EQ(skips.posts.size(), 1);
    tests::runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(titles(), before);
}

TEST_F(KTTabViewControllerTest, cardCommandsReachTheCardScreenThroughTheGate)
{
    struct Case {
        const char* name;
        QAction* item;
        // Whether the top card leaves the stack (complete, snooze) or goes to its end (skip).
        bool leaves;
    };
    // The order matters with three cards: skip keeps all three, complete leaves two and snooze
    // then leaves one. Snooze thus still starts with the two cards required below.
    const std::vector<Case> cases{
        {"skip", menu->skipItem(), false},
        {"complete", menu->completeItem(), true},
        {"snooze", menu->snoozeItem(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tests::runUntil([this] { return stackSettled(); }));
        const QStringList before = titles();
        ASSERT_GE(before.size(), 2);

        // Closed while the editor is shown, even when the command arrives directly.
        TestOverlay* editor = openOverlay(KTOverlayKind::Editor);
        EXPECT_FALSE(c.item->isEnabled());
        // Posted directly because the disabled menu item would stop the command by itself; this
        // shows that the command is also refused behind the menu.
        platform::NotificationCenter::defaultCenter().post(
            c.name == std::string("skip")       ? KTSkipTopCardMenuActionNotification
            : c.name == std::string("complete") ? KTCompleteTopCardMenuActionNotification
                                                : KTSnoozeTopCardMenuActionNotification);
        tests::runFor(std::chrono::milliseconds(100));
        EXPECT_EQ(titles(), before);
        tabs->didDismissController(*editor);
        ASSERT_TRUE(tests::runUntil([this] { return closed(); }));

        ASSERT_TRUE(c.item->isEnabled());
        c.item->trigger();
        if (c.leaves) {
            // The former second card is now on top and the old top card is gone.
            ASSERT_TRUE(tests::runUntil([&] { return stackSettled() && titles() == before.mid(1); }));
        } else {
            // The first card moves behind the rest: A, B, C becomes B, C, A.
            ASSERT_TRUE(
                tests::runUntil([&] { return stackSettled() && titles() == before.mid(1) + before.mid(0, 1); }));
        }
    }

    // Without a card screen the commands do nothing.
    tabs->clearCardController();
    EXPECT_EQ(tabs->cardController(), nullptr);
    menu->completeItem()->trigger();
    tabs->fetchData();
    tests::drainMainQueue();
}

TEST_F(KTTabViewControllerTest, menuShortcutsOfTheWindowReachTheCardScreen)
{
    menu->menuBarForWindow(window.get());
    // The bar shows on the next turn; a hidden bar's shortcuts do not apply.
    tests::drainMainQueue();
    tabs->view()->setFocus();
    // Sending a plain key event would pass by the shortcut map, so each key is offered to the map
    // first, as Qt does with real input.
    const auto typeShortcut = [](int key) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        // Handled as a shortcut when the map takes it; a key press otherwise.
        const bool shortcut = qt_sendShortcutOverrideEvent(target, 0, key, Qt::ControlModifier, QString(), false, 1);
        if (!shortcut) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier);
            QApplication::sendEvent(target, &event);
        }
    };
    const QStringList before = titles();
    typeShortcut(Qt::Key_Right);
    // Ctrl+Right skips, so "First" goes behind "Third".
    ASSERT_TRUE(tests::runUntil([&] { return stackSettled() && titles() == before.mid(1) + before.mid(0, 1); }));
    typeShortcut(Qt::Key_Up);
    // Ctrl+Up takes the new top card away. Of "Second", "Third", "First" there remain "Third" and
    // "First", which is before.mid(2) followed by the first title.
    ASSERT_TRUE(tests::runUntil([&] { return stackSettled() && titles() == before.mid(2) + before.mid(0, 1); }))
        << titles().join(QLatin1Char(',')).toStdString();

    // The same keys in a panel that only carries the shortcuts.
    tabs.reset();
    window.reset();
    KTTabViewController panelTabs;
    QWidget panel;
    panel.resize(400, 500);
    menu->addShortcutsToWidget(panel);
    auto* view = panelTabs.view();
    View::of(panel).addSubview(*view);
    view->pinEdges(View::of(panel));
    panel.show();
    QApplication::setActiveWindow(&panel);
    ASSERT_TRUE(tests::runUntil([&] { return QApplication::activeWindow() == &panel; }));
    panelTabs.fetchData();
    KTCardViewController& panelCards = *panelTabs.cardController();
    ASSERT_TRUE(
        tests::runUntil([&] { return panelCards.reminders().size() == 2 && !panelCards.stackView()->isAnimating(); }));
    view->setFocus();
    typeShortcut(Qt::Key_Down);
    ASSERT_TRUE(tests::runUntil([&] {
        return panelCards.reminders().size() == 1 && !panelCards.stackView()->isAnimating();
    })) << "snoozed from the panel";
}

TEST_F(KTTabViewControllerTest, settingsButtonOpensPreferencesInDockModeAndItsMenuInMenuBarMode)
{
    PostRecorder commands(
        {KTSettingsMenuActionNotification, KTShowKeyboardShortcutsNotification, KTQuitActionNotification});
    KTButton& settings = *tabs->settingsButton();
    // Sends a full press and release at (24, 24), the middle of the 48 by 48 button. The release
    // reports no buttons held, since the left one has just gone up.
    const auto click = [&] {
        const QPointF inside(24, 24);
        QMouseEvent down(QEvent::MouseButtonPress, inside, settings.mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&settings, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, inside, settings.mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(&settings, &up);
    };
    // The base set-up turned the menu-bar setting off, so this click is the dock case.
    click();
    EXPECT_EQ(commands.posts, QStringList{KTSettingsMenuActionNotification});

    // Changed while the container is running: the next click must follow the new value without the
    // button being rebuilt. The base set-up resets it for the next test.
    KTSettingsObject::sharedSettings().setShowInMenubar(true);
    commands.clear();
    click();
    EXPECT_TRUE(commands.posts.isEmpty());
    // Hides the fixture's member of the same name; the calls below go to the settings button's own
    // menu.
    QMenu* menu = tabs->settingsMenu();
    ASSERT_TRUE(tests::runUntil([&] { return menu->isVisible(); }));
    // Closes the popup so that it does not stay open over the rest of the test; its actions can be
    // triggered while it is hidden.
    menu->hide();

    EXPECT_EQ(menu->title(), QStringLiteral("Settings"));
    QStringList items;
    for (QAction* action : menu->actions()) {
        items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    EXPECT_EQ(items,
              (QStringList{QStringLiteral("About Tarn"), QStringLiteral("-"), QStringLiteral("Preferences…"),
                           QStringLiteral("-"), QStringLiteral("Help and Support"),
                           QStringLiteral("Keyboard Shortcuts"), QStringLiteral("-"), QStringLiteral("Quit Tarn")}));
    // Separators count in the positions: 2 is the preferences item, 5 the keyboard shortcuts and 7
    // the quit item.
    menu->actions()[2]->trigger();
    menu->actions()[5]->trigger();
    menu->actions()[7]->trigger();
    EXPECT_EQ(commands.posts, (QStringList{KTSettingsMenuActionNotification, KTShowKeyboardShortcutsNotification,
                                           KTQuitActionNotification}));
    EXPECT_TRUE(commands.objectless);
}

} // namespace

namespace {

TEST_F(KTTabViewControllerTest, aChecklistRequestOpensTheChecklistScreenOnTheReminderItself)
{
    const std::shared_ptr<KTReminderObject> reminder = cards().topCardReminder();
    ASSERT_NE(reminder, nullptr);
    recorder->clear();
    platform::NotificationCenter::defaultCenter().post(KTChecklistRequestedNotification, reminder);
    // The toolbar hides once the screen has faded in, so the checks below see a screen that is
    // fully open.
    ASSERT_TRUE(tests::runUntil([this] { return tabs->toolbar()->isHidden(); }));
    // Null if another kind of screen was opened, which the next line turns into a failure.
    auto* screen = qobject_cast<KTChecklistViewController*>(tabs->overlayController());
    ASSERT_NE(screen, nullptr);
    // Compares pointers: changes made on this screen act directly on the card's reminder, unlike
    // in the sharing screen, which gets a copy.
    EXPECT_EQ(screen->reminder(), reminder) << "no copy";
    EXPECT_EQ(recorder->posts, QStringList{KTDisableCardControllerMenuActionsNotification});

    // Escape leaves it open; Done closes it.
    tabs->view()->setFocus();
    // This screen's left button does not close it, so Escape has no effect here and the right
    // button is needed.
    press(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(tabs->hasOverlay());
    screen->rightButton()->click();
    ASSERT_TRUE(tests::runUntil([this] { return closed(); }));
    EXPECT_FALSE(tabs->toolbar()->isHidden());
}

} // namespace

namespace {

TEST_F(KTTabViewControllerTest, aShareRequestOpensTheSharingScreenOnACopyAndEscapeClosesIt)
{
    const std::shared_ptr<KTReminderObject> reminder = cards().topCardReminder();
    ASSERT_NE(reminder, nullptr);
    recorder->clear();
    platform::NotificationCenter::defaultCenter().post(KTShareControllerRequestedNotification, reminder);
    ASSERT_TRUE(tests::runUntil([this] { return tabs->toolbar()->isHidden(); }));
    auto* screen = qobject_cast<KTShareViewController*>(tabs->overlayController());
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(screen->reminder(), reminder) << "a copy";
    // The copy keeps the ID, so it still stands for the same reminder although it is another
    // object.
    EXPECT_EQ(screen->reminder()->reminderID(), reminder->reminderID());
    EXPECT_EQ(recorder->posts, QStringList{KTDisableCardControllerMenuActionsNotification});
    // Without an iCloud account the screen asks for one.
    ASSERT_TRUE(tests::runUntil([screen] { return screen->shownState() == KTShareViewStateiCloudRequired; }));

    tabs->view()->setFocus();
    // Escape presses the screen's left button, which does close this one, even while it shows that
    // iCloud is required.
    press(Qt::Key_Escape, Qt::NoModifier);
    ASSERT_TRUE(tests::runUntil([this] { return closed(); }));
    EXPECT_FALSE(tabs->toolbar()->isHidden());
}

} // namespace
