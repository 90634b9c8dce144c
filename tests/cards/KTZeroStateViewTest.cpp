/*
 * Checks the view shown when there are no cards: its texts, the picture between them, its layout
 * and its fade-in. The fixture puts the view in a real window over a gradient, and the tests
 * change the settings, the frame or the visibility, run a layout pass and read back frames, fonts
 * and alphas. Two clocks are in play in the fade tests: the delays before the fades pass in real
 * time, while the fades themselves advance only with a manual animation clock. The layout mode
 * lives in a settings object shared by the whole process, so the fixture puts it back after a
 * test.
 */
#include "cards/KTZeroStateView.h"

#include "platform/strings/Localized.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/text/Font.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTGradientView.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTWindow.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ManualAnimationScope.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

namespace {

using platform::ui::View;

constexpr QSizeF kViewSize(300, 400);

// The view as the card screen has it: 300 x 400 in the main window, on the screen's gradient.
class KTZeroStateViewTest : public ::testing::Test {
protected:
    // The background is added before the view, so the view is drawn on top of it. With a 400 x 500
    // window the view starts at ((400 - 300) / 2, (500 - 400) / 2) = (50, 50).
    KTZeroStateViewTest()
    {
        View& root = View::of(window);
        root.addSubview(background);
        root.addSubview(view);
        resizeWindow(QSizeF(400, 500));
        window.show();
        layOut();
    }

    // The settings outlive the fixture, so a mode left over from one test would change the picture
    // size in the next. The queue is drained here because the members still exist while the body
    // runs, and a queued change can still reach them.
    ~KTZeroStateViewTest() override
    {
        KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeSmall);
        tests::drainMainQueue();
    }

    // Only the position of the view depends on the window size; its own size stays 300 x 400. A
    // wider window therefore does not by itself give the view a new size to lay out.
    void resizeWindow(const QSizeF& size)
    {
        View::of(window).setFrame(QRectF(QPointF(), size));
        background.setFrame(QRectF(QPointF(), size));
        view.setFrame(QRectF(QPointF((size.width() - kViewSize.width()) / 2, (size.height() - kViewSize.height()) / 2),
                             kViewSize));
    }

    // Draining comes first, so that a change queued for the main thread is in place before the
    // layout pass computes the frames.
    void layOut()
    {
        tests::drainMainQueue();
        View::of(window).layoutSubtreeIfNeeded();
    }

    // Waits out the fade's delays (real time); the fades then move only with the manual clock.
    void startFadesAndWait()
    {
        // The alpha read below is the target value, which jumps to 1 when a fade starts;
        // presentationAlpha is what is shown at the moment. The title is the one to wait for,
        // because the texts start after the picture. A failed ASSERT leaves only this helper, and
        // the calling test goes on.
        view.animateIn();
        ASSERT_TRUE(tests::runUntil([this] { return view.titleLabel()->alpha() == 1; }));
    }

    void saveScreenshot(const char* name)
    {
        const QImage shot = window.grab().toImage();
        // The picture lands beside the test executable, and a failed write fails the test.
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name))));
    }

    static std::vector<View*> parts(KTZeroStateView& view)
    {
        return {view.titleLabel(), view.subtitleLabel(), view.illustration()};
    }

    // Members are built in this order and destroyed in reverse: the bundle exists before the view
    // that shows its strings, and the views are gone before the window that held them.
    tests::ApplicationBundleScope bundle;
    KTWindow window;
    KTGradientView background;
    KTZeroStateView view;
};

