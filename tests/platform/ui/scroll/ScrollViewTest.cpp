/*
 * Sends wheel events to a scroll view in a shown window and checks how far its document moves,
 * where the offset stops and how the scroller follows. ScrollViewTest builds the same window for
 * each test; the tests change insets, document height or offset, send wheels through wheel(), then
 * read the result from offset(), from widget positions or from a rendered image. The window is
 * itself a Behind, so its count shows whether a wheel got past the scroll view.
 */
#include "platform/ui/scroll/ScrollView.h"

#include "platform/ui/scroll/ClipView.h"
#include "platform/ui/scroll/Scroller.h"
#include "tests/platform/ui/view/TestView.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ManualAnimationScope.h"
#include "tests/support/SystemWheel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

using platform::ui::ClipView;
using platform::ui::Scroller;
using platform::ui::ScrollView;
using tests::TestView;

constexpr double kDocumentHeight = 1000;
constexpr double kViewHeight = 300;
constexpr double kViewWidth = 200;

// What stands behind a scroll view, as the card stack does: it counts the wheel events it sees.
class Behind : public TestView {
public:
    int wheels = 0;

protected:
    // Qt hands an ignored wheel event on to the parent widget, so a count here means that the
    // scroll view let one through.
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        event->accept();
    }
};

// Horizontal bands, one every 100 points, so that a screenshot shows where the document stands.
class Bands : public TestView {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A band is drawn as long as its top is inside the widget, so the last one may be cut.
        // Even bands are white and odd ones bluish, which the screenshot test relies on.
        for (int band = 0; band * 100 < height(); ++band) {
            painter.fillRect(QRect(0, band * 100, width(), 100), band % 2 ? QColor(0xdd, 0xdd, 0xee) : Qt::white);
            painter.drawText(QRect(8, band * 100, width(), 100), Qt::AlignVCenter, QString::number(band));
        }
    }
};

// A wheel over the middle of the widget.
void wheel(QWidget& target, QPoint angleDelta, QPoint pixelDelta = {})
{
    // Angles are in Qt's eighths of a degree, 120 for a usual notch, and a negative y scrolls
    // down. One notch moves ScrollView::wheelStep points, which the 80 expected for two notches
    // put at 40.
    tests::sendSystemWheel(target, QPointF(target.width() / 2.0, target.height() / 2.0), angleDelta, pixelDelta);
}

// A 200 x 300 scroll view over a 1000-point document, in a window behind which wheels are counted.
class ScrollViewTest : public ::testing::Test {
protected:
    ScrollViewTest()
    {
        window.setFrame(QRectF(0, 0, 400, 400));
        scrollView = new ScrollView;
        window.addSubview(*scrollView);
        scrollView->setFrame(QRectF(50, 20, kViewWidth, kViewHeight));
        document = new Bands;
        document->setFrame(QRectF(0, 0, kViewWidth, kDocumentHeight));
        scrollView->setDocumentView(document);
        window.show();
        window.layoutSubtreeIfNeeded();
    }
    // A destructor's body runs before the members go, so work left in the queue runs while the
    // window still stands.
    ~ScrollViewTest() override { tests::drainMainQueue(); }

    double offset() const { return scrollView->documentVisibleRect().top(); }
    // Where the document's widget stands in the scroll view.
    int documentTopOnScreen() const { return document->mapTo(scrollView, QPoint(0, 0)).y(); }

    tests::ManualAnimationScope animation;
    Behind window;
    // Both are descendants of window, which deletes them as their Qt ancestor; the fixture only
    // keeps pointers.
    ScrollView* scrollView = nullptr;
    Bands* document = nullptr;
};

