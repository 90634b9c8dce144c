/*
 * Drives the checklist screen with mouse and key events against a store and checks what is
 * written, when, and what the screen shows meanwhile. open() stores a reminder, reads it back and
 * passes that record to show(), which builds the screen, plays its entrance and zeroes the update
 * counters, so a test counts what happens from then on. From there tick() clicks a checkbox,
 * wait() moves the fixture's clock past or short of the save delay, and updateElsewhere() changes
 * the store behind the screen's back. Stored results are looked up again by reminder ID, not taken
 * from the record the screen holds.
 */
#include "editor/KTChecklistViewController.h"

#include "model/KTDataModelNotifications.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/animation/ManualAnimationDriver.h"
#include "platform/ui/popover/ScriptedAlertPresenter.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTBaseViewControllerDelegate.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTWindow.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/service/support/ServiceFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/KeyEvents.h"
#include "tests/support/MouseEvents.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Counts the dismissals and does nothing else, so the screen stays alive after it asks to be
// closed and a test can still question it, for example about its save timer.
class RecordingOwner : public QObject, public KTBaseViewControllerDelegate {
public:
    void didDismissController(KTBaseViewController&) override { ++dismissals; }
    int dismissals = 0;
};

// The checklist screen in the main window on a real store, with the manual
// clock driving the save timer and the animations.
class KTChecklistViewControllerTest : public tests::ServiceFixture {
protected:
    KTChecklistViewControllerTest()
    {
        // The raw pointer is taken before the move empties the unique_ptr. The driver is in place
        // before a test builds a screen, so the entrance animation already runs on the manual
        // clock.
        auto driver = std::make_unique<platform::ui::ManualAnimationDriver>();
        animationDriver = driver.get();
        platform::ui::Animator::shared().setDriver(std::move(driver));
        auto presenter = std::make_unique<platform::ui::ScriptedAlertPresenter>();
        alerts = presenter.get();
        platform::ui::AlertPresenter::install(std::move(presenter));
        // Lifts the upper size limit so that show() can give the window whatever size a test asks
        // for, up to 1000 by 900 here.
        window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // Counts updates of the reminder under test alone. While reminder is still null nothing is
        // counted, and a save of some other reminder is passed over.
        observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            KTReminderObjectUpdatedNotification, [this](const platform::Notification& notification) {
                const auto* object = notification.objectAs<std::shared_ptr<KTReminderObject>>();
                // Compared by ID and not by pointer, because the update may carry a different
                // object than the one the screen was opened on.
                if (object && *object && reminder && (*object)->reminderID() == reminder->reminderID()) {
                    ++updates;
                }
            }));
        // Not filtered by reminder, unlike the observer above: a count of zero therefore means
        // that no such notification was posted for any reminder.
        observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            KTChecklistCheckUpdatedNotification, [this](const platform::Notification&) { ++checkUpdates; }));
    }

    ~KTChecklistViewControllerTest() override
    {
        // The screen goes first, while the window, the owner and the manager it was given still
        // exist. The registrations follow because their callbacks capture this fixture. Draining
        // then runs what is still queued before the shared presenter and animator lose what this
        // test installed.
        screen.reset();
        observers.clear();
        tests::drainMainQueue();
        platform::ui::AlertPresenter::install(nullptr);
        platform::ui::Animator::shared().setDriver(nullptr);
    }

    // Stores an undated reminder with the checklist and opens the screen on
    // the store's record of it, as the card hands it over.
    KTChecklistViewController& open(const QString& checklist, const QSizeF& windowSize = {480, 640})
    {
        // May be called several times in one test: each call stores a new reminder and puts a new
        // screen in place of the last.
        std::shared_ptr<KTReminderObject> made = tests::ReminderBuilder().titled(QStringLiteral("Groceries")).build();
        made->setChecklist(checklist);
        manager->saveReminder(made, false);
        // The save has to be finished before the next line can look the record up by its ID.
        settle();
        reminder = stored(made->reminderID());
        return show(reminder, windowSize);
    }

    KTChecklistViewController& show(std::shared_ptr<KTReminderObject> record, const QSizeF& windowSize = {480, 640})
    {
        // The new screen is built before the assignment destroys the previous one, so for a moment
        // both exist. References a test took from the old screen must not be used after this. The
        // record may be null.
        screen = std::make_unique<KTChecklistViewController>(std::move(record), *manager,
                                                             KTSettingsObject::sharedSettings());
        screen->setDelegate(&owner);
        window.resize(windowSize.toSize());
        window.show();
        KTView& root = *screen->view();
        platform::ui::View::of(*window.contentView()).addSubview(root);
        // The frame is set before the resize call, so that layout depending on the window size
        // works from the final value.
        root.setFrame(QRectF(QPointF(), windowSize));
        screen->updateViewsForWindowResize();
        // As the tab container brings it in.
        screen->container()->setAlpha(1);
        screen->animateContentInWithAnimation(false);
        finishAnimations();
        // Zeroed last, so nothing posted while storing and opening is counted. The owner's
        // dismissals are not reset and add up over all screens of one test.
        updates = 0;
        checkUpdates = 0;
        return *screen;
    }

    void finishAnimations()
    {
        // Ten steps of 50 ms make half a second. Each step moves the clock, lets the driver apply
        // it and drains the queue, so that work queued by one step is done before the next. The
        // save timer reads the same clock, so this half second also counts towards a waiting save.
        for (int i = 0; i < 10; ++i) {
            clock.clock().advance(50);
            animationDriver->tick();
            tests::drainMainQueue();
        }
        screen->view()->layoutSubtreeIfNeeded();
    }

    // Toggles the item at this zero-based position, so a second call with the same index unticks
    // it again. The index is not checked and must lie within the list.
    void tick(std::size_t item) { tests::clickCentre(*screen->checklist()->checkmarks()[item]); }

    // Moves the clock on and lets the screen's timer look at it.
    void wait(std::int64_t milliseconds)
    {
        clock.clock().advance(milliseconds);
        // This is real time, unlike the line above: the event loop must run for a while before the
        // screen's timer can notice that the clock has moved.
        tests::runFor(300ms);
        settle();
    }

    // Needs a reminder set by open(); after show(nullptr) alone there is none to look up.
    std::optional<QString> storedChecklist() { return stored(reminder->reminderID())->checklist(); }

    // Another device's change, stored without the screen's knowledge.
    void updateElsewhere(const QString& checklist)
    {
        // Starts from the store's record, so everything but the checklist stays as stored. The
        // update passes the fixture's observer too and raises updates by one.
        std::shared_ptr<KTReminderObject> other = stored(reminder->reminderID());
        other->setChecklist(checklist);
        manager->updateReminder(other, true, false);
        settle();
    }

    void saveScreenshot(const QString& name)
    {
        // Writes the picture beside the test executable for a person to look at. The result of the
        // save is ignored, so a failed write fails no test.
        screen->view()->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    }

    // Being declared first, it is set up before the window and the screen and outlives them both.
    tests::ApplicationBundleScope bundle;
    // This pointer and the next are borrowed: the animator and the alert presenter own the
    // objects, and the destructor ends their use.
    platform::ui::ManualAnimationDriver* animationDriver = nullptr;
    platform::ui::ScriptedAlertPresenter* alerts = nullptr;
    KTWindow window;
    RecordingOwner owner;
    // Null until open() has run, which the update observer has to allow for.
    std::shared_ptr<KTReminderObject> reminder;
    std::unique_ptr<KTChecklistViewController> screen;
    std::vector<platform::Registration> observers;
    int updates = 0;
    int checkUpdates = 0;
};

