/*
 * Checks a text view that derives its height from its text, and the way it handles keys, its
 * delegate and its placeholder. Key events sent to the view edit the text, which updates the
 * placeholder and tells the delegate; Return and Tab are put to the delegate first. Expected
 * heights are multiples of one line, measured with the view's own font, so no pixel height is
 * written down. The fixture's height() runs a layout pass before it reads the frame, since a new
 * text shows there only after layout.
 */
#include "toolkit/KTTextView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/TextLayout.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTPlaceholderView.h"
#include "toolkit/KTTextViewDelegate.h"
#include "toolkit/KTView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QScrollBar>

#include <cmath>
#include <limits>

namespace {

constexpr double kWidth = 200;
constexpr double kFontSize = 13;

// Records what the text view tells it and answers Return as told.
class RecordingDelegate : public QObject, public KTTextViewDelegate {
public:
    void controlTextDidChange(KTTextView& textView, const platform::Notification& notification) override
    {
        // Counted before the fatal assertion, which leaves this function on failure and so guards
        // the dereference after it.
        ++changes;
        ASSERT_NE(notification.objectAs<KTTextView*>(), nullptr);
        EXPECT_EQ(*notification.objectAs<KTTextView*>(), &textView);
    }
    void shouldSelectNextKeyView() override { ++nextKeyViews; }
    bool shouldContinueOnPressReturn(KTTextView&) override
    {
        ++returnQuestions;
        return continueOnReturn;
    }

    // Counts edits made through key events; text set in code leaves it unchanged.
    int changes = 0;
    int nextKeyViews = 0;
    int returnQuestions = 0;
    // True by default, so a recorder lets Return insert a break unless a test says otherwise.
    bool continueOnReturn = true;
};

double oneLineHeight(const QFont& font)
{
    platform::ui::AttributedString line(QStringLiteral("A"));
    line.setFont(font);
    // An infinite width rules out wrapping, so the result is the height of exactly one line.
    return platform::ui::TextLayout::boundingRect(line, std::numeric_limits<double>::infinity()).height();
}

// The text argument is what gets inserted; a key such as Backspace acts through its code and needs
// none.
void press(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&widget, &event);
}

void type(QWidget& widget, const QString& text)
{
    for (const QChar character : text) {
        // The key code is the same for every character, because the inserted character comes from
        // the event's text.
        press(widget, Qt::Key_A, Qt::NoModifier, QString(character));
    }
}

// A window holding a text view whose width is pinned, as the screens place it.
class KTTextViewTest : public ::testing::Test {
protected:
    KTTextViewTest()
    {
        window.setFrame(QRectF(0, 0, 300, 400));
        window.addSubview(textView);
        textView.pin(platform::ui::Attribute::Leading, window, 10);
        textView.pin(platform::ui::Attribute::Top, window, 10);
        // Just the width and two edges are pinned, which leaves the height to the view.
        textView.pinWidth(kWidth);
        textView.setFont(KTFont::appFontOfSize(kFontSize));
        // Must follow setFont, as the line height depends on the font the view really uses.
        line = oneLineHeight(textView.font());
        window.show();
        window.layoutSubtreeIfNeeded();
    }

    double height()
    {
        window.layoutSubtreeIfNeeded();
        return textView.frame().height();
    }

    KTView window;
    KTTextView& textView = *new KTTextView;
    // Goes before the window at teardown, as it is declared later.
    RecordingDelegate delegate;
    double line = 0;
};

TEST_F(KTTextViewTest, MeasuresEmptyTextAsOneLineAndATrailingBreakAsOneMore)
{
    const double width = kWidth;
    const QFont font = textView.font();
    EXPECT_DOUBLE_EQ(textView._rectForText(QString(), font, width, std::nullopt).height(), line);
    const double plain = textView._rectForText(QStringLiteral("Buy milk"), font, width, std::nullopt).height();
    const double broken = textView._rectForText(QStringLiteral("Buy milk\n"), font, width, std::nullopt).height();
    EXPECT_DOUBLE_EQ(plain, line);
    // A break at the end counts as a further line even though no character follows it.
    EXPECT_DOUBLE_EQ(broken, 2 * line);
}

TEST_F(KTTextViewTest, CapsTheMeasuredHeightAtTheLineLimit)
{
    const QString tenLines = QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    const struct {
        unsigned cap;
        int lines;
    } cases[] = {{0, 10}, {3, 3}, {1, 1}, {12, 10}};
    // A cap of 0 means no limit, and a cap above the real number of lines, 12 against 10, changes
    // nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        textView.setMaximumNumberOfLines(c.cap);
        EXPECT_NEAR(textView._rectForText(tenLines, textView.font(), kWidth, std::nullopt).height(), c.lines * line,
                    1e-6);
    }
}