TEST_F(ScrollViewTest, AWheelScrollsByMovingTheDocumentWithoutLayingItOut)
{
    auto* child = new TestView;
    document->addSubview(*child);
    child->pinSize(QSizeF(50, 20));
    child->pin(platform::ui::Attribute::Top, *document, 500);
    child->pin(platform::ui::Attribute::Left, *document, 10);
    // Resolves the pins before the layout count is taken, or the count would change later for that
    // reason.
    window.layoutSubtreeIfNeeded();
    ASSERT_EQ(child->frame(), QRectF(10, 500, 50, 20));
    const int layouts = child->layoutCount;

    wheel(*document, QPoint(0, -240));

    EXPECT_DOUBLE_EQ(offset(), 2 * ScrollView::wheelStep);
    EXPECT_EQ(documentTopOnScreen(), -2 * ScrollView::wheelStep);
    EXPECT_EQ(document->frame(), QRectF(0, 0, kViewWidth, kDocumentHeight)) << "the document's frame stays";
    EXPECT_EQ(child->frame(), QRectF(10, 500, 50, 20));
    // x is 50 + 10; y is the scroll view's 20 plus the child's 500, less two steps of 40.
    EXPECT_EQ(child->mapTo(&window, QPoint(0, 0)), QPoint(60, 20 + 500 - 80)) << "the child moves with it on screen";
    EXPECT_FALSE(window.needsLayout());
    window.layoutSubtreeIfNeeded();
    EXPECT_EQ(child->layoutCount, layouts) << "a scroll step lays nothing out";

    wheel(*document, QPoint(), QPoint(0, 30));
    EXPECT_DOUBLE_EQ(offset(), 2 * ScrollView::wheelStep - 30) << "a touchpad scrolls by its pixels";
    EXPECT_EQ(window.wheels, 0);
}

TEST_F(ScrollViewTest, EveryWheelIsTakenAlsoAtEitherEnd)
{
    struct Case {
        const char* name;
        double documentHeight;
        double startOffset;
        QPoint angleDelta;
        double expectedOffset;
    };
    const double bottom = kDocumentHeight - kViewHeight;
    const Case cases[] = {
        {"up at the top", kDocumentHeight, 0, QPoint(0, 120), 0},
        {"down at the bottom", kDocumentHeight, bottom, QPoint(0, -120), bottom},
        {"past the bottom", kDocumentHeight, bottom - 10, QPoint(0, -1200), bottom},
        {"a document that fits", 100, 0, QPoint(0, -120), 0},
        {"sideways", kDocumentHeight, 100, QPoint(-120, 0), 100},
    };
    for (const Case& c : cases) {
        // The height is set before the offset because the range depends on it: the 100-point
        // document allows only 0, and the next case needs 100 again.
        document->setFrame(QRectF(0, 0, kViewWidth, c.documentHeight));
        scrollView->scrollPoint(QPointF(0, c.startOffset));
        window.wheels = 0;

        // One wheel goes to the document and one to the scroll view around it, so the offset has
        // to hold after both. "past the bottom" starts at 690; ten notches would add 400, but it
        // stops at 700.
        wheel(*document, c.angleDelta);
        wheel(*scrollView, c.angleDelta);

        EXPECT_DOUBLE_EQ(offset(), c.expectedOffset) << c.name;
        EXPECT_EQ(window.wheels, 0) << c.name << ": no wheel reaches the view behind";
    }
}

TEST_F(ScrollViewTest, InsetsKeepTheDocumentAndTheScrollerClearOfTheEdges)
{
    // The list's insets: its content centred with side insets, the scroller pushed back to the edge.
    scrollView->setContentInsets(QMarginsF(30, 15, 30, 70));
    // The right inset of 30 would hold the scroller back at x = 170; -30 cancels it and lets it
    // reach 200. Top and bottom stay at 15 and 300 - 70 = 230.
    scrollView->setScrollerInsets(QMarginsF(-30, 0, -30, 0));

    EXPECT_EQ(document->mapTo(scrollView, QPoint(0, 0)), QPoint(30, 15)) << "a document at its top stays there";
    const QRectF scroller = scrollView->verticalScroller()->frame();
    EXPECT_DOUBLE_EQ(scroller.right(), kViewWidth);
    EXPECT_DOUBLE_EQ(scroller.top(), 15);
    EXPECT_DOUBLE_EQ(scroller.bottom(), kViewHeight - 70);

    // A hundred notches ask for 4000 points. The offset stops at 1000 + 70 - 300 = 770, and on the
    // way back at -15, where the document's top stands 15 points below the view's.
    wheel(*scrollView, QPoint(0, -12000));
    EXPECT_EQ(documentTopOnScreen() + kDocumentHeight, kViewHeight - 70) << "the end meets the bottom inset";
    wheel(*scrollView, QPoint(0, 12000));
    EXPECT_EQ(documentTopOnScreen(), 15);
    EXPECT_EQ(offset(), -15);
}

