/*
 * Checks the view tree twice over: as a structure, by the order of subviews and what Qt finds at a
 * point, and as a picture, by rendering the window to an image and sampling pixels. The fixture
 * supplies a window with a known background, add() places coloured views in it, and render() turns
 * the result into an image for hasColour(). Sample points are in window coordinates, so a
 * subview's position has to be added to that of its superview.
 */
#include "platform/ui/view/View.h"

#include "platform/core/Log.h"
#include "tests/platform/ui/view/TestView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdlib>

namespace {

using platform::Log;
using platform::ui::Shadow;
using platform::ui::SubviewPosition;
using platform::ui::View;
using tests::TestView;

const QColor kBackground(220, 220, 230);
const QColor kBorder(0x7f, 0x73, 0xa1);
// Antialiasing and the opacity effect's rounding leave a little either way.
constexpr int kColourTolerance = 4;

// Compares channel by channel and leaves alpha out.
bool near(const QColor& actual, const QColor& expected, int tolerance = kColourTolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// Returns an AssertionResult rather than a bool, so that a failure names the pixel and both
// colours.
testing::AssertionResult hasColour(const QImage& image, QPoint point, const QColor& expected,
                                   int tolerance = kColourTolerance)
{
    const QColor actual = image.pixelColor(point);
    if (near(actual, expected, tolerance)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "pixel (" << point.x() << ", " << point.y() << ") is "
                                       << actual.name().toStdString() << ", not " << expected.name().toStdString();
}

// Renders the widget as the screen would and keeps the picture in the build tree for a look.
QImage render(QWidget& widget, const QString& name)
{
    // The picture is converted to a format without alpha, so comparing two of them comes down to
    // size and colour. The result of save() is not looked at: a picture that cannot be written
    // fails no test.
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    return image;
}

class ViewTreeTest : public ::testing::Test {
protected:
    ViewTreeTest()
    {
        window.setFrame(QRectF(0, 0, 240, 160));
        window.setBackgroundColor(kBackground);
    }

    // The parent owns the new view. It is added before it is framed, so the frame is in the
    // parent's coordinates.
    TestView& add(View& parent, const QRectF& frame, const QColor& colour = {})
    {
        auto* view = new TestView;
        parent.addSubview(*view);
        view->setFrame(frame);
        view->setBackgroundColor(colour);
        return *view;
    }

    TestView window;
};

TEST_F(ViewTreeTest, AddingASubviewShowsItUnlessHidden)
{
    window.show();
    TestView& shown = add(window, QRectF(0, 0, 10, 10));
    EXPECT_TRUE(shown.isVisible());

    auto* hidden = new TestView;
    hidden->setHidden(true);
    window.addSubview(*hidden);
    EXPECT_FALSE(hidden->isVisible());
    hidden->setHidden(false);
    EXPECT_TRUE(hidden->isVisible());

    // Moved to another superview, a view keeps being shown or hidden.
    TestView& other = add(window, QRectF(0, 0, 50, 50));
    // Qt hides a widget when it is given a new parent, so a move has to show a visible view again
    // and yet leave a hidden one alone.
    hidden->setHidden(true);
    other.addSubview(*hidden);
    other.addSubview(shown);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(other.subviews(), (std::vector<View*>{hidden, &shown}));
    EXPECT_EQ(window.subviews(), (std::vector<View*>{&other}));
}

TEST_F(ViewTreeTest, ZPositionsOrderSiblingsForDrawingAndHitting)
{
    TestView& a = add(window, QRectF(10, 10, 100, 100), Qt::red);
    TestView& b = add(window, QRectF(20, 20, 100, 100), Qt::green);
    TestView& c = add(window, QRectF(30, 30, 100, 100), Qt::blue);
    // Lies inside all three squares, so the hit test has to pick the frontmost.
    const QPoint overlap(50, 50);
    EXPECT_EQ(window.childAt(overlap), &c);

    a.setZPosition(5);
    // Subviews are listed from back to front: the raised view moves to the end and is hit first.
    EXPECT_EQ(window.subviews(), (std::vector<View*>{&b, &c, &a}));
    EXPECT_EQ(window.childAt(overlap), &a);

    auto* d = new TestView;
    // A relative place counts among siblings of equal z position: d goes right behind c, then e
    // right in front of b.
    window.addSubview(*d, SubviewPosition::Below, &c);
    EXPECT_EQ(window.subviews(), (std::vector<View*>{&b, d, &c, &a}));
    auto* e = new TestView;
    window.addSubview(*e, SubviewPosition::Above, &b);
    EXPECT_EQ(window.subviews(), (std::vector<View*>{&b, e, d, &c, &a}));
    // A z position above the others wins over the place it was asked for.
    auto* f = new TestView;
    f->setZPosition(9);
    window.addSubview(*f, SubviewPosition::Below, nullptr);
    EXPECT_EQ(window.subviews().back(), f);

    Log::Capture capture;
    // A view can be added neither to its own descendant nor to itself. Each attempt is logged,
    // which makes two messages, and the tree stays as it was.
    a.addSubview(window);
    b.addSubview(b);
    EXPECT_EQ(capture.messages().size(), 2);
    EXPECT_EQ(a.superview(), &window);
}

TEST_F(ViewTreeTest, TheLayerStyleIsPaintedWithAShadowBeneathAndAlpha)
{
    TestView& card = add(window, QRectF(40, 30, 160, 90), Qt::white);
    card.setCornerRadius(12);
    card.setBorderWidth(2);
    card.setBorderColor(kBorder);
    card.setShadow(Shadow{QColor(0, 0, 0, 89), QPointF(0, 6), 6});
    // In window coordinates the dot covers 150 to 180 across and 50 to 80 down, so its centre is
    // at (165, 65). Red at half alpha over the white card gives about (255, 128, 128).
    TestView& dot = add(card, QRectF(110, 20, 30, 30), Qt::red);
    dot.setCornerRadius(15);
    dot.setAlpha(0.5);

    const QImage image = render(window, QStringLiteral("view-style.png"));
    EXPECT_TRUE(hasColour(image, {120, 100}, Qt::white));
    EXPECT_TRUE(hasColour(image, {165, 65}, QColor(255, 128, 128)));
    // These points lie on the card's top and left edges, within the border's 2 points. The wider
    // tolerance allows for antialiasing.
    EXPECT_TRUE(hasColour(image, {120, 30}, kBorder, 12));
    EXPECT_TRUE(hasColour(image, {40, 75}, kBorder, 12));
    // The rounded corner shows what lies beneath, the shadow below the card darkens it.
    EXPECT_TRUE(hasColour(image, {41, 31}, kBackground));
    // Three points below the card's bottom edge at 30 + 90 = 120, where the shadow has to darken
    // the background visibly. At y 155 it must have faded out.
    const QColor shadow = image.pixelColor(120, 123);
    EXPECT_LT(shadow.red(), kBackground.red() - 15);
    EXPECT_LT(shadow.blue(), kBackground.blue() - 15);
    EXPECT_TRUE(hasColour(image, {120, 155}, kBackground));
    EXPECT_TRUE(hasColour(image, {10, 10}, kBackground));

    // Hidden, the card takes its shadow with it.
    card.setHidden(true);
    const QImage hidden = render(window, QStringLiteral("view-style-hidden.png"));
    EXPECT_TRUE(hasColour(hidden, {120, 123}, kBackground));
    EXPECT_TRUE(hasColour(hidden, {120, 100}, kBackground));
}

TEST_F(ViewTreeTest, AShadowFollowsItsViewThroughResizesMovesAndFades)
{
    const Shadow shadow{QColor(0, 0, 0, 89), QPointF(0, 6), 6};
    const auto paintedCard = [&](TestView& parent, const QRectF& frame, double corner, QPointF moved, double alpha) {
        TestView& card = add(parent, frame, Qt::white);
        card.setCornerRadius(corner);
        card.setShadow(shadow);
        card.setTranslation(moved);
        card.setAlpha(alpha);
        return &card;
    };
    // Given a card painted once with its shadow,
    TestView* card = paintedCard(window, QRectF(40, 30, 120, 80), 0, {}, 1);
    // This first picture is needed, not just kept for comparison: it makes the card draw its
    // shadow once, so that the changes below have something earlier to replace.
    const QImage before = render(window, QStringLiteral("view-shadow-before.png"));

    // when it grows, rounds its corners, moves and fades, one after another,
    const QRectF grown(50, 20, 150, 100);
    card->setFrame(grown);
    card->setCornerRadius(14);
    card->setTranslation(QPointF(-12, 8));
    card->setAlpha(0.7);
    const QImage changed = render(window, QStringLiteral("view-shadow-changed.png"));

    // it looks exactly like a card made that way at once.
    TestView fresh;
    fresh.setFrame(window.frame());
    fresh.setBackgroundColor(kBackground);
    paintedCard(fresh, grown, 14, QPointF(-12, 8), 0.7);
    // The pictures have to match exactly, so anything left over from the earlier size, corner or
    // position would show. The last check makes sure the changes had a visible effect at all.
    EXPECT_EQ(changed, render(fresh, QStringLiteral("view-shadow-fresh.png")));
    EXPECT_NE(changed, before);
}

TEST_F(ViewTreeTest, MaskingClipsSubviewsToTheRoundedBounds)
{
    TestView& panel = add(window, QRectF(20, 20, 120, 120), Qt::white);
    panel.setCornerRadius(30);
    TestView& fill = add(panel, QRectF(0, 0, 120, 120), Qt::blue);
    fill.setFrame(QRectF(0, 0, 120, 120));

    // The corner's arc has its centre at (50, 50) and a radius of 30, while (22, 22) is about 39.6
    // away. Unmasked, the square fill shows there; masked, the background does.
    EXPECT_TRUE(hasColour(render(window, QStringLiteral("view-unmasked.png")), {22, 22}, Qt::blue));
    panel.setMasksToBounds(true);
    const QImage image = render(window, QStringLiteral("view-masked.png"));
    EXPECT_TRUE(hasColour(image, {22, 22}, kBackground));
    EXPECT_TRUE(hasColour(image, {80, 80}, Qt::blue));
    // Just inside the straight top edge, so the clip must not eat into the sides.
    EXPECT_TRUE(hasColour(image, {80, 21}, Qt::blue));
    // The clip keeps the corner smooth: its arc passes through blended pixels.
    int blended = 0;
    for (int y = 20; y < 50; ++y) {
        for (int x = 20; x < 50; ++x) {
            const QColor colour = image.pixelColor(x, y);
            blended += !near(colour, kBackground, 8) && !near(colour, Qt::blue, 8);
        }
    }
    // A quarter circle of radius 30 is about 47 pixels long, so a smooth edge blends well over 20;
    // a hard clip would leave hardly any.
    EXPECT_GT(blended, 20);
    panel.setMasksToBounds(false);
    // Once masking ends, no effect may stay on the panel.
    EXPECT_EQ(panel.graphicsEffect(), nullptr);
}

TEST_F(ViewTreeTest, AStackOfFadedCardsDrawsInZOrder)
{
    window.setFrame(QRectF(0, 0, 320, 260));
    const double alphas[] = {1, 0.6, 0.2};
    for (int i = 0; i < 3; ++i) {
        // Each card is 12 narrower and starts 6 further right, so all are centred on x 160, and
        // each reaches 10 lower: the bottoms are at 200, 210 and 220.
        TestView& card = add(window, QRectF(60 + 12 * i / 2.0, 40 + 10 * i, 200 - 12 * i, 160), Qt::white);
        card.setCornerRadius(8);
        card.setShadow(Shadow{QColor(0, 0, 0, 89), QPointF(0, 6), 6});
        card.setAlpha(alphas[i]);
        // The cards are added front to back, so falling z positions have to reverse the order of
        // adding.
        card.setZPosition(5 - i);
        TestView& footer = add(card, QRectF(0, 120, 200 - 12 * i, 40), QColor(0x7A, 0x73, 0x9A));
        footer.setCornerRadius(8);
    }
    const QImage image = render(window, QStringLiteral("view-stack.png"));
    // The front card covers the others; the back card's faint footer shows below theirs.
    EXPECT_TRUE(hasColour(image, {160, 100}, Qt::white));
    // Below the first two cards, only the last one's footer reaches this point. At alpha 0.2 its
    // colour has to differ from the background and yet stay far from the full footer colour.
    const QColor faint = image.pixelColor(160, 215);
    EXPECT_FALSE(near(faint, kBackground, 3));
    EXPECT_FALSE(near(faint, QColor(0x7A, 0x73, 0x9A), 20));
}

} // namespace
