/*
 * Drives the whole tour in a host widget: presses the cards' buttons, moves a manual animation
 * clock and checks which card shows, what the settings and defaults hold, and when the end is
 * announced. The show step builds the controller around a given cloud manager and brings the first
 * card in; settle and pass then move time on in two ways. Settings and defaults are shared objects
 * that outlive a test, so they are set to a known state before each one. A tour has to be dropped
 * before the next is shown in the same host.
 */
#include "preferences/KTTourViewController.h"

#include "platform/core/NotificationCenter.h"
#include "platform/strings/Localized.h"
#include "service/KTNoAccountCloudKitManager.h"
#include "service/KTSettingsObject.h"
#include "service/KTUserDefaults.h"
#include "toolkit/KTLargeButton.h"
#include "toolkit/KTTextView.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/service/support/RecordingCloudKitManager.h"
#include "tests/support/EventLoop.h"
#include "tests/support/UserInput.h"
#include "tests/support/ManualAnimationScope.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using platform::Localized;
using platform::ui::View;

QString text(const char* key)
{
    return Localized(QString::fromLatin1(key));
}

class KTTourViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared settings carry over from earlier tests. Sync starts off and the tour
        // unfinished, so that a later true can only come from the tour under test.
        settings.setShouldUseCloudKit(false);
        settings.save();
        defaults.onSetDidFinishTour(false);
    }

    void TearDown() override
    {
        // The tour goes first, while the host that shows its view still exists; what its end
        // leaves in the queue then runs before the members are destroyed.
        tour.reset();
        tests::drainMainQueue();
    }

    // The tour filling a window of the size, shown as the tab container shows it.
    KTTourViewController& show(std::shared_ptr<KTCloudKitManaging> cloud, QSize size = QSize(440, 600))
    {
        // The assignment builds the new tour before it destroys the old one. Tests that show
        // several tours reset the pointer first, so two never share the host.
        tour = std::make_unique<KTTourViewController>(std::move(cloud), settings, defaults);
        host.resize(size);
        View::of(host).addSubview(*tour->view());
        // Pinned to the host's edges, the tour takes its size from the window size the test chose.
        tour->view()->pinEdges(View::of(host));
        host.show();
        tests::drainMainQueue();
        tour->animateContentInWithAnimation(true);
        settle();
        return *tour;
    }

    // Every animation under way runs to its end, and what it queued runs.
    void settle(std::int64_t milliseconds = 400)
    {
        animations.advance(milliseconds);
        tests::drainMainQueue();
        // Finished animations and queued work may have changed constraints, so the layout is
        // brought up to date before a test reads frames.
        View::of(host).layoutSubtreeIfNeeded();
    }

    // The clock moves on; the event loop runs long enough for timed steps to look at it.
    void pass(std::int64_t milliseconds)
    {
        animations.advance(milliseconds);
        // Advancing the clock alone runs no timed step. The 60 ms are real time for the event loop
        // and do not add to the manual clock, which keeps the sums of milliseconds in a test
        // exact.
        tests::runFor(std::chrono::milliseconds(60));
    }

    void shoot(const QString& name)
    {
        const QDir folder(QCoreApplication::applicationDirPath());
        // Pictures land beside the test program and replace those of an earlier run; one that
        // can't be written counts as a failure.
        EXPECT_TRUE(host.grab().save(folder.filePath(name))) << name.toStdString();
    }

    tests::ApplicationBundleScope bundle;
    tests::ManualAnimationScope animations;
    KTSettingsObject& settings = KTSettingsObject::sharedSettings();
    KTUserDefaults& defaults = KTUserDefaults::sharedInstance();
    QWidget host;
    std::unique_ptr<KTTourViewController> tour;
};

