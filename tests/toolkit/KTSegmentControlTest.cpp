/*
 * Drives a two-segment control in a shown window, through mouse events sent straight to its
 * buttons and through its setters, and compares the outcome with frames, checked states and
 * rendered pixels. A click passes from a button to the control, which updates its selection and
 * then calls the delegate; a selection set in code moves the bar but skips the delegate. The
 * fixture builds window, control and delegate anew for each test. Frames follow from a layout
 * pass, so layOut() stands between a change and the geometry read after it, except where an
 * animated change is checked at once.
 */
#include "toolkit/KTSegmentControl.h"

#include "toolkit/KTButton.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTSegmentControlDelegate.h"
#include "toolkit/KTView.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/ManualAnimationScope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QObject>

namespace {

using platform::ui::View;

// The origin of (20, 20) is added again wherever a control position is looked up as a window
// pixel, and the width of 300 puts the boundary between the segments at 150. The numbers in the
// tests below depend on both.
const QRectF kControlFrame(20, 20, 300, 44);

class RecordingDelegate : public QObject, public KTSegmentControlDelegate {
public:
    // Asks the control for its selection during the call, so lastSelection also proves that the
    // new index is in place before the delegate is told.
    void didChangeSegment(KTSegmentControl& control) override
    {
        ++changes;
        lastSelection = control.selectedSegment();
    }

