/*
 * Checks small controls by sending them events and by reading pixels from their rendered images,
 * and checks the functions that place pictures and titles by plain arithmetic. Each test builds
 * its own widgets, mostly on a KTView whose background makes the drawing stand out. The helpers do
 * the shared work: render() returns a picture and saves a copy, mouse() and type() send input, and
 * inkRows() finds the rows in which something is drawn. Events are delivered directly, so their
 * effect can be checked on the next line.
 */
#include "toolkit/KTBorderlessPopUpButton.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTImage.h"
#include "toolkit/KTPlaceholderView.h"
#include "toolkit/KTScroller.h"
#include "toolkit/KTSearchTextField.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTVerticallyCenteredButtonCell.h"
#include "toolkit/KTVerticallyCenteredTextField.h"
#include "toolkit/KTVerticallyCenteredTextFieldCell.h"
#include "toolkit/KTView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace {

// Its lightness is 138, the base from which the scroller's knob has to differ by more than 30.
const QColor kPurple(0x7f, 0x73, 0xa1);

// The test works on the returned image; the file, saved beside the test program, is for looking
// at, and a failed save goes unnoticed.
QImage render(QWidget& widget, const QString& name)
{
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    image.save(QDir(QCoreApplication::applicationDirPath()).filePath(name + QStringLiteral(".png")));
    return image;
}

void type(QWidget& widget, const QString& text)
{
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&widget, &press);
    }
}

// The buttons argument is the state after the event: LeftButton while pressing and dragging,
// NoButton for the release.
void mouse(QWidget& widget, QEvent::Type type, QPointF position, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, position, widget.mapToGlobal(position), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

int lightness(const QImage& image, int x, int y)
{
    // QColor made from a pixel value ignores its alpha, so a transparent pixel is judged by its
    // colour part alone.
    return QColor(image.pixel(x, y)).lightness();
}

// The rows of the image holding any pixel much darker than its corner, the background.
std::pair<int, int> inkRows(const QImage& image)
{
    // The top left pixel is taken as the background, so nothing may be drawn there.
    const int background = lightness(image, 0, 0);
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A difference counts in both directions, so light text on a dark ground is found as
            // well. The limit of 60 leaves out faint shades.
            if (std::abs(lightness(image, x, y) - background) > 60) {
                first = first < 0 ? y : first;
                last = y;
                // Leaves the column loop only: one marked pixel settles a row, and the search goes
                // on with the next.
                break;
            }
        }
    }
    // Both values are -1 if no row holds any ink.
    return {first, last};
}

struct TargetCase {
    QSizeF image;
    QRectF rect;
    QRectF expected;
};

TEST(KTImageTest, KeepsItsAspectAndIsCentredOnTheRectangle)
{
    // The picture is scaled to cover the rectangle, by the larger of the two ratios. For 200 x 100
    // on 50 x 50 that is 0.5, giving 100 x 50 and a left edge of (50 - 100) / 2 = -25. For 300 x
    // 100 on 40 x 25 it is 0.25, giving a width of 75 and a left edge of -17.5, which becomes the
    // whole number -18.
    const TargetCase cases[] = {
        {{200, 100}, {0, 0, 50, 50}, {-25, 0, 100, 50}},   {{200, 100}, {7, 9, 200, 100}, {7, 9, 200, 100}},
        {{100, 200}, {10, 20, 50, 50}, {10, -5, 50, 100}}, {{30, 30}, {0, 0, 60, 40}, {0, -10, 60, 60}},
        {{300, 100}, {0, 0, 40, 25}, {-18, 0, 75, 25}},
    };
    for (const TargetCase& test : cases) {
        EXPECT_EQ(KTImage::targetRect(test.image, test.rect), test.expected)
            << test.image.width() << " x " << test.image.height();
    }
}

