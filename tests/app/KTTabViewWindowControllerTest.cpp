/*
 * Checks how the main window's width chooses a layout mode in the shared settings, and how its
 * frame, full screen state and card stack behave around that. Each test builds a real controller,
 * drives its window by resizing, closing or key presses, and reads the result back from the
 * settings, the user defaults or a recorder of posted notifications. The settings and the defaults
 * outlive a controller, so the fixture resets them around each test. After changing a window,
 * tests drain the main queue where the effect may arrive through it.
 */
#include "cards/KTSnoozeMenu.h"
#include "cards/KTStackView.h"
#include "cards/KTZeroStateView.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTItemCountTextField.h"
#include "toolkit/KTTextField.h"

#include "cards/KTCardViewController.h"
#include "platform/defaults/UserDefaults.h"
#include "toolkit/KTWindow.h"
#include "app/KTMenuViewController.h"
#include "app/KTTabViewController.h"
#include "app/KTTabViewWindowController.h"
#include "tests/app/KTTabTestSupport.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QScreen>

#include <cmath>

namespace {

unsigned currentMode()
{
    return KTSettingsObject::sharedSettings().windowLayoutMode();
}

class KTTabViewWindowControllerTest : public tests::SharedStoreTest {
protected:
    void SetUp() override
    {
        SharedStoreTest::SetUp();
        // A frame left under this key would replace the first frame of 400 by 450 that several
        // tests start from.
        platform::UserDefaults::standard().remove(KTWindowAutoSaveName);
    }

    void TearDown() override
    {
        platform::UserDefaults::standard().remove(KTWindowAutoSaveName);
        // The mode lives in a shared object and would otherwise carry over into the next test.
        KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeSmall);
        SharedStoreTest::TearDown();
    }

    static QSize screen() { return QGuiApplication::primaryScreen()->geometry().size(); }

    static void resize(KTWindow& window, QSize size)
    {
        window.resize(size);
        tests::drainMainQueue();
    }

    // The null checks come first because the card controller or its stack may not exist yet while
    // a test polls this. A stack that is still animating counts as not loaded, so callers go on
    // only with settled cards.
    static bool cardsLoaded(KTTabViewWindowController& controller, std::size_t count)
    {
        KTCardViewController* cards = controller.tabViewController()->cardController();
        return cards && cards->reminders().size() == count && cards->stackView() && !cards->stackView()->isAnimating();
    }
};

TEST_F(KTTabViewWindowControllerTest, layoutModeOfTheWidthAlone)
{
    KTTabViewWindowController controller;
    struct Case {
        double width;
        unsigned mode;
    };
    // The pairs sit on both sides of each bound: below 390 is mode 0, from 390 to under 480 is 1,
    // from 480 up to and including 980 is 2, and anything wider is 3. Fractions count, so 479.5
    // stays in 1 and 980.5 is already 3. NaN compares false with every bound and is expected to
    // end in mode 3.
    for (const Case& c : {Case{389, 0}, Case{390, 1}, Case{479.5, 1}, Case{480, 2}, Case{980, 2}, Case{980.5, 3},
                          Case{std::nan(""), 3}, Case{0, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.width);
        controller._updateSettingsForWindowSize(QSizeF(c.width, 10));
        EXPECT_EQ(currentMode(), c.mode);
    }

    // Written on every call, also when the mode stays, so observers re-lay out.
    int announcements = 0;
    // The lambda holds the counter by reference, so the counter is declared first and outlives the
    // registration.
    const platform::Registration observation = KTSettingsObject::sharedSettings().addObserverForKey(
        KTSettingsKey::windowLayoutMode, [&](auto&&...) { ++announcements; });
    controller._updateSettingsForWindowSize(QSizeF(500, 500));
    // One call may announce more than once, so the first call sets the measure. If it gives 2, the
    // total after the second call must be 4.
    const int perCall = announcements;
    EXPECT_GT(perCall, 0);
    controller._updateSettingsForWindowSize(QSizeF(500, 500));
    EXPECT_EQ(announcements, 2 * perCall);
}

TEST_F(KTTabViewWindowControllerTest, theRealWindowSetsTheModeAsItIsResized)
{
    KTTabViewWindowController controller;
    KTWindow& window = *controller.window();
    window.show();
    EXPECT_EQ(currentMode(), 1u) << "the first frame is 400 wide";
    EXPECT_EQ(window.minimumSize(), QSize(400, 450));
    EXPECT_EQ(window.maximumSize(), QSize(980, 720));

    struct Case {
        int width;
        int shownWidth;
        unsigned mode;
    };
    // Below 390 is out of the window's reach; mode 0 is the panel's.
    for (const Case& c : {Case{389, 400, 1}, Case{479, 479, 1}, Case{480, 480, 2}, Case{980, 980, 2}, Case{981, 980, 2},
                          Case{479, 479, 1}}) {
        SCOPED_TRACE(c.width);
        // The window's limits clamp the request before the mode is measured: 389 becomes 400 and
        // gives mode 1, and 981 becomes 980 and stays in mode 2. The closing 479 shows that the
        // mode also goes back down from 2 to 1.
        resize(window, QSize(c.width, 500));
        EXPECT_EQ(window.width(), c.shownWidth);
        EXPECT_EQ(currentMode(), c.mode);
    }

    // Another window's resize measures the main window again.
    KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeExtraLarge);
    QWidget other;
    other.show();
    other.resize(300, 300);
    tests::drainMainQueue();
    EXPECT_EQ(currentMode(), 1u);

    // The tab container fills the content view.
    EXPECT_EQ(controller.tabViewController()->view()->geometry(), window.contentView()->rect());
    EXPECT_EQ(window.windowEffectsView()->geometry(), QRect(0, 0, 80, window.contentView()->height()));
}