    int changes = 0;
    // Starts at a value that is no segment here, so a call that never came can't pass for a
    // selection of 0 or 1.
    std::uint64_t lastSelection = 99;
};

void click(QWidget& widget)
{
    const QPointF centre = QRectF(widget.rect()).center();
    const QPointF global = widget.mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    // Qt reports the buttons still held after the event, hence LeftButton for the press and
    // NoButton for the release.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

class KTSegmentControlTest : public ::testing::Test {
protected:
    KTSegmentControlTest()
    {
        window.setFrame(QRectF(0, 0, 340, 84));
        window.setBackgroundColor(KTColor::colorFromHexString(QStringLiteral("#7f73a1")));
        control = new KTSegmentControl;
        window.addSubview(*control);
        control->setFrame(kControlFrame);
        control->setDelegate(&delegate);
        window.show();
        // Gives the buttons and the bar their first frames; the first test reads them without a
        // layout of its own.
        control->layoutSubtreeIfNeeded();
    }

    QRectF bar() const { return control->activeSegmentIndicator().frame(); }
    double barCentre() const { return bar().center().x(); }
    double centreOf(KTButton& button) const { return button.frame().center().x(); }

    // Lays out as the next turn of the main queue would.
    void layOut() { control->layoutSubtreeIfNeeded(); }

    // The titles come from the application's string tables.
    tests::ApplicationBundleScope bundle;
    // Built after the bundle scope, so the string tables are in place before the constructor body
    // creates the control that shows titles from them.
    KTView window;
    KTSegmentControl* control;
    // Destroyed before the window, as members go in reverse order.
    RecordingDelegate delegate;
};

TEST_F(KTSegmentControlTest, startsOnTheLeftSegmentWithAThreePointWhiteBarUnderIt)
{
    EXPECT_EQ(control->selectedSegment(), 0u);
    EXPECT_EQ(control->leftButton().frame(), QRectF(0, 0, 150, 44));
    EXPECT_EQ(control->rightButton().frame(), QRectF(150, 0, 150, 44));
    // The bar rests on the bottom edge: a height of 44 less 3 gives a top of 41.
    EXPECT_EQ(bar(), QRectF(0, 41, 150, 3));
    EXPECT_TRUE(control->leftButton().isChecked());
    EXPECT_FALSE(control->rightButton().isChecked());
    EXPECT_EQ(control->activeSegmentIndicator().backgroundColor(), QColor(Qt::white));
    // The getter reports an unset colour as invalid, although the bar itself is white by default.
    EXPECT_FALSE(control->indicatorColor().isValid());
    EXPECT_EQ(control->leftButton().text(), "UPCOMING");
    EXPECT_EQ(control->rightButton().text(), "COMPLETED");
}

TEST_F(KTSegmentControlTest, movesItsIndicatorAndTellsItsDelegateOncePerPress)
{
    click(control->rightButton());
    layOut();
    EXPECT_EQ(delegate.changes, 1);
    EXPECT_EQ(delegate.lastSelection, 1u);
    EXPECT_EQ(control->selectedSegment(), 1u);
    EXPECT_TRUE(control->rightButton().isChecked());
    EXPECT_FALSE(control->leftButton().isChecked());
    EXPECT_EQ(barCentre(), centreOf(control->rightButton()));

    // The selected segment pressed again: still selected, and the delegate hears of it.
    click(control->rightButton());
    layOut();
    EXPECT_EQ(delegate.changes, 2);
    EXPECT_TRUE(control->rightButton().isChecked());
    EXPECT_EQ(barCentre(), centreOf(control->rightButton()));

    click(control->leftButton());
    layOut();
    EXPECT_EQ(delegate.changes, 3);
    EXPECT_EQ(delegate.lastSelection, 0u);
    EXPECT_TRUE(control->leftButton().isChecked());
    EXPECT_FALSE(control->rightButton().isChecked());
    EXPECT_EQ(barCentre(), centreOf(control->leftButton()));
}

TEST_F(KTSegmentControlTest, selectionSetInCodeMovesTheBarWithoutTellingTheDelegate)
{
    struct Case {
        std::uint64_t index;
        bool leftOn;
        bool rightOn;
        bool underRight;
    };
    // Index 2 has no button: it is kept as the selection and turns both buttons off, while the bar
    // goes under the right one.
    for (const Case& c : {Case{1, false, true, true}, Case{0, true, false, false}, Case{2, false, false, true}}) {
        SCOPED_TRACE(c.index);
        control->onSetSelectedSegment(c.index);
        layOut();
        EXPECT_EQ(control->selectedSegment(), c.index);
        EXPECT_EQ(control->leftButton().isChecked(), c.leftOn);
        EXPECT_EQ(control->rightButton().isChecked(), c.rightOn);
        EXPECT_EQ(barCentre(), centreOf(c.underRight ? control->rightButton() : control->leftButton()));
    }
    EXPECT_EQ(delegate.changes, 0);
}

TEST_F(KTSegmentControlTest, barStaysUnderTheSelectedButtonWhenTheControlResizes)
{
    control->onSetSelectedSegment(1);
    layOut();
    control->setFrame(QRectF(kControlFrame.topLeft(), QSizeF(201, 30)));
    layOut();
    // An odd width makes the rounding visible: 201 / 2 gives buttons of 100.5, and the bar is then
    // moved by 101, not by 100.5.
    EXPECT_EQ(control->rightButton().frame().width(), 100.5);
    // The offset is the left button's width rounded up to a whole point.
    EXPECT_EQ(barCentre(), centreOf(control->leftButton()) + 101);
    EXPECT_EQ(bar().bottom(), 30);
    EXPECT_EQ(bar().width(), 100.5);
}

TEST_F(KTSegmentControlTest, slidesOnlyWhenAskedTo)
{
    // Has to exist before the animated change below, which is then stepped by advance().
    tests::ManualAnimationScope animation;
    control->onSetSelectedSegment(1);
    layOut();
    EXPECT_EQ(control->activeSegmentIndicator().presentationFrame(), bar()) << "jumps without animation";

    control->setShouldAnimateSegmentChange(true);
    control->onSetSelectedSegment(0);
    // The frame is at its destination as soon as the selection is set; what travels is
    // presentationFrame(), read after each step.
    EXPECT_EQ(barCentre(), centreOf(control->leftButton()));
    animation.advance(100);
    const double halfway = control->activeSegmentIndicator().presentationFrame().center().x();
    EXPECT_GT(halfway, centreOf(control->leftButton()));
    EXPECT_LT(halfway, centreOf(control->rightButton()));
    // After 100 and 150, 250 in all, the slide is over and both frames agree again.
    animation.advance(150);
    EXPECT_EQ(control->activeSegmentIndicator().presentationFrame(), bar());
}

TEST_F(KTSegmentControlTest, takesAnIndicatorColourAndHeight)
{
    // Zero means that no height was set: the bar is still 3 high in that state, as the first test
    // shows.
    EXPECT_EQ(control->activeIndicatorHeight(), 0u);
    control->onSetIndicatorHeight(2);
    const QColor purple = KTColor::colorFromHexString(QStringLiteral("#595572"));
    control->onSetIndicatorColor(purple);
    layOut();
    EXPECT_EQ(control->activeIndicatorHeight(), 2u);
    EXPECT_EQ(bar(), QRectF(0, 42, 150, 2));
    EXPECT_EQ(control->indicatorColor(), purple);
    EXPECT_EQ(control->activeSegmentIndicator().backgroundColor(), purple);
}

TEST_F(KTSegmentControlTest, handsFocusToItsLeftButton)
{
    control->setFocus();
    // Asked of the window and not of the application, because focusWidget() on a window doesn't
    // need that window to be active.
    EXPECT_EQ(window.focusWidget(), &control->leftButton());
}

TEST_F(KTSegmentControlTest, delegateIsDroppedWhenItGoes)
{
    {
        RecordingDelegate shortLived;
        control->setDelegate(&shortLived);
    }
    // The control must not keep a dangling pointer: the delegate was destroyed at the closing
    // brace while still set, and the click below has to work without one.
    EXPECT_EQ(control->delegate(), nullptr);
    click(control->rightButton());
    EXPECT_EQ(control->selectedSegment(), 1u);
}

TEST_F(KTSegmentControlTest, rendersTitlesAndBar)
{
    control->onSetSelectedSegment(1);
    layOut();
    // Pixels match view points one to one only at a device pixel ratio of 1, which the coordinates
    // below assume.
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("segment-control.png")));
    // The bar is white under the right half and absent under the left.
    EXPECT_EQ(image.pixelColor(20 + 225, 20 + 42), QColor(Qt::white));
    // Control point (75, 42) lies within the bar's strip from 41 to 44, but in the left half, so
    // the window's background shows through.
    EXPECT_EQ(image.pixelColor(20 + 75, 20 + 42), window.backgroundColor());
    // The selected button draws no panel of its own.
    EXPECT_EQ(image.pixelColor(20 + 160, 20 + 5), window.backgroundColor());
    // Some white title text in each half.
    const auto hasWhite = [&image](int left) {
        // Rows 30 to 53 end above the bar, which begins at window row 61, so the white bar can't
        // be mistaken for title text.
        for (int x = left; x < left + 150; ++x) {
            for (int y = 20 + 10; y < 20 + 34; ++y) {
                // The background #7f73a1 has a lightness of 138, far below this limit, so only
                // nearly white pixels count.
                if (image.pixelColor(x, y).lightness() > 230) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(hasWhite(20));
    EXPECT_TRUE(hasWhite(170));
}

} // namespace
