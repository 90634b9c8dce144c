/*
 * Checks a card view and a button footer by placing them in a window and reading back frames,
 * subview lists and grabbed pixels. The fixture pins one card into a grey root and keeps the width
 * and height constraints, so a test can resize the card and lay it out again before it looks. The
 * shake tests take animation time into their own hands and step it by milliseconds. Two tests do
 * without the fixture: one has to destroy its card halfway through a shake, the other needs only a
 * footer.
 */
#include "cards/KTCardButtonFooter.h"
#include "cards/KTCardView.h"

#include "toolkit/KTColor.h"
#include "toolkit/KTRoundedCornerView.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTWindow.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ManualAnimationScope.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using platform::ui::Attribute;
using platform::ui::View;

constexpr QSizeF kWindowSize(400, 500);
// Leaves 50 points of window on every side (50 + 300 + 50 = 400, 50 + 400 + 50 = 500), so a pixel
// such as (10, 10) shows the window's colour.
constexpr QRectF kCardFrame(50, 50, 300, 400);
const QColor kWindowColor(200, 200, 200);

bool contains(const std::vector<View*>& views, const View* view)
{
    return std::find(views.begin(), views.end(), view) != views.end();
}

// A card placed by constraints in a grey window, as a screen places it.
class KTCardViewTest : public ::testing::Test {
protected:
    KTCardViewTest()
    {
        View& root = View::of(window);
        root.setFrame(QRectF(QPointF(), kWindowSize));
        root.setBackgroundColor(kWindowColor);
        // The card alone on the window's colour, without the window's dark band.
        window.windowEffectsView()->hide();
        root.addSubview(card);
        card.pin(Attribute::Left, root, kCardFrame.left());
        card.pin(Attribute::Top, root, kCardFrame.top());
        // Size constraints are kept, unlike the position's, because the panel test changes their
        // constants and the shake test checks that a shake leaves the width alone.
        width = card.pinWidth(kCardFrame.width());
        height = card.pinHeight(kCardFrame.height());
        window.show();
        layOut();
    }

    // Work waiting on the main queue runs first, so that what it changes is part of the layout.
    // Frames read before this call may be out of date.
    void layOut()
    {
        tests::drainMainQueue();
        View::of(window).layoutSubtreeIfNeeded();
    }

    // The picture lands beside the test program under a fixed name, replacing the one from the
    // last run. A failed save fails the test but lets it go on.
    void saveScreenshot(const char* name)
    {
        const QImage shot = window.grab().toImage();
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name))));
    }

    // Members are destroyed in reverse order, so the card goes before the window that holds it.
    KTWindow window;
    KTCardView card;
    platform::ui::ConstraintPtr width;
    platform::ui::ConstraintPtr height;
};

TEST_F(KTCardViewTest, AddsEverySubviewButItsInnerPanelToTheInnerPanel)
{
    KTRoundedCornerView* panel = card.additionCard();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->superview(), &card);

    KTTextField label;
    card.addSubview(label);
    EXPECT_EQ(label.superview(), panel);
    EXPECT_FALSE(contains(card.subviews(), &label));

    KTTextField below;
    // Below the label means ahead of it in the panel's list, so this view takes index 0 although
    // it was added second.
    card.addSubview(below, platform::ui::SubviewPosition::Below, &label);
    EXPECT_EQ(below.superview(), panel);
    const std::vector<View*> inner = panel->subviews();
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[0], &below);
    EXPECT_EQ(inner[1], &label);

    // The panel is the one view the card must keep for itself: handed on like the others, it would
    // become its own subview. It is already there, so the list must still hold it once.
    card.addSubview(*panel);
    EXPECT_EQ(panel->superview(), &card);
    EXPECT_EQ(card.subviews(), std::vector<View*>{panel});
}

TEST_F(KTCardViewTest, InnerPanelCoversTheCardButItsBottomPoint)
{
    struct Case {
        QSizeF cardSize;
    };
    // The panel is one point shorter than the card: 300 x 400 gives 300 x 399. The last case has
    // fractions, 350.5 x 419.25, which would show any rounding on the way.
    const Case cases[] = {{QSizeF(300, 400)}, {QSizeF(120, 80)}, {QSizeF(350.5, 420.25)}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.cardSize.width());
        width->setConstant(testCase.cardSize.width());
        height->setConstant(testCase.cardSize.height());
        layOut();
        ASSERT_EQ(card.frame().size(), testCase.cardSize);
        EXPECT_EQ(card.additionCard()->frame(),
                  QRectF(0, 0, testCase.cardSize.width(), testCase.cardSize.height() - 1));
    }
}

TEST_F(KTCardViewTest, ShowsAWhitePanelOverTheCardsOwnBackground)
{
    // Red tells the card's own background from the white panel and the grey window.
    card.setBackgroundColor(Qt::red);
    window.update();
    saveScreenshot("KTCardView.png");
    const QImage shot = window.grab().toImage();
    // Takes card coordinates to a pixel of the window, with one pixel to a point. The cast cuts
    // the fraction off: y = 399.5 becomes 449, the card's last row.
    const auto at = [&](double x, double y) {
        return shot.pixelColor(static_cast<int>(kCardFrame.left() + x), static_cast<int>(kCardFrame.top() + y));
    };
    EXPECT_EQ(at(kCardFrame.width() / 2, kCardFrame.height() / 2), QColor(Qt::white));
    // The last row belongs to the card itself, and the panel's rounded corners let it show.
    EXPECT_EQ(at(kCardFrame.width() / 2, kCardFrame.height() - 0.5), QColor(Qt::red));
    EXPECT_EQ(at(0.5, 0.5), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(10, 10), kWindowColor);
}