TEST_F(KTZeroStateViewTest, ShowsTheLocalizedTextsAndThePictureAndStartsHiddenAndTransparent)
{
    const QString title = platform::Localized(QStringLiteral("Zero_State_Label"));
    const QString subtitle = platform::Localized(QStringLiteral("Zero_State_Mac_Subtitle"));
    // Without this check a failed lookup that returns the key would go unnoticed, as the label and
    // the expected text would come from the same lookup.
    ASSERT_NE(title, QStringLiteral("Zero_State_Label")) << "the application's strings are loaded";

    EXPECT_EQ(view.titleLabel()->string(), title.toUpper());
    EXPECT_EQ(view.subtitleLabel()->string(), subtitle);
    EXPECT_EQ(view.titleLabel()->font().letterSpacing(), 2.0);
    EXPECT_EQ(view.subtitleLabel()->font().letterSpacing(), 0.0);
    const QColor textColor = KTColor::colorFromHexString(QStringLiteral("#CEC8E6"));
    EXPECT_EQ(view.titleLabel()->palette().color(QPalette::Text), textColor);
    EXPECT_EQ(view.subtitleLabel()->palette().color(QPalette::Text), textColor);
    EXPECT_TRUE(view.titleLabel()->isReadOnly());
    EXPECT_EQ(view.subtitleLabel()->textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_FALSE(view.illustration()->image().isNull());
    // This is the size of the image itself, not of the frame it is drawn in. The frame shrinks
    // with the layout mode, down to 140 x 90.
    EXPECT_EQ(view.illustration()->image().size(), QSizeF(183, 118)) << "the picture is drawn at its largest size";
    EXPECT_EQ(view.accessibilityLabel(),
              platform::Localized(QStringLiteral("Zero_State_Accessibility_Title_Label")) + QStringLiteral(", ") +
                  platform::Localized(QStringLiteral("Zero_State_Accessibility_Subtitle_Mac_Label")));

    EXPECT_TRUE(view.isHidden());
    for (View* part : parts(view)) {
        // Both values are checked: a target of 0 with a shown value above 0 would mean that a fade
        // out is still running.
        EXPECT_EQ(part->alpha(), 0);
        EXPECT_EQ(part->presentationAlpha(), 0);
    }
}

TEST_F(KTZeroStateViewTest, ThePictureFollowsTheLayoutModeWithTheTextsAroundIt)
{
    struct Case {
        KTWindowLayoutMode mode;
        QSizeF size;
    };
    // Small stands between the two modes that share 183 x 118, so every case has to change the
    // size left by the one before, both growing and shrinking.
    const Case cases[] = {
        {KTWindowLayoutModeMedium, {160, 103}},
        {KTWindowLayoutModeExtraLarge, {183, 118}},
        {KTWindowLayoutModeSmall, {140, 90}},
        {KTWindowLayoutModeLarge, {183, 118}},
    };
    view.setHidden(false);
    for (const Case& c : cases) {
        KTSettingsObject::sharedSettings().setWindowLayoutMode(c.mode);
        layOut();
        const QRectF picture = view.illustration()->frame();
        EXPECT_EQ(picture.size(), c.size) << "mode " << c.mode;
        // The view's centre is (150, 200). In the medium mode the picture is 103 high, so it runs
        // from 118.5 to 221.5, the title ends at 88.5 and the subtitle starts at 251.5.
        EXPECT_EQ(picture.center(), QPointF(150, 170)) << "mode " << c.mode << ": 30 points above the centre";
        EXPECT_EQ(view.titleLabel()->frame().bottom(), picture.top() - 30) << "mode " << c.mode;
        EXPECT_EQ(view.subtitleLabel()->frame().top(), picture.bottom() + 30) << "mode " << c.mode;
        for (KTTextView* label : {view.titleLabel(), view.subtitleLabel()}) {
            EXPECT_EQ(label->frame().left(), 40) << "mode " << c.mode;
            // 40 points stay free on either side: 300 - 80 = 220.
            EXPECT_EQ(label->frame().width(), 220) << "mode " << c.mode;
        }
    }
}

TEST_F(KTZeroStateViewTest, ALayoutModeSetOnAnotherThreadResizesThePictureOnTheMainThread)
{
    view.setHidden(false);
    // The join means the setter has returned before the wait begins, so the test watches only for
    // the result to arrive. The predicate lays out again on every try, because the frame follows
    // in a layout pass.
    std::thread([] { KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeMedium); }).join();
    ASSERT_TRUE(tests::runUntil([this] {
        layOut();
        return view.illustration()->frame().size() == QSizeF(160, 103);
    }));
}

