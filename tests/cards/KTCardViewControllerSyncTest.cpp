/*
 * Checks the status line under the logo while a sync pass starts, reports problems and ends. The
 * recording sync manager changes its flag and posts problems on its own queue, and the screen
 * reacts once the main queue is drained, so the tests decide when it gets to look. A pass that
 * ends well hides the line at once, and one that ends with a problem leaves its text up for a
 * delay. Problem flags outlive the pass and go only when the screen itself starts a sync with
 * fetchData().
 */
#include "cards/KTCardViewController.h"

#include "toolkit/KTImageView.h"
#include "toolkit/KTTextField.h"
#include "tests/cards/support/CardScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using tests::RecordingCloudKitManager;

// The constructor also opens the screen, so the tests can use the logo and the line from their
// first statement.
class KTCardViewControllerSyncTest : public tests::CardScreenFixture {
protected:
    KTCardViewControllerSyncTest()
    {
        store(QStringLiteral("Check mail"));
        open();
    }

    double logoOffset() { return screen->logoView()->centerYConstraint()->constant(); }
    KTTextField& line() { return *screen->syncingLabel(); }
    // Offset and alpha are the values an animation is heading for, so they change at once;
    // presentationAlpha() tells what is on screen. lineShown() and lineHidden() are not opposites:
    // with only one of the two values changed, both are false.
    bool lineShown() { return logoOffset() == -10.5 && line().alpha() == 1; }
    bool lineHidden() { return logoOffset() == 0 && line().alpha() == 0; }

    // A pass the sync manager runs on its own queue, from start to end.
    void runPass(const std::vector<QString>& problems)
    {
        // The drain after the start lets the screen see the flag while it is set. Without it, the
        // flag would already be down when the main thread looked, and the line would never show.
        sync->setSyncingOnSyncQueue(true);
        tests::drainMainQueue();
        for (const QString& problem : problems) {
            RecordingCloudKitManager::postOnSyncQueue(problem);
        }
        sync->setSyncingOnSyncQueue(false);
        tests::drainMainQueue();
    }
};

TEST_F(KTCardViewControllerSyncTest, TheStatusLineShowsWhileASyncRunsAndHidesAtOnceWhenItEndsWell)
{
    sync->setSyncingOnSyncQueue(true);
    EXPECT_TRUE(lineHidden()) << "nothing is touched off the main thread";
    tests::drainMainQueue();
    EXPECT_EQ(line().text(), "Syncing…");
    EXPECT_TRUE(lineShown());
    EXPECT_EQ(line().presentationAlpha(), 0) << "the line fades in";
    finishAnimations();
    EXPECT_EQ(line().presentationAlpha(), 1);
    EXPECT_EQ(screen->logoView()->frame().center().y(), 45 - 10.5) << "the logo moved up to make room";
    // The logo is 13 points high, so with its centre at 34.5 it ends at 41 and the line starts at
    // 45.
    EXPECT_DOUBLE_EQ(line().frame().top(), screen->logoView()->frame().bottom() + 4);
    saveScreenshot(QStringLiteral("syncing.png"));

    sync->setSyncingOnSyncQueue(false);
    tests::drainMainQueue();
    EXPECT_TRUE(lineHidden());
    EXPECT_EQ(line().text(), "Syncing…");
}

TEST_F(KTCardViewControllerSyncTest, AChangeReadsTheFlagAsItIsWhenTheMainThreadGetsToIt)
{
    sync->setSyncingOnSyncQueue(true);
    // Both changes are still queued when the flag goes down, so each of them finds it false.
    sync->setSyncingOnSyncQueue(false);
    tests::drainMainQueue();
    finishAnimations();
    EXPECT_TRUE(lineHidden()) << "a pass over before the main thread looked never shows";
    EXPECT_EQ(line().presentationAlpha(), 0);
}