TEST_F(KTTourViewControllerTest, WithAnAccountFourPressesThenTheEndAfterItsDelayAnnouncedOnce)
{
    auto cloud = std::make_shared<tests::RecordingCloudKitManager>();
    cloud->setAccountStatus(KTCloudKitAccountStatus::Available);
    KTTourViewController& t = show(cloud);
    // The account's status may arrive through the event loop, so the test waits for it. Going on
    // without it would test the wrong form of the iCloud card.
    ASSERT_TRUE(tests::runUntil([&] { return t.hasiCloudAccess(); }));
    EXPECT_FALSE(t.welcomeView()->isHidden());
    EXPECT_TRUE(t.gtdView()->isHidden());
    EXPECT_TRUE(t.leftButton()->isHidden());
    EXPECT_TRUE(t.controllerTitle()->isHidden());
    shoot(QStringLiteral("tour-1-welcome.png"));

    // Each card's action brings the next one in; the one that leaves sinks and goes.
    const std::pair<KTBasePermissionsView*, KTBasePermissionsView*> steps[] = {
        {t.welcomeView(), t.gtdView()}, {t.gtdView(), t.tackleStressView()}, {t.tackleStressView(), t.icloudView()}};
    // The welcome picture has number 1, so the three steps write tour-2 to tour-4.
    int shot = 2;
    for (const auto& [leaving, coming] : steps) {
        tests::click(*leaving->enableButton());
        // Pressed again during its transition: the same transition, not a second stage.
        animations.advance(100);
        tests::click(*leaving->enableButton());
        settle();
        EXPECT_TRUE(leaving->isHidden());
        EXPECT_EQ(leaving->alpha(), 0);
        EXPECT_EQ(leaving->centerYConstraint()->constant(), 300);
        EXPECT_FALSE(coming->isHidden());
        EXPECT_EQ(coming->alpha(), 1);
        // The iCloud card must stay hidden until its own turn; had the second press counted, the
        // tour would have run ahead to it. The last step brings this card in, so the check is left
        // out there.
        if (coming != t.icloudView()) {
            EXPECT_TRUE(t.icloudView()->isHidden());
        }
        shoot(QStringLiteral("tour-%1.png").arg(shot++));
    }
    KTiCloudTourView& icloud = *t.icloudView();
    EXPECT_EQ(icloud.subtitleLabel()->string(), text("Tour_Card_3_Subtitle"));
    EXPECT_EQ(icloud.enableButton()->buttonLabel(), text("Tour_Card_3_Action"));
    EXPECT_FALSE(icloud.dismissButton()->isHidden());
    EXPECT_EQ(icloud.dismissButton()->buttonLabel(), text("No_Thanks_Action"));

    // Declared before the registration, so the counter outlives the observer that refers to it.
    int ends = 0;
    const platform::Registration counting = platform::NotificationCenter::defaultCenter().addObserver(
        KTTourCompleteNotification, [&](const platform::Notification&) { ++ends; });
    tests::click(*icloud.enableButton());
    EXPECT_TRUE(settings.onGetCloudKitStatus());
    EXPECT_EQ(defaults.onGetiCloudSetting(), 1u);
    // A second press, and the other button, during the last transition.
    pass(100);
    tests::click(*icloud.enableButton());
    // The dismiss button would mean no sync. Pressed after the choice is made, it must not undo
    // it, which the next check confirms.
    tests::click(*icloud.dismissButton());
    EXPECT_TRUE(settings.onGetCloudKitStatus());

    // The closing title fades in from 0.6 s for 1.4 s.
    pass(499);
    EXPECT_EQ(t.welcomeField()->alpha(), 0);
    pass(1);
    // At 600 ms alpha already holds the target value, though the fade has just begun. The value on
    // screen is presentationAlpha, read at 600 + 1400 = 2000 ms.
    EXPECT_EQ(t.welcomeField()->alpha(), 1);
    pass(1400);
    EXPECT_EQ(t.welcomeField()->presentationAlpha(), 1);
    EXPECT_FALSE(t.welcomeField()->isHidden());
    shoot(QStringLiteral("tour-5-closing.png"));
    // 2000 + 1199 = 3199 ms, so the single millisecond that follows reaches 3.2 s.
    pass(1199);
    EXPECT_EQ(ends, 0) << "not before 3.2 s";
    EXPECT_FALSE(defaults.onGetDidFinishTour());
    pass(1);
    ASSERT_TRUE(tests::runUntil([&] { return ends > 0; }));
    EXPECT_TRUE(defaults.onGetDidFinishTour());
    EXPECT_EQ(t.welcomeField()->alpha(), 0);
    // Long enough for a second run of the closing steps, had one of the extra presses started it.
    pass(4000);
    EXPECT_EQ(ends, 1);
}