TEST_F(KTZeroStateViewTest, TheFontSizeFollowsTheWindowWidthAtTheNextLayoutPassNotWhilePainting)
{
    struct Case {
        double windowWidth;
        double pointSize;
    };
    // The step lies between 539 and 540. The last two widths go back below it and up again, so the
    // size must follow in both directions.
    const Case cases[] = {{539, 12}, {540, 13}, {400, 12}, {1000, 13}};
    view.setHidden(false);
    for (const Case& c : cases) {
        resizeWindow(QSizeF(c.windowWidth, 500));
        layOut();
        const QFont before = view.titleLabel()->font();
        // The queue is drained after the repaint so that a font change posted by painting, not
        // just one made directly, would show up here.
        view.repaint();
        tests::drainMainQueue();
        EXPECT_EQ(view.titleLabel()->font(), before) << c.windowWidth << ": painting changes nothing";
        // The view has to be marked by hand, since a wider window moves it without changing its
        // size.
        view.setNeedsLayout();
        layOut();
        EXPECT_EQ(platform::ui::Font::size(view.titleLabel()->font()), c.pointSize) << c.windowWidth;
        EXPECT_EQ(platform::ui::Font::size(view.subtitleLabel()->font()), c.pointSize) << c.windowWidth;
        EXPECT_EQ(view.titleLabel()->font().letterSpacing(), 2.0) << c.windowWidth << ": the title keeps its kerning";
    }
}