TEST_F(KTTextViewTest, WidthPinnedViewGrowsLineByLineUpToItsCap)
{
    textView.setMaximumNumberOfLines(3);
    // The frame takes the measured height rounded up to a whole point.
    EXPECT_EQ(height(), std::ceil(line));
    textView.setFocus();
    type(textView, QStringLiteral("Call mum"));
    EXPECT_EQ(height(), std::ceil(line));
    for (int lines = 2; lines <= 5; ++lines) {
        // Shift makes Return insert a break without a question to a delegate, so each pass adds
        // one line.
        press(textView, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
        type(textView, QStringLiteral("x"));
        SCOPED_TRACE(lines);
        EXPECT_EQ(height(), std::ceil(std::min(lines, 3) * line));
    }
    EXPECT_EQ(textView.frame().width(), kWidth);

    // Deleting lines shrinks it again, and a long word wraps into lines of its own.
    textView.setString(QString());
    EXPECT_EQ(height(), std::ceil(line));
    textView.setMaximumNumberOfLines(0);
    // The cap is lifted first. The 80 letters have no space to break at, so the view has to wrap
    // inside the word.
    textView.setString(QString(80, QLatin1Char('w')));
    EXPECT_GT(height(), 2 * line);
}

TEST_F(KTTextViewTest, ShowsAllItMeasuredWithoutScrolling)
{
    textView.setString(QStringLiteral("one\ntwo\nthree\nfour"));
    const double measured = height();
    EXPECT_EQ(measured, std::ceil(4 * line));
    // Measuring and drawing must agree: if the document came out taller than the frame, the view
    // would scroll by a few points.
    EXPECT_LE(textView.document()->size().height(), measured);
    EXPECT_EQ(textView.verticalScrollBar()->maximum(), 0);
}

// A plain Return is put to the delegate, if there is one, and its no prevents the break. Shift
// skips that question but not allowsReturn. With returns disallowed, a plain Return is still asked
// about once, and even a yes inserts nothing.
TEST_F(KTTextViewTest, ReturnFollowsShiftTheDelegateAndAllowsReturn)
{
    const struct {
        const char* name;
        bool withDelegate;
        bool delegateContinues;
        bool allowsReturn;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        bool inserts;
        int questions;
    } cases[] = {
        {"delegate says no", true, false, true, Qt::NoModifier, Qt::Key_Return, false, 1},
        {"delegate says yes", true, true, true, Qt::NoModifier, Qt::Key_Return, true, 1},
        {"enter, delegate says no", true, false, true, Qt::KeypadModifier, Qt::Key_Enter, false, 1},
        {"shift is not asked about", true, false, true, Qt::ShiftModifier, Qt::Key_Return, true, 0},
        {"no delegate", false, false, true, Qt::NoModifier, Qt::Key_Return, true, 0},
        {"returns not allowed", true, true, false, Qt::NoModifier, Qt::Key_Return, false, 1},
        {"shift, returns not allowed", false, false, false, Qt::ShiftModifier, Qt::Key_Return, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new recorder, so its count starts at 0. It dies at the end of the pass,
        // and the next pass sets another delegate or none.
        RecordingDelegate recorder;
        recorder.continueOnReturn = c.delegateContinues;
        textView.setKtDelegate(c.withDelegate ? &recorder : nullptr);
        textView.setAllowsReturn(c.allowsReturn);
        textView.setString(QStringLiteral("Buy milk"));
        // The break is expected behind the text, so the cursor has to be there before the key is
        // sent.
        textView.moveCursor(QTextCursor::End);
        press(textView, c.key, c.modifiers, QStringLiteral("\r"));
        EXPECT_EQ(textView.string(), c.inserts ? QStringLiteral("Buy milk\n") : QStringLiteral("Buy milk"));
        EXPECT_EQ(recorder.returnQuestions, c.questions);
    }
}

TEST_F(KTTextViewTest, TabGoesToTheDelegateAndNeverInsertsATab)
{
    textView.setString(QStringLiteral("Buy"));
    textView.moveCursor(QTextCursor::End);
    press(textView, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    // Without a delegate the key is swallowed: the text stays as it was.
    EXPECT_EQ(textView.string(), QStringLiteral("Buy"));

    textView.setKtDelegate(&delegate);
    press(textView, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(textView.string(), QStringLiteral("Buy"));
    EXPECT_EQ(delegate.nextKeyViews, 1);
}

TEST_F(KTTextViewTest, PlaceholderFollowsTypingAndTextSetInCode)
{
    textView.onSetPlacehoder(QStringLiteral("Title"));
    textView.onSetPlaceholderColor(QColor(0xa8, 0xa8, 0xa8));
    textView.setKtDelegate(&delegate);
    KTPlaceholderView& placeholder = *textView.placeholderView();
    EXPECT_EQ(placeholder.string(), QStringLiteral("Title"));
    // isVisible() also depends on the ancestors, so this holds only because the fixture has shown
    // the window.
    EXPECT_TRUE(placeholder.isVisible());
    EXPECT_EQ(textView.textOrPlaceholder(), QStringLiteral("Title"));

    type(textView, QStringLiteral("a"));
    EXPECT_FALSE(placeholder.isVisible());
    EXPECT_EQ(delegate.changes, 1);
    // The text is empty again, so the placeholder returns, and the deletion counts as a second
    // change.
    press(textView, Qt::Key_Backspace);
    EXPECT_TRUE(placeholder.isVisible());
    EXPECT_EQ(delegate.changes, 2);

    // Text set in code moves the placeholder too, without a selection change for the delegate.
    textView.setString(QStringLiteral("Buy milk"));
    EXPECT_FALSE(placeholder.isVisible());
    textView.setString(QString());
    EXPECT_TRUE(placeholder.isVisible());
    EXPECT_EQ(delegate.changes, 2);

    // The placeholder covers the view and takes the view's font.
    window.layoutSubtreeIfNeeded();
    EXPECT_EQ(placeholder.frame(), textView.bounds());
    EXPECT_EQ(placeholder.font(), textView.font());
    EXPECT_EQ(placeholder.palette().color(QPalette::Text), QColor(0xa8, 0xa8, 0xa8));
    // Lets clicks on the placeholder pass through to the text view it covers.
    EXPECT_TRUE(placeholder.testAttribute(Qt::WA_TransparentForMouseEvents));
    window.setBackgroundColor(QColor(Qt::white));
    // The picture, with a margin of 4 around the view, is for looking at; no check reads it.
    window.grab(textView.geometry().adjusted(-4, -4, 4, 4))
        .save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KTTextView-placeholder.png")));
    textView.setString(QStringLiteral("Buy milk and bread\nCall mum about the weekend plans"));
    window.layoutSubtreeIfNeeded();
    window.grab(textView.geometry().adjusted(-4, -4, 4, 4))
        .save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KTTextView-text.png")));
}

TEST_F(KTTextViewTest, ForgetsADelegateThatIsGone)
{
    auto* gone = new RecordingDelegate;
    textView.setKtDelegate(gone);
    delete gone;
    EXPECT_EQ(textView.ktDelegate(), nullptr);
    // With the delegate gone, Return behaves as in the case without one and inserts the break.
    press(textView, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(textView.string(), QStringLiteral("\n"));
}

// The row beneath a label-like text view, recording the clicks that reach it.
class ClickRecorder : public KTView {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(KTTextViewClickTest, DisabledMouseEventsLetClicksReachTheRowBeneath)
{
    ClickRecorder row;
    row.setFrame(QRectF(0, 0, 200, 60));
    auto* label = new KTTextView;
    row.addSubview(*label);
    label->setFrame(QRectF(0, 0, 200, 60));
    label->setString(QStringLiteral("Water the plants"));
    row.show();

    // Given in the row's coordinates and mapped to whichever widget receives the click.
    const QPoint inside(20, 10);
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled);
        label->setDisableMouseEvents(disabled);
        // sendEvent does no hit testing, so the receiver is looked up here. childAt passes over
        // widgets that are transparent for mouse events and returns null when no child is left, in
        // which case the row itself is the target.
        QWidget* target = row.childAt(inside);
        if (!target) {
            target = &row;
        }
        const QPoint local = target->mapFrom(&row, inside);
        QMouseEvent click(QEvent::MouseButtonPress, local, target->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &click);
        // Qt hands an ignored press on to the parent, so 0 in the first pass shows that the label
        // kept it. The counter is never reset, which works because the pass expecting 0 comes
        // first.
        EXPECT_EQ(row.presses, disabled ? 1 : 0);
    }
}

} // namespace