TEST_F(KTTourViewControllerTest, TheiCloudCardSetsSyncAsItsButtonsSay)
{
    struct Case {
        const char* name;
        bool account;
        bool dismiss;
        bool syncAfter;
    };
    for (const Case& c : {Case{"account, use iCloud", true, false, true}, Case{"account, no thanks", true, true, false},
                          Case{"no account, continue", false, false, false}}) {
        SCOPED_TRACE(c.name);
        // Sync starts as the opposite of the expected result, so a button that did nothing would
        // fail. For "account, no thanks" it starts on and has to end off.
        settings.setShouldUseCloudKit(!c.syncAfter);
        settings.save();
        std::shared_ptr<KTCloudKitManaging> cloud;
        if (c.account) {
            auto recording = std::make_shared<tests::RecordingCloudKitManager>();
            recording->setAccountStatus(KTCloudKitAccountStatus::Available);
            cloud = recording;
        } else {
            cloud = std::make_shared<KTNoAccountCloudKitManager>();
        }
        KTTourViewController& t = show(cloud);
        // A fixed wait, as the case without an account expects access to stay false and so has no
        // change to wait for.
        tests::runFor(std::chrono::milliseconds(50));
        ASSERT_EQ(t.hasiCloudAccess(), c.account);
        // The casts give the list a single element type; pointers to different card classes would
        // not deduce one.
        for (KTBasePermissionsView* card :
             {static_cast<KTBasePermissionsView*>(t.welcomeView()), static_cast<KTBasePermissionsView*>(t.gtdView()),
              static_cast<KTBasePermissionsView*>(t.tackleStressView())}) {
            tests::click(*card->enableButton());
            settle();
        }
        KTiCloudTourView& icloud = *t.icloudView();
        // Without an account there is nothing to decline: the card has other texts and one button,
        // and pressing that leaves sync off.
        if (!c.account) {
            EXPECT_EQ(icloud.subtitleLabel()->string(), text("Tour_Card_3_Subtitle_Alt"));
            EXPECT_EQ(icloud.enableButton()->buttonLabel(), text("Tour_Card_4_Action_alt"));
            EXPECT_TRUE(icloud.dismissButton()->isHidden());
            shoot(QStringLiteral("tour-4-no-account.png"));
        }
        tests::click(c.dismiss ? *icloud.dismissButton() : *icloud.enableButton());
        EXPECT_EQ(settings.onGetCloudKitStatus(), c.syncAfter);
        EXPECT_EQ(defaults.onGetiCloudSetting(), c.syncAfter ? 1u : 0u);
        settle();
        EXPECT_TRUE(icloud.isHidden());
        tour.reset();
        tests::drainMainQueue();
    }
}

TEST_F(KTTourViewControllerTest, CardsAreFourFifthsOfTheWindowHighAndNeverBelow380)
{
    // Four fifths of 600 is 480. Of 400 it would be 320, so the lower limit of 380 applies.
    for (const auto& [windowHeight, cardHeight] : {std::pair{600, 480}, std::pair{400, 380}}) {
        SCOPED_TRACE(windowHeight);
        KTTourViewController& t = show(std::make_shared<KTNoAccountCloudKitManager>(), QSize(440, windowHeight));
        for (KTBasePermissionsView* card :
             {static_cast<KTBasePermissionsView*>(t.welcomeView()), static_cast<KTBasePermissionsView*>(t.gtdView()),
              static_cast<KTBasePermissionsView*>(t.tackleStressView()),
              static_cast<KTBasePermissionsView*>(t.icloudView())}) {
            EXPECT_EQ(card->heightConstraint()->constant(), cardHeight);
            EXPECT_EQ(card->width(), 350);
        }
        EXPECT_EQ(t.welcomeView()->height(), cardHeight);
        // Both centres come from QRect, which rounds alike: a card of 480 in 600 covers rows 60 to
        // 539, and its centre is 299, as is the window's.
        EXPECT_EQ(t.welcomeView()->geometry().center().y(), QRect(QPoint(), host.size()).center().y());
        tour.reset();
        tests::drainMainQueue();
    }
}

} // namespace