TEST_F(KTZeroStateViewTest, ALongSubtitleWrapsWithinTheViewAndItsLabelGrowsWithEveryFrameChange)
{
    view.setHidden(false);
    KTTextView& subtitle = *view.subtitleLabel();
    subtitle.setString(QStringLiteral("Nothing is due right now. New reminders and those whose time has come show up "
                                      "here as cards, one on top of the other, ready to be dealt with."));
    const auto measuredHeight = [](const KTTextView& label, double viewWidth) {
        // The 80 are the two side margins. The rectangle is rounded outwards, top down and bottom
        // up, to whole points; a measure rounded otherwise could differ from the label by a point.
        const QRectF rect = KTHelpers::_rectForText(label.string(), label.font(), viewWidth - 80, std::nullopt);
        return std::ceil(rect.bottom()) - std::floor(rect.top());
    };
    const auto measured = [&](double viewWidth) { return measuredHeight(subtitle, viewWidth); };
    // At this width nothing wraps, so the result is the height of a single line.
    const double lineHeight = measured(100'000);

    double previous = 0;
    // The labels get 220, 160 and 100 points, and the height must be right after every change, not
    // just the first.
    for (const double width : {300.0, 240.0, 180.0}) {
        view.setFrame(QRectF(QPointF(20, 50), QSizeF(width, 400)));
        layOut();
        EXPECT_EQ(subtitle.frame().width(), width - 80);
        EXPECT_EQ(subtitle.heightConstraint()->constant(), measured(width)) << width;
        EXPECT_EQ(subtitle.frame().height(), measured(width)) << width;
        EXPECT_GT(subtitle.frame().height(), previous) << width << ": narrower, more lines";
        previous = subtitle.frame().height();
    }
    EXPECT_GE(previous, 3 * lineHeight);
    EXPECT_EQ(view.titleLabel()->frame().height(), measuredHeight(*view.titleLabel(), 100'000))
        << "the title stays on one line";
}

TEST_F(KTZeroStateViewTest, AnimateInFadesThePictureInFirstAndTheTextsAfterIt)
{
    tests::ManualAnimationScope animation;
    KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeMedium);
    layOut();

    view.animateIn();
    EXPECT_FALSE(view.isHidden());
    for (View* part : parts(view)) {
        EXPECT_EQ(part->alpha(), 0) << "both fades wait for their delays";
    }
    // The picture's fade starts 0.1 s in, the texts' 0.2 s in.
    ASSERT_TRUE(tests::runUntil([this] { return view.illustration()->alpha() == 1; }));
    // This stands for the 0.1 s between the two delays. The wait that follows takes real time but
    // moves no fade, so the texts start at 100 ms on the manual clock.
    animation.advance(100);
    const double pictureAtTextStart = view.illustration()->presentationAlpha();
    ASSERT_TRUE(tests::runUntil([this] { return view.titleLabel()->alpha() == 1; }));
    EXPECT_EQ(view.subtitleLabel()->alpha(), 1);
    EXPECT_GT(pictureAtTextStart, 0);
    EXPECT_LT(pictureAtTextStart, 1) << "the texts start while the picture is still fading";

    // The picture ends 0.4 s after its start, the texts 0.6 s after theirs.
    double previousText = 0;
    // The steps end at 400 ms: the picture has run its full 400, the texts 300 of their 600. The
    // 300 ms after the loop bring the texts to their end at 700.
    for (int step = 0; step < 3; ++step) {
        animation.advance(100);
        EXPECT_GT(view.titleLabel()->presentationAlpha(), previousText);
        previousText = view.titleLabel()->presentationAlpha();
        EXPECT_EQ(view.subtitleLabel()->presentationAlpha(), previousText);
        EXPECT_LT(previousText, view.illustration()->presentationAlpha()) << "the texts stay behind the picture";
    }
    EXPECT_EQ(view.illustration()->presentationAlpha(), 1);
    EXPECT_LT(view.titleLabel()->presentationAlpha(), 1);
    animation.advance(300);
    for (View* part : parts(view)) {
        EXPECT_EQ(part->presentationAlpha(), 1);
    }
    EXPECT_FALSE(platform::ui::Animator::shared().isRunning()) << "each fade ran once and is over";
    // A second start could hide behind a real delay, so real time passes first, and then the
    // manual clock moves whatever might have started.
    tests::runFor(std::chrono::milliseconds(300));
    animation.advance(1000);
    for (View* part : parts(view)) {
        EXPECT_EQ(part->presentationAlpha(), 1) << "nothing fades again later";
    }
    saveScreenshot("KTZeroStateView.png");
}

TEST_F(KTZeroStateViewTest, HidingMakesThePartsTransparentAtOnceAndALaterAnimateInFadesThemAgain)
{
    tests::ManualAnimationScope animation;
    startFadesAndWait();
    animation.advance(1000);

    view.setHidden(true);
    for (View* part : parts(view)) {
        EXPECT_EQ(part->alpha(), 0);
        EXPECT_EQ(part->presentationAlpha(), 0) << "at once, without a fade out";
    }

    // This wait means something only because hiding set the target alphas back to 0; with a title
    // still at 1 it would end at once.
    startFadesAndWait();
    EXPECT_FALSE(view.isHidden());
    // Halfway through the texts' 600 ms; the next 300 finish them.
    animation.advance(300);
    EXPECT_GT(view.titleLabel()->presentationAlpha(), 0);
    EXPECT_LT(view.titleLabel()->presentationAlpha(), 1);
    animation.advance(300);
    for (View* part : parts(view)) {
        EXPECT_EQ(part->presentationAlpha(), 1);
    }
}

// Hiding sets the parts to 0 but leaves the pending starts alone. The parts thus end opaque while
// the view itself stays hidden.
TEST_F(KTZeroStateViewTest, AFadeScheduledBeforeTheViewWasHiddenStillRuns)
{
    tests::ManualAnimationScope animation;
    view.animateIn();
    view.setHidden(true);
    ASSERT_TRUE(tests::runUntil([this] { return view.titleLabel()->alpha() == 1; }));
    animation.advance(1000);
    EXPECT_TRUE(view.isHidden());
    for (View* part : parts(view)) {
        EXPECT_EQ(part->presentationAlpha(), 1);
    }
}

} // namespace