TEST_F(KTCardViewControllerSyncTest, AReportedProblemNamesItselfAndStaysReadableForTwoPointEightSeconds)
{
    struct Case {
        const char* name;
        std::vector<QString> problems;
        const char* text;
    };
    // Flags add up within a pass and one text is chosen for them: a fatal error comes before a
    // time-out, and a time-out before a missing network.
    const std::vector<Case> cases = {
        {"time-out", {KTiCloudSyncTimeoutErrorNotification}, "Sync timed out"},
        {"fatal wins over time-out",
         {KTiCloudSyncTimeoutErrorNotification, KTiCloudSyncFatalErrorNotification},
         "Sync failed"},
        {"time-out wins over no network",
         {KTiCloudSyncUnreachableErrorNotification, KTiCloudSyncTimeoutErrorNotification},
         "Sync timed out"},
        {"no network", {KTiCloudSyncUnreachableErrorNotification}, "No connection to iCloud"},
    };
    bool timed = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are cleared only when this screen starts a sync.
        screen->fetchData();
        // A pass without problems brings the line back to hidden before each case. Together with
        // the cleared flags, it keeps the previous case's problem from deciding this case's text.
        runPass({});
        finishAnimations();
        ASSERT_TRUE(lineHidden());

        runPass(c.problems);
        EXPECT_EQ(line().text(), c.text);
        if (!timed) {
            // Only once: the delay is real time.
            timed = true;
            // Waiting 2.5 seconds stays just short of the 2.8 second delay; the further two
            // seconds leave a slow machine room to finish. The other cases only wait, up to 4
            // seconds, for the line to go.
            tests::runFor(std::chrono::milliseconds(2500));
            EXPECT_TRUE(lineShown()) << "still readable after 2.5 seconds";
            EXPECT_TRUE(tests::runUntil([this] { return lineHidden(); }, std::chrono::seconds(2)));
            finishAnimations();
            EXPECT_EQ(line().presentationAlpha(), 0);
            EXPECT_EQ(line().text(), c.text) << "the text stays while it fades";
        } else {
            EXPECT_TRUE(tests::runUntil([this] { return lineHidden(); }, std::chrono::seconds(4)));
        }
    }
}

TEST_F(KTCardViewControllerSyncTest, WhileAFlagStaysSetAPassStartedElsewhereAlsoShowsLate)
{
    // No fetchData() comes before the next pass, so the flag from this one is still set when that
    // pass begins.
    runPass({KTiCloudSyncUnreachableErrorNotification});
    ASSERT_TRUE(tests::runUntil([this] { return lineHidden(); }, std::chrono::seconds(4)));

    // The sync manager's own reconnection pass: this screen cleared nothing.
    sync->setSyncingOnSyncQueue(true);
    tests::drainMainQueue();
    // The text changes as soon as the pass is noticed, while the line itself stays hidden until
    // the delay is over.
    EXPECT_EQ(line().text(), "Syncing…");
    tests::runFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(lineHidden()) << "the line waits out the delay";
    EXPECT_TRUE(tests::runUntil([this] { return lineShown(); }, std::chrono::seconds(4)));

    // A pass this screen starts clears the flags: the line then hides at once.
    const int requests = sync->syncRequests();
    // The pass is still running here. Clearing the flags in the middle of it is enough to make its
    // end hide the line without a delay.
    screen->fetchData();
    EXPECT_EQ(sync->syncRequests(), requests + 1);
    sync->setSyncingOnSyncQueue(false);
    tests::drainMainQueue();
    EXPECT_TRUE(lineHidden());
    EXPECT_EQ(line().text(), "Syncing…");
}

TEST_F(KTCardViewControllerSyncTest, TheSharedSyncManagerHasNoAccountAndStartsNothing)
{
    const std::shared_ptr<KTCloudKitManaging> shared = KTCloudKitManaging::sharedInstance();
    EXPECT_EQ(KTCloudKitManaging::sharedInstance(), shared) << "one per process";
    int changes = 0;
    // The observer writes to a local counter, so the registration is declared after it and is
    // destroyed first. Counting changes also catches a flag that goes up and comes down again
    // before isSyncing() is read.
    platform::Registration observation = shared->addObserverForKey(
        KTCloudKitIsSyncingKey, [&changes](const QString&, platform::Observable::Change) { ++changes; });
    shared->syncChangesFromCloudKit();
    EXPECT_FALSE(shared->isSyncing());
    EXPECT_FALSE(shared->hasiCloudAccess());
    EXPECT_EQ(changes, 0);
}

} // namespace