TEST_F(KTChecklistViewControllerTest, OneTickSavesOnceTenSecondsLater)
{
    open(QStringLiteral("[ ]Milk\n[ ]Eggs\n[ ]Tea"));
    tick(0);
    EXPECT_TRUE(screen->isSaveTimerValid());
    // 9900 ms falls just short of the ten seconds, and 9900 + 200 = 10100 ms lies just past them,
    // so the two checks pin the save between those points.
    wait(9900);
    EXPECT_EQ(updates, 0);
    wait(200);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(storedChecklist(), QStringLiteral("[x]Milk\n[ ]Eggs\n[ ]Tea"));
    EXPECT_EQ(screen->subtitleField()->text(), QStringLiteral("2 ITEMS LEFT"));

    // Its echo reloads nothing and so saves nothing back.
    EXPECT_EQ(checkUpdates, 1);
    EXPECT_FALSE(screen->isSaveTimerValid());
    wait(20000);
    EXPECT_EQ(updates, 1);
}

TEST_F(KTChecklistViewControllerTest, TicksWithinTenSecondsSaveOnceAfterTheLast)
{
    open(QStringLiteral("[ ]Milk\n[ ]Eggs\n[ ]Tea"));
    tick(0);
    wait(4000);
    tick(1);
    wait(4000);
    tick(2);
    // The ticks fall at 0, 4000 and 8000 ms. Counted from the first, the save would come at 10000;
    // at 17900 there is still none, so each tick restarts the delay, and the save arrives by
    // 18100.
    wait(9900);
    EXPECT_EQ(updates, 0);
    wait(200);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(storedChecklist(), QStringLiteral("[x]Milk\n[x]Eggs\n[x]Tea"));
}