TEST_F(ScrollViewTest, ARectangleScrollsIntoViewByAsLittleAsItNeeds)
{
    scrollView->setContentInsets(QMarginsF(0, 10, 0, 20));
    struct Case {
        const char* name;
        double startOffset;
        QRectF rect;
        double expectedOffset;
    };
    // The rectangle that ends at 530 needs 530 + 20 - 300 = 250, and the one that begins at 200
    // needs 190. The last ends at 1020 and would need 740, but the range ends at 1000 + 20 - 300 =
    // 720.
    const Case cases[] = {
        {"already in view", 0, QRectF(0, 100, 1, 1), 0},
        {"below: its bottom meets the bottom inset", 0, QRectF(0, 500, 1, 30), 530 + 20 - kViewHeight},
        {"above: its top meets the top inset", 600, QRectF(0, 200, 1, 30), 200 - 10},
        {"past the end: as far as the document goes", 0, QRectF(0, 990, 1, 30), kDocumentHeight + 20 - kViewHeight},
    };
    for (const Case& c : cases) {
        scrollView->contentView()->scrollToPoint(QPointF(0, c.startOffset));
        scrollView->scrollRectToVisible(c.rect);
        EXPECT_DOUBLE_EQ(offset(), c.expectedOffset) << c.name;
    }
}

TEST_F(ScrollViewTest, TheOverlayScrollerFollowsAndDrivesTheDocument)
{
    Scroller& scroller = *scrollView->verticalScroller();
    EXPECT_FALSE(scroller.isHidden());
    EXPECT_EQ(scroller.maximum(), kDocumentHeight - kViewHeight);
    EXPECT_DOUBLE_EQ(scroller.frame().width(), Scroller::overlayWidth);
    EXPECT_DOUBLE_EQ(document->frame().width(), kViewWidth) << "the scroller takes no room from the content";

    wheel(*scrollView, QPoint(0, -120));
    EXPECT_EQ(scroller.value(), ScrollView::wheelStep);
    scroller.setValue(300);
    EXPECT_DOUBLE_EQ(offset(), 300);

    document->setFrame(QRectF(0, 0, kViewWidth, 100));
    EXPECT_TRUE(scroller.isHidden()) << "nothing to scroll, no scroller";
    EXPECT_DOUBLE_EQ(offset(), 0) << "a shrunk document scrolls back into range";

    // The taller document below has 700 points to scroll again, so only this switch can keep the
    // scroller hidden.
    scrollView->setHasVerticalScroller(false);
    document->setFrame(QRectF(0, 0, kViewWidth, kDocumentHeight));
    EXPECT_TRUE(scroller.isHidden());
}

TEST_F(ScrollViewTest, AnAutohidingScrollerFadesWhenIdleAndShowsAgainOnScrolling)
{
    scrollView->setAutohidesScrollers(true);
    Scroller& scroller = *scrollView->verticalScroller();
    wheel(*scrollView, QPoint(0, -120));
    EXPECT_EQ(scroller.alpha(), 1);

    // alpha() reaches 0 after an idle spell on the real event loop; presentationAlpha() is read
    // once the manual animation has been advanced. After the next wheel it has to be 1 at once,
    // with no advance.
    ASSERT_TRUE(tests::runUntil([&] { return scroller.alpha() == 0; }, std::chrono::seconds(3)));
    animation.advance(1000);
    EXPECT_EQ(scroller.presentationAlpha(), 0);

    wheel(*scrollView, QPoint(0, -120));
    EXPECT_EQ(scroller.presentationAlpha(), 1);
}

TEST_F(ScrollViewTest, AScrolledDocumentLooksScrolled)
{
    scrollView->setContentInsets(QMarginsF(0, 15, 0, 0));
    scrollView->setVerticalScroller(new Scroller);
    scrollView->scrollPoint(QPointF(0, 250));
    const QImage shot = scrollView->grab().toImage();
    shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ScrollView-scrolled.png")));
    // The document's point 250 stands at the content area's top, 15 points down: band 3 begins at 65.
    EXPECT_EQ(shot.pixelColor(100, 60), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(100, 70), QColor(0xdd, 0xdd, 0xee));
    // Band 3 has a lightness of about 229 here, so a value below 200 can only come from something
    // drawn over the document.
    EXPECT_LT(QColor(shot.pixel(kViewWidth - 5, 130)).lightness(), 200) << "the knob stands at the trailing edge";
}

} // namespace