TEST(KTImageTest, DrawsTheWholePictureIntoTheTarget)
{
    QImage halves(200, 100, QImage::Format_ARGB32);
    halves.fill(Qt::red);
    // The temporary painter ends with this statement, so the picture is finished before it is
    // wrapped in an image.
    QPainter(&halves).fillRect(100, 0, 100, 100, Qt::blue);
    const KTImage image{platform::ui::Image(halves)};

    QImage canvas(100, 50, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // Shows that the painter's opacity has no influence: the colours expected below are full red
    // and blue.
    painter.setOpacity(0.2);
    image.drawInRect(painter, QRectF(25, 0, 50, 50));
    // The painter has to let go of the canvas before its pixels are read.
    painter.end();

    // Drawn over (0, 0, 100, 50), opaque: red on the left, blue on the right, edge to edge.
    EXPECT_EQ(canvas.pixelColor(2, 25), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(45, 25), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(55, 25), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(97, 25), QColor(Qt::blue));
}

// A scroller over a purple screen, with as much content below as is shown.
class KTScrollerTest : public ::testing::Test {
protected:
    KTScrollerTest()
    {
        screen.resize(40, 200);
        screen.setBackgroundColor(kPurple);
        scroller.setParent(&screen);
        scroller.setGeometry(29, 0, scroller.sizeHint().width(), 200);
        scroller.setRange(0, 200);
        // With a range of 200 and a page of 200 the knob takes 200 / 400 of the track, so it
        // covers 100 of the 200 points and can travel the other 100.
        scroller.setPageStep(200);
        screen.show();
    }

    KTView screen;
    // Declared after the screen and so destroyed before it; otherwise the screen, as its Qt
    // parent, would try to delete an object that isn't on the heap.
    KTScroller scroller;
};

TEST_F(KTScrollerTest, IsAThinLightKnobOverAClearTrack)
{
    EXPECT_EQ(scroller.orientation(), Qt::Vertical);
    EXPECT_LE(scroller.sizeHint().width(), 12);

    const QImage shot = render(screen, QStringLiteral("KTScroller"));
    const int knobX = 29 + scroller.width() / 2;
    EXPECT_GT(lightness(shot, knobX, 50), kPurple.lightness() + 30);
    // Row 170 lies below the knob, which at value 0 ends near 100, so the background shows through
    // the track.
    EXPECT_EQ(shot.pixelColor(knobX, 170), kPurple);
    // Column 29 is the scroller's left edge, beside the knob, which is narrower than the widget.
    EXPECT_EQ(shot.pixelColor(29, 50), kPurple);
}

TEST_F(KTScrollerTest, DraggingTheKnobScrollsWhereItIsDrawn)
{
    const QPointF knob(scroller.width() / 2.0, 50);
    mouse(scroller, QEvent::MouseButtonPress, knob, Qt::LeftButton);
    // Moving by 100 uses up the knob's whole travel, so the value must reach its maximum of 200.
    mouse(scroller, QEvent::MouseMove, knob + QPointF(0, 100), Qt::LeftButton);
    mouse(scroller, QEvent::MouseButtonRelease, knob + QPointF(0, 100), Qt::NoButton);
    EXPECT_EQ(scroller.value(), 200);

    const QImage shot = render(screen, QStringLiteral("KTScroller-scrolled"));
    const int knobX = 29 + scroller.width() / 2;
    EXPECT_EQ(shot.pixelColor(knobX, 20), kPurple);
    EXPECT_GT(lightness(shot, knobX, 170), kPurple.lightness() + 30);
}

TEST(KTBorderlessPopUpButtonTest, ShowsItsBorderOnlyWhileTheMouseIsInside)
{
    KTView screen;
    screen.resize(140, 40);
    screen.setBackgroundColor(Qt::white);
    KTBorderlessPopUpButton button;
    button.setParent(&screen);
    button.addItems({QStringLiteral("Tomorrow"), QStringLiteral("Next week")});
    button.setGeometry(QRect(QPoint(10, 5), button.sizeHint()));
    screen.show();
    // The middle of the left edge, where a border would be drawn but the title isn't.
    const QPoint edge(10, 5 + button.height() / 2);

    EXPECT_FALSE(button.isBorderShown());
    EXPECT_EQ(render(screen, QStringLiteral("KTBorderlessPopUpButton")).pixelColor(edge), QColor(Qt::white));

    // Entering is simulated by the event itself, so the result doesn't depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isBorderShown());
    const QImage hovered = render(screen, QStringLiteral("KTBorderlessPopUpButton-hovered"));
    // White is 255, so even a faint border line is enough.
    EXPECT_LT(lightness(hovered, edge.x(), edge.y()), 245);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isBorderShown());
    EXPECT_EQ(render(screen, QStringLiteral("KTBorderlessPopUpButton")).pixelColor(edge), QColor(Qt::white));

    // The title is the current item's, drawn inside the button.
    const auto [first, last] = inkRows(render(button, QStringLiteral("KTBorderlessPopUpButton-alone")));
    // The border is hidden again at this point, so the ink that is found belongs to the title and
    // its arrow, not to the frame.
    EXPECT_GT(first, 2);
    EXPECT_LT(last, button.height() - 3);
    EXPECT_EQ(button.currentText(), QStringLiteral("Tomorrow"));
}