TEST_F(KTChecklistViewControllerTest, DoneSavesAChangeAtOnceAndNothingWithout)
{
    open(QStringLiteral("[ ]Milk\n[ ]Eggs"));
    // Leaving an untouched list still closes the screen but must not produce an update.
    screen->rightButton()->click();
    settle();
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(owner.dismissals, 1);

    open(QStringLiteral("[ ]Milk\n[ ]Eggs"));
    // Ctrl+End puts the caret behind the last item, so the typed letter turns Eggs into Eggss and
    // leaves Milk alone.
    tests::pressKey(*screen->checklist()->textView(), Qt::Key_End, Qt::ControlModifier);
    tests::typeText(*screen->checklist()->textView(), QStringLiteral("s"));
    screen->rightButton()->click();
    settle();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(storedChecklist(), QStringLiteral("[ ]Milk\n[ ]Eggss"));
    // One dismissal from each of the two screens, as open() does not reset the owner.
    EXPECT_EQ(owner.dismissals, 2);

    // The timer stopped with the screen.
    EXPECT_FALSE(screen->isSaveTimerValid());
    wait(20000);
    EXPECT_EQ(updates, 1);
}

TEST_F(KTChecklistViewControllerTest, AnUpdateFromElsewhereReloadsAndWritesNothingBack)
{
    open(QStringLiteral("[ ]Milk\n[ ]Eggs"));
    updateElsewhere(QStringLiteral("[x]Milk\n[x]Eggs\n[ ]Tea"));
    EXPECT_EQ(screen->checklist()->formattedChecklist(), QStringLiteral("[x]Milk\n[x]Eggs\n[ ]Tea"));
    EXPECT_EQ(screen->subtitleField()->text(), QStringLiteral("1 ITEM LEFT"));
    EXPECT_FALSE(screen->isSaveTimerValid());
    // Filling the list from the store must not count as an edit; otherwise the timer or Done would
    // send the same list straight back.
    EXPECT_FALSE(screen->didModifyLocally());
    wait(20000);
    EXPECT_EQ(updates, 1) << "only the other device's";

    // Done with nothing changed since the reload writes nothing either.
    screen->rightButton()->click();
    settle();
    EXPECT_EQ(updates, 1);
}