TEST_F(KTTabViewWindowControllerTest, fullScreenLiftsTheMaximumAndLeavingRestoresIt)
{
    KTTabViewWindowController controller;
    KTWindow& window = *controller.window();
    window.show();
    tests::PostRecorder recorder({KTWindowWillEnterFullScreenNotification, KTWindowDidExitFullScreenNotification});

    window.toggleFullScreen();
    tests::drainMainQueue();
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(window.maximumSize(), screen());
    // The offscreen screen is 800 points wide (mode 2); a desktop's wider one is mode 3.
    EXPECT_EQ(currentMode(), screen().width() <= 800 ? 2u : 3u);
    EXPECT_EQ(recorder.posts, QStringList{KTWindowWillEnterFullScreenNotification});

    // The resize to the screen that follows measures the window again.
    resize(window, screen());
    EXPECT_EQ(currentMode(), 2u);

    recorder.clear();
    window.toggleFullScreen();
    resize(window, QSize(500, 500));
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(recorder.posts, QStringList{KTWindowDidExitFullScreenNotification});
    EXPECT_EQ(window.maximumSize(), QSize(980, 720));
    EXPECT_EQ(currentMode(), 2u);

    // Entered by the window system: still announced, once.
    recorder.clear();
    // These calls go round toggleFullScreen(), and the queue is not drained before the check, so
    // both posts must happen during the calls themselves.
    window.showFullScreen();
    window.showNormal();
    EXPECT_EQ(recorder.posts,
              (QStringList{KTWindowWillEnterFullScreenNotification, KTWindowDidExitFullScreenNotification}));

    // F11 from inside the window enters and leaves, the cap lifted first; a held key does nothing more.
    const auto pressF11 = [&](bool repeat) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier, QString(), repeat);
        // Sent to the content view and not to the window, so the key has to take effect from a
        // child widget.
        QCoreApplication::sendEvent(window.contentView(), &press);
        tests::drainMainQueue();
    };
    // Lets anything left from the step before run first, so that it cannot end up in the cleared
    // recorder.
    tests::drainMainQueue();
    recorder.clear();
    pressF11(false);
    EXPECT_EQ(recorder.posts, QStringList{KTWindowWillEnterFullScreenNotification});
    pressF11(true);
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(window.maximumSize(), screen());
    pressF11(false);
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(window.maximumSize(), QSize(980, 720));
    EXPECT_EQ(recorder.posts,
              (QStringList{KTWindowWillEnterFullScreenNotification, KTWindowDidExitFullScreenNotification}));
}