TEST(KTVerticallyCenteredButtonCellTest, CentresTheTitleOrEndsItAtTheBoundsWhenTaller)
{
    const QFont font = KTFont::appFontOfSize(13);
    const QString title = QStringLiteral("Every day");
    // Measured at 92, the width of the title rectangles below, because the width decides how the
    // text wraps.
    const double h = KTHelpers::_rectForText(title, font, 92, std::nullopt).height();
    ASSERT_GT(h, 0);
    const QRectF bounds(0, 10, 100, 40);

    // The title is centred in the bounds, whose top of 10 is added. An empty title has a height of
    // 0 and so lands at (40 - 0) * 0.5 + 10 = 30.
    EXPECT_EQ(KTVerticallyCenteredButtonCell::titleRectForBounds(bounds, QRectF(4, 12, 92, 36), title, font),
              QRectF(4, (40 - h) * 0.5 + 10, 92, h));
    EXPECT_EQ(KTVerticallyCenteredButtonCell::titleRectForBounds(bounds, QRectF(4, 12, 92, h - 2), title, font),
              QRectF(4, 40 - h, 92, h));
    EXPECT_EQ(KTVerticallyCenteredButtonCell::titleRectForBounds(bounds, QRectF(4, 12, 92, 36), {}, font),
              QRectF(4, 30, 92, 0));
}

TEST(KTVerticallyCenteredTextFieldCellTest, MovesOnlyARectangleTallerThanTheText)
{
    const QFont font = KTFont::appFontOfSize(13);
    const QString value = QStringLiteral("Repeat");
    const double h = KTHelpers::_rectForText(value, font, 120, std::nullopt).height();
    ASSERT_GT(h, 0);

    const QRectF centred = KTVerticallyCenteredTextFieldCell::titleRectForBounds(QRectF(0, 0, 120, 40),
                                                                                 QRectF(0, 0, 120, 40), value, font);
    // The top is rounded up to a whole point, while the height stays exactly that of the text.
    EXPECT_EQ(centred, QRectF(0, std::ceil((40 - h) / 2), 120, h));

    // One point too low for the text, so the rectangle must come back unchanged.
    const QRectF tight(0, 3, 120, h - 1);
    EXPECT_EQ(KTVerticallyCenteredTextFieldCell::titleRectForBounds(QRectF(0, 0, 120, 40), tight, value, font), tight);
}

TEST(KTVerticallyCenteredTextFieldTest, DrawsItsTextInTheMiddleAndWhiteWhenHighlightedOnDark)
{
    KTView screen;
    screen.resize(120, 40);
    screen.setBackgroundColor(Qt::black);
    KTVerticallyCenteredTextField field;
    field.setParent(&screen);
    field.setGeometry(0, 0, 120, 40);
    field.setFont(KTFont::appFontOfSize(13));
    field.setText(QStringLiteral("Repeat"));
    QPalette colours = field.palette();
    // A lightness of 32 against black stays below the limit of 60 in inkRows(), so this text
    // counts as no ink.
    colours.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    field.setPalette(colours);
    screen.show();

    const QRectF title = field.titleRect();
    EXPECT_EQ(title.top(), std::ceil((40 - title.height()) / 2));

    // Dark text on black shows nothing; highlighted on a dark background it turns white.
    EXPECT_EQ(inkRows(render(screen, QStringLiteral("KTVerticallyCenteredTextField-dark"))).first, -1);
    field.cell().setHighlighted(true);
    field.cell().setBackgroundStyle(KTVerticallyCenteredTextFieldCell::BackgroundStyle::Dark);
    const auto [first, last] = inkRows(render(screen, QStringLiteral("KTVerticallyCenteredTextField-highlighted")));
    // Stops the test if nothing was drawn, as the comparisons below would then work on -1.
    ASSERT_GE(first, 0);
    EXPECT_GE(first, title.top());
    EXPECT_LE(last, title.bottom());
    // The letters don't fill their line evenly, the p for one reaching below the others, so their
    // middle may be up to 4 off the field's.
    EXPECT_NEAR((first + last) / 2.0, 20, 4);

    // The cell is still highlighted here: white text takes both the highlight and the dark
    // background.
    field.cell().setBackgroundStyle(KTVerticallyCenteredTextFieldCell::BackgroundStyle::Normal);
    EXPECT_EQ(inkRows(render(screen, QStringLiteral("KTVerticallyCenteredTextField-light"))).first, -1);
}