TEST_F(KTChecklistViewControllerTest, AnUpdateFromElsewhereWhileATickWaitsIsNoEchoAndTheTickIsSaved)
{
    open(QStringLiteral("[ ]Milk\n[ ]Eggs"));
    // This tick leaves an unsaved local change, which decides how the screen treats the update
    // that follows.
    tick(1);
    updateElsewhere(QStringLiteral("[ ]Milk\n[ ]Eggs\n[ ]Tea"));
    EXPECT_TRUE(screen->isSaveTimerValid()) << "the waiting tick still waits";
    EXPECT_EQ(screen->checklist()->formattedChecklist(), QStringLiteral("[ ]Milk\n[x]Eggs"));
    wait(10100);
    // The screen writes its whole list, not just the tick, so the Tea added elsewhere is no longer
    // in the store.
    EXPECT_EQ(storedChecklist(), QStringLiteral("[ ]Milk\n[x]Eggs"));

    // Its echo is known as the screen's own; a later foreign change reloads.
    updateElsewhere(QStringLiteral("[x]Milk\n[x]Eggs"));
    EXPECT_EQ(screen->checklist()->formattedChecklist(), QStringLiteral("[x]Milk\n[x]Eggs"));
}

TEST_F(KTChecklistViewControllerTest, AnUpdateOfAnotherReminderChangesNothing)
{
    open(QStringLiteral("[ ]Milk"));
    std::shared_ptr<KTReminderObject> other = tests::ReminderBuilder().titled(QStringLiteral("Other")).build();
    other->setChecklist(QStringLiteral("[x]Bread"));
    manager->saveReminder(other, false);
    settle();
    // The first save creates the other reminder; this second change is an update of an existing
    // one, the case the screen has to tell apart by reminder.
    other->setChecklist(QStringLiteral("[x]Jam"));
    manager->updateReminder(other, true, false);
    settle();
    EXPECT_EQ(screen->checklist()->formattedChecklist(), QStringLiteral("[ ]Milk"));
    EXPECT_EQ(checkUpdates, 0);
}

TEST_F(KTChecklistViewControllerTest, CompleteShowsOnceNoItemIsOpen)
{
    open(QStringLiteral("[ ]Milk\n[x]Eggs"));
    KTLargeButton& complete = *screen->completeButton();
    platform::ui::ScrollView& scroll = *screen->scrollView();
    EXPECT_FALSE(complete.isEnabled());
    EXPECT_EQ(complete.alpha(), 0);
    // With the button hidden the scroll view ends 8 above the bottom. When the button shows, the
    // constant goes to -72, which gives up another 64 to make room for it.
    EXPECT_EQ(scroll.bottomConstraint()->constant(), -8);

    tick(0);
    EXPECT_TRUE(complete.isEnabled());
    EXPECT_EQ(scroll.bottomConstraint()->constant(), -72);
    // The clock has not moved since the click, so the displayed alpha lags behind, although the
    // button is enabled and the constraint changed already.
    EXPECT_LT(complete.presentationAlpha(), 1) << "it fades in";
    finishAnimations();
    EXPECT_EQ(complete.presentationAlpha(), 1);
    // Above the button, the scroll view ends; the button stands on the card.
    EXPECT_LE(scroll.frame().bottom(), complete.frame().top());
    EXPECT_TRUE(screen->cardView()->frame().contains(complete.frame()));
    saveScreenshot(QStringLiteral("checklist_screen_complete.png"));

    tick(0);
    EXPECT_FALSE(complete.isEnabled());
    EXPECT_EQ(scroll.bottomConstraint()->constant(), -8);
    finishAnimations();
    EXPECT_EQ(complete.presentationAlpha(), 0);

    // A trailing empty line is no open item.
    open(QStringLiteral("[x]Milk"));
    EXPECT_EQ(screen->completeButton()->alpha(), 1) << "shown at once when nothing is open";
    platform::ui::TextView& text = *screen->checklist()->textView();
    // Position 4 with length 0 is the caret right after the four letters of Milk, so Return adds
    // an empty last line.
    text.setSelectedRange({4, 0});
    tests::pressKey(text, Qt::Key_Return);
    EXPECT_TRUE(screen->completeButton()->isEnabled());
}