TEST_F(KTCardViewTest, ShakeSwingsEightPointsEachWayTwiceThenStandsStill)
{
    tests::ManualAnimationScope animation;
    const QRectF frame = card.frame();
    const QPoint widgetPosition = card.pos();
    card.shakeCard();

    struct Step {
        std::int64_t atMilliseconds;
        double translation;
    };
    // Times count from the start of the shake. One swing there and back takes 140 ms, and at 280
    // ms the card is back at 0 instead of beginning a third swing at -8.
    const Step steps[] = {{0, -8}, {35, 0}, {70, 8}, {105, 0}, {140, -8}, {175, 0}, {210, 8}, {245, 0}, {280, 0}};
    std::int64_t elapsed = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.atMilliseconds);
        // The table's times are absolute while advance() takes a difference, so 70 after 35
        // advances by 35.
        animation.advance(step.atMilliseconds - elapsed);
        elapsed = step.atMilliseconds;
        layOut();
        EXPECT_NEAR(card.presentationTranslation().x(), step.translation, 1e-9);
        EXPECT_EQ(card.presentationTranslation().y(), 0);
        // Only the widget on screen moves, by whole pixels; the layout frame and the width
        // constraint must not notice the shake.
        EXPECT_EQ(card.pos().x(), widgetPosition.x() + qRound(step.translation));
        EXPECT_EQ(card.frame(), frame);
        EXPECT_EQ(width->constant(), kCardFrame.width());
    }
    EXPECT_EQ(card.translation(), QPointF());
    EXPECT_EQ(card.pos(), widgetPosition);
    EXPECT_FALSE(platform::ui::Animator::shared().isRunning());
}

TEST_F(KTCardViewTest, ShakeAgainStartsOverFromTheLeft)
{
    tests::ManualAnimationScope animation;
    card.shakeCard();
    animation.advance(70);
    ASSERT_NEAR(card.presentationTranslation().x(), 8, 1e-9);
    card.shakeCard();
    // No time passes here; the step only lets the new shake show its first position.
    animation.advance(0);
    EXPECT_NEAR(card.presentationTranslation().x(), -8, 1e-9);
    // A full 280 ms from the second start. Anything left over from the first shake would show as
    // an offset or a running animator.
    animation.advance(280);
    EXPECT_EQ(card.presentationTranslation(), QPointF());
    EXPECT_FALSE(platform::ui::Animator::shared().isRunning());
}

TEST(KTCardViewLifetimeTest, CardDestroyedMidShakeLeavesNoAnimationBehind)
{
    tests::ManualAnimationScope animation;
    auto card = std::make_unique<KTCardView>();
    card->setFrame(QRectF(0, 0, 100, 100));
    card->shakeCard();
    animation.advance(35);
    ASSERT_TRUE(platform::ui::Animator::shared().isRunning());
    card.reset();
    EXPECT_FALSE(platform::ui::Animator::shared().isRunning());
    // Time goes on after the card is gone, so an animation still holding it would now touch freed
    // memory.
    animation.advance(100);
}

TEST(KTCardButtonFooterTest, FillsARoundedPlateInTheFooterColour)
{
    KTWindow window;
    window.windowEffectsView()->hide();
    View& root = View::of(window);
    root.setFrame(QRectF(0, 0, 200, 100));
    root.setBackgroundColor(Qt::white);
    KTCardButtonFooter footer;
    root.addSubview(footer);
    // Covers pixels 20 to 179 across and 20 to 79 down, so (21, 50) lies just inside the left edge
    // and (20, 20) is the corner itself.
    footer.setFrame(QRectF(20, 20, 160, 60));
    window.show();
    tests::drainMainQueue();

    const QImage shot = window.grab().toImage();
    EXPECT_TRUE(
        shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KTCardButtonFooter.png"))));
    const QColor plate = KTColor::colorFromHexString(QStringLiteral("#7A739A"));
    EXPECT_EQ(shot.pixelColor(100, 50), plate);
    EXPECT_EQ(shot.pixelColor(21, 50), plate);
    // Corner radius 10: the plate's corner pixel is left out.
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::white));

    // Repainting a part of the plate (a button's redraw) keeps the part's
    // corners square: only the plate's own corners are round.
    const QRect middle(40, 0, 40, 60);
    QImage part(middle.size(), QImage::Format_ARGB32);
    part.fill(Qt::white);
    // Only columns 40 to 79 of the footer are drawn, and they land at the image's origin. A corner
    // rounded to the part would leave the white fill at (0, 0) or (39, 59).
    footer.render(&part, QPoint(), QRegion(middle));
    EXPECT_EQ(part.pixelColor(0, 0), plate);
    EXPECT_EQ(part.pixelColor(middle.width() - 1, middle.height() - 1), plate);
}

} // namespace