TEST(KTSearchTextFieldTest, TakesTypedTextAndClearsItWithItsButton)
{
    KTSearchTextField field;
    field.resize(200, 24);
    field.show();
    field.setFocus();

    type(field, QStringLiteral("milk"));
    EXPECT_EQ(field.text(), QStringLiteral("milk"));
    render(field, QStringLiteral("KTSearchTextField"));

    // The clear button is the one at the trailing end.
    QToolButton* clear = nullptr;
    for (QToolButton* button : field.findChildren<QToolButton*>()) {
        // Hidden buttons are skipped, and of the visible ones the furthest to the right wins. The
        // text typed above matters, since the clear button is looked for while the field has
        // something to clear.
        clear = button->isVisible() && (!clear || button->x() > clear->x()) ? button : clear;
    }
    ASSERT_NE(clear, nullptr);
    EXPECT_GT(clear->x(), field.width() / 2);
    clear->click();
    EXPECT_TRUE(field.text().isEmpty());

    // Empty, the field still shows its magnifier at the front.
    const QImage empty = render(field, QStringLiteral("KTSearchTextField-empty"));
    // Just columns 4 to 23 are examined, and the first of them at the top serves as the
    // background.
    EXPECT_GE(inkRows(empty.copy(4, 0, 20, empty.height())).first, 0);
}

// A text view of a fixed width with a placeholder, in the font and colour the screens give it.
class KTTextViewPlaceholderViewTest : public ::testing::Test {
protected:
    KTTextViewPlaceholderViewTest()
    {
        window.setFrame(QRectF(0, 0, 300, 200));
        window.addSubview(textView);
        textView.pin(platform::ui::Attribute::Leading, window, 10);
        textView.pin(platform::ui::Attribute::Top, window, 10);
        textView.pinWidth(200);
        textView.setFont(KTFont::appFontOfSize(15));
        textView.onSetPlacehoder(QStringLiteral("Notes"));
        textView.onSetPlaceholderColor(QColor(0x99, 0x99, 0x99));
        window.show();
    }

    KTView window;
    // A member, not a heap object, so it has to be declared after the window and destroyed before
    // the window could delete it as a child.
    KTTextView textView;
};

TEST_F(KTTextViewPlaceholderViewTest, ANewPlaceholderViewTakesTheOldOnesPlace)
{
    // A QPointer turns null when its object is destroyed, which tells a deleted view from one that
    // was merely detached.
    const QPointer<KTPlaceholderView> old = textView.placeholderView();
    auto* replacement = new KTPlaceholderView;
    textView.setPlaceholderView(replacement);
    window.layoutSubtreeIfNeeded();

    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(textView.placeholderView(), replacement);
    EXPECT_EQ(replacement->parentWidget(), &textView);
    EXPECT_EQ(replacement->geometry(), textView.rect());
    // Text, font and colour were set before the replacement existed, so the text view has to carry
    // them over to the new placeholder.
    EXPECT_EQ(replacement->string(), QStringLiteral("Notes"));
    EXPECT_EQ(replacement->font(), textView.font());
    EXPECT_EQ(replacement->palette().color(QPalette::Text), QColor(0x99, 0x99, 0x99));
    EXPECT_TRUE(replacement->isVisible());
    render(window, QStringLiteral("KTTextView-placeholderView"));

    textView.setFocus();
    type(textView, QStringLiteral("x"));
    EXPECT_FALSE(replacement->isVisible());
}

TEST_F(KTTextViewPlaceholderViewTest, WithoutAPlaceholderViewNothingIsShown)
{
    // Null is a valid argument: the old placeholder goes and none takes its place. The setters and
    // the typing that follow must cope with that.
    textView.setPlaceholderView(nullptr);
    EXPECT_EQ(textView.placeholderView(), nullptr);
    EXPECT_TRUE(textView.findChildren<KTPlaceholderView*>().isEmpty());

    textView.onSetPlacehoder(QStringLiteral("Title"));
    textView.setFont(KTFont::appFontOfSize(13));
    textView.setFocus();
    type(textView, QStringLiteral("x"));
    EXPECT_EQ(textView.string(), QStringLiteral("x"));
}

} // namespace