TEST_F(KTChecklistViewControllerTest, CompleteWritesTheWaitingTickAndCloses)
{
    open(QStringLiteral("[ ]Milk\n[x]Eggs"));
    tick(0);
    // Clicked without wait(), so the tick is still unsaved. Completing must store it together with
    // the completion date, and leave no timer behind.
    screen->completeButton()->click();
    settle();
    EXPECT_EQ(owner.dismissals, 1);
    const std::shared_ptr<KTReminderObject> completed = stored(reminder->reminderID());
    EXPECT_TRUE(completed->completed_date().has_value());
    EXPECT_EQ(completed->checklist(), QStringLiteral("[x]Milk\n[x]Eggs"));
    EXPECT_FALSE(screen->isSaveTimerValid());
}

TEST_F(KTChecklistViewControllerTest, CardsFromTheOpenItemsThenComplete)
{
    open(QStringLiteral("[ ]Bread\n[x]Milk\n[ ]Jam"));
    // Only the number of titles is used below, to show that cancelling creates and removes
    // nothing.
    const QStringList before = [&] {
        QStringList titles;
        for (const auto& active : manager->fetchAllActiveRemindersWithDefaultSort(true)) {
            titles << active->title().value_or(QString());
        }
        return titles;
    }();

    // The answer is queued before the call because the scripted presenter needs it once the alert
    // comes up. The number is the button's position: 0 Complete, 1 Delete, 2 Cancel.
    alerts->enqueueAnswer(2); // Cancel
    screen->_createCardsForChecklist();
    settle();
    EXPECT_EQ(manager->fetchAllActiveRemindersWithDefaultSort(true).size(), std::size_t(before.size()));
    EXPECT_EQ(owner.dismissals, 0);

    alerts->enqueueAnswer(0); // Complete
    screen->_createCardsForChecklist();
    settle();
    // One alert for each of the two calls. This is an ASSERT because back() on an empty list would
    // be undefined.
    ASSERT_EQ(alerts->presentations().size(), 2u);
    EXPECT_EQ(alerts->presentations().back().alert.buttonTitles(),
              (QStringList{QStringLiteral("Complete"), QStringLiteral("Delete"), QStringLiteral("Cancel")}));
    QStringList created;
    for (const auto& active : manager->fetchAllActiveRemindersWithDefaultSort(true)) {
        // The source reminder is left out in case it is still listed, so what remains are the new
        // cards: Bread and Jam, but not the ticked Milk.
        if (active->reminderID() != reminder->reminderID()) {
            created << active->title().value_or(QString());
            EXPECT_FALSE(active->fire_date().has_value());
        }
    }
    // Sorted so that the comparison does not depend on the order of the fetch.
    created.sort();
    EXPECT_EQ(created, (QStringList{QStringLiteral("Bread"), QStringLiteral("Jam")}));
    EXPECT_TRUE(stored(reminder->reminderID())->completed_date().has_value());
    EXPECT_EQ(owner.dismissals, 1);
}

TEST_F(KTChecklistViewControllerTest, TheOptionsMenuOffersWhatApplies)
{
    // A list with all items open or all ticked gets one entry; a mixture of both gets three.
    const struct {
        QString checklist;
        int items;
    } cases[] = {
        {QStringLiteral("[ ]a\n[ ]b"), 1},
        {QStringLiteral("[x]a\n[x]b"), 1},
        {QStringLiteral("[x]a\n[ ]b"), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checklist.toStdString());
        open(c.checklist);
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // The handler is called directly with a made-up press, so the position (2, 2) does not
        // have to hit anything in the window.
        screen->didMouseClick(*screen->leftButton(), click);
        ASSERT_NE(screen->optionsMenu(), nullptr);
        EXPECT_EQ(screen->optionsMenu()->actions().size(), c.items);
        // Closed before the next round replaces the screen it was opened from.
        screen->optionsMenu()->close();
    }

    // Removing the ticked items saves at once.
    open(QStringLiteral("[x]a\n[ ]b\n[x]c"));
    // Called with no wait() afterwards: the stored list must be right without the ten seconds
    // passing.
    screen->_removeCompletedFromChecklist();
    settle();
    EXPECT_EQ(storedChecklist(), QStringLiteral("[ ]b"));
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(screen->isSaveTimerValid());
}