TEST_F(KTTabViewWindowControllerTest, theFrameTheUserLeftIsRestoredOnTheNextStart)
{
    // The horizontal centre rounds a half up and the vertical one rounds it down. A screen 1367
    // wide gives x = 968 / 2 = 484, where the exact value is 483.5.
    const QRect first((screen().width() - 400 + 1) / 2, (screen().height() - 450) / 2, 400, 450);
    {
        // The scope destroys this controller before the next one is built, so the frame can only
        // pass between them through what was stored.
        KTTabViewWindowController controller;
        EXPECT_EQ(controller.window()->geometry(), first) << "no saved frame: the first frame stays";
        controller.window()->show();
        controller.window()->setGeometry(QRect(60, 40, 520, 470));
        tests::drainMainQueue();
    }
    {
        KTTabViewWindowController controller;
        EXPECT_EQ(controller.window()->geometry(), QRect(60, 40, 520, 470));
        EXPECT_EQ(currentMode(), 2u) << "the mode of the restored width";
        controller.window()->show();
        controller.window()->setGeometry(QRect(90, 70, 450, 460));
        tests::drainMainQueue();
    }
    KTTabViewWindowController controller;
    EXPECT_EQ(controller.window()->geometry(), QRect(90, 70, 450, 460));
}

TEST_F(KTTabViewWindowControllerTest, beforeTheTourTheWindowIsCentredAt430By540AndNotSaved)
{
    KTUserDefaults::sharedInstance().onSetDidFinishTour(false);
    const QRect tourFrame = KTTabViewWindowController::_centeredFrameWithSize(QSize(430, 540));
    // Here both halves round up: a screen 1367 wide gives 468.5, so x is 469.
    EXPECT_EQ(tourFrame, QRect(static_cast<int>(std::ceil((screen().width() - 430) / 2.0)),
                               static_cast<int>(std::ceil((screen().height() - 540) / 2.0)), 430, 540));
    {
        KTTabViewWindowController controller;
        EXPECT_EQ(controller.window()->geometry(), tourFrame);
        controller.window()->show();
        controller.window()->setGeometry(QRect(10, 10, 600, 500));
        tests::drainMainQueue();
    }
    // Checked after the controller is gone, so a save on moving the window and a save on
    // destruction would both show.
    EXPECT_FALSE(platform::UserDefaults::standard().containsKey(KTWindowAutoSaveName));
}

TEST_F(KTTabViewWindowControllerTest, startsFetchingTheCardsAndClosingOnlyHides)
{
    KTTabViewWindowController controller;
    ASSERT_NE(controller.tabViewController(), nullptr);
    ASSERT_TRUE(tests::runUntil([&] { return cardsLoaded(controller, 3); })) << "fetched at creation";

    KTWindow& window = *controller.window();
    window.show();
    // QWidget::close() returns false when the close was not accepted, yet the window must be
    // hidden afterwards.
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_TRUE(window.isVisible());

    // QPointer turns null when its widget is deleted, which shows that clearing the controller
    // also destroys the view.
    QPointer<QWidget> view = controller.tabViewController()->view();
    controller.clearTabViewController();
    EXPECT_EQ(controller.tabViewController(), nullptr);
    EXPECT_TRUE(view.isNull());
    // The mode must still follow the width with no tab controller left: 600 gives mode 2.
    resize(window, QSize(600, 500));
    EXPECT_EQ(currentMode(), 2u);
}

// Pictures of the main window with three cards, for looking at.
TEST_F(KTTabViewWindowControllerTest, ShowsTheCardStackAtEveryLayoutMode)
{
    KTTabViewWindowController controller;
    KTWindow& window = *controller.window();
    // As the application shows it: with the main menu's bar.
    KTMenuViewController menu;
    menu.menuBarForWindow(&window);
    // The usual maximum width of 980 would keep the 1100 wide case from ever reaching mode 3.
    window.setMaximumSize(2000, 2000);
    window.show();
    ASSERT_TRUE(tests::runUntil([&] { return cardsLoaded(controller, 3); }));

    struct Case {
        QSize size;
        unsigned mode;
        const char* file;
    };
    const QDir folder(QCoreApplication::applicationDirPath());
    for (const Case& c : {Case{{440, 560}, 1, "mode1-440.png"}, Case{{700, 620}, 2, "mode2-700.png"},
                          Case{{1100, 760}, 3, "mode3-1100.png"}, Case{{400, 500}, 0, "mode0-400.png"}}) {
        SCOPED_TRACE(c.file);
        resize(window, c.size);
        if (c.mode == 0) {
            // The panel's mode: no main window width gives it.
            KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeSmall);
        } else {
            EXPECT_EQ(currentMode(), c.mode);
        }
        // The cards also count as loaded before an animation has begun, so polling alone could let
        // the picture show the previous layout.
        tests::runFor(std::chrono::milliseconds(600));
        ASSERT_TRUE(tests::runUntil([&] { return cardsLoaded(controller, 3); }));
        EXPECT_TRUE(window.grab().save(folder.filePath(QString::fromLatin1(c.file))));
    }
}

} // namespace