TEST_F(KTChecklistViewControllerTest, AScreenWithoutAReminderIsEmptyAndSavesNothing)
{
    show(nullptr);
    EXPECT_EQ(screen->reminderTitle()->string(), QString());
    EXPECT_EQ(screen->checklist()->formattedChecklist(), std::nullopt);
    screen->rightButton()->click();
    settle();
    EXPECT_EQ(owner.dismissals, 1);
    // Closing must not create a record for the missing reminder.
    EXPECT_TRUE(manager->fetchAllReminders().empty());
}

TEST_F(KTChecklistViewControllerTest, TheCardHoldsItsContentAtEveryWindowSize)
{
    const QString checklist = QStringLiteral("[x]Milk\n[ ]Eggs\n[ ]A long item about the bread from the bakery "
                                             "on the corner that wraps onto a second row");
    for (const QSizeF size : {QSizeF(400, 500), QSizeF(1000, 900)}) {
        SCOPED_TRACE(size.width());
        // Set before open() so that the screen is built under the matching mode: 400 wide gives
        // Small, 1000 gives ExtraLarge.
        KTSettingsObject::sharedSettings().setWindowLayoutMode(size.width() > 900 ? KTWindowLayoutModeExtraLarge
                                                                                  : KTWindowLayoutModeSmall);
        open(checklist, size);
        const QRectF card = screen->cardView()->frame();
        const QRect title = screen->reminderTitle()->geometry();
        EXPECT_GT(title.height(), 0);
        // The title's geometry is relative to the card, so it is compared with a rectangle of the
        // card's size at the origin and not with the card's own frame.
        EXPECT_TRUE(QRectF(QPointF(), card.size()).contains(QRectF(title)));
        QWidget& text = *screen->checklist()->textView();
        EXPECT_GT(text.width(), 150);
        // Every button lies within the scrolling card, beside its text.
        for (QWidget* button : screen->checklist()->checkmarks()) {
            EXPECT_LT(button->geometry().right(), text.geometry().left());
        }
        EXPECT_TRUE(QRectF(screen->scrollView()->geometry()).intersects(card));
        saveScreenshot(QStringLiteral("checklist_screen_%1.png").arg(int(size.width())));
    }
    // The settings object is shared and outlives this test, so the mode is put back to Small after
    // the large round.
    KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeSmall);
}

TEST_F(KTChecklistViewControllerTest, ALongChecklistScrollsToTheLineBeingTyped)
{
    QStringList items;
    for (int item = 1; item <= 40; ++item) {
        items << QStringLiteral("[ ]Item %1").arg(item);
    }
    open(items.join(u'\n'));
    platform::ui::ScrollView& scroll = *screen->scrollView();
    KTChecklistTextView& checklist = *screen->checklist();
    // Without this overflow the last line would be in sight anyway and the final check would prove
    // nothing.
    ASSERT_GT(checklist.height(), scroll.height()) << "more than fits";
    EXPECT_EQ(scroll.documentVisibleRect().top(), -10) << "at its top, below the inset";

    platform::ui::TextView& text = *checklist.textView();
    // Moves the caret to the very end while the view is still at the top, so the typing itself has
    // to bring the last item into sight.
    text.setSelectedRange({text.string().size(), 0});
    tests::typeText(text, QStringLiteral("!"));
    screen->view()->layoutSubtreeIfNeeded();
    const QRectF lastButton = checklist.checkmarks().back()->geometry();
    EXPECT_TRUE(scroll.documentVisibleRect().contains(lastButton.center())) << "the typed line is in sight";
}

} // namespace
