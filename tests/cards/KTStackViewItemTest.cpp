/*
 * Drives a reminder card through its public calls and synthetic mouse and key events, then reads
 * back frames, fonts, texts, transparency and delegate calls. The first fixture holds one card in
 * a window; a second adds a real database under it, and a third puts several cards into a real
 * stack. Layout and much of the card's updating are deferred, so the helpers that show, place or
 * store something drain the main queue and lay out before frames are read. The layout mode lives
 * in process-wide shared settings, which is why the single-card fixture puts the small mode back
 * when a test ends. Expected text heights are measured with the card's current font, while the
 * other sizes are written out as numbers.
 */
#include "cards/KTStackViewItem.h"

#include "cards/KTCardButtonFooter.h"
#include "toolkit/KTCardImageView.h"
#include "cards/KTCardView.h"
#include "cards/KTStackView.h"
#include "cards/KTStackViewDelegate.h"
#include "cards/KTStackViewItemDelegate.h"
#include "model/KTDatabase.h"
#include "model/KTReminderObject.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TextFormat.h"
#include "platform/strings/Localized.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextLayout.h"
#include "service/KTDateStrings.h"
#include "service/KTNoAccountCloudKitManager.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTGradientView.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTWindow.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ManualAnimationScope.h"
#include "tests/support/ReminderBuilder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::ui::ScrollEvent;
using platform::ui::ScrollPhase;
using platform::ui::View;

// Durations in milliseconds, the unit in which KTDate values are taken apart and rebuilt below;
// three days, for instance, are 259,200,000.
constexpr std::int64_t kMinute = 60 * 1000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

// Long enough to overflow even the five-line limit of a tall card without notes. The title tests
// depend on that: with a shorter text there would be no ellipsis to find.
const QString kLongTitle = QStringLiteral(
    "Pick up the dry cleaning, return the library books, buy stamps at the post office, call the garage about "
    "the brakes, book a table for Friday and remember to water the tomatoes before the heat of the afternoon");

// The card screen's part of a card: what the card asks of it, in order.
class RecordingDelegate : public QObject, public KTStackViewItemDelegate {
public:
    void shouldSkipTopCard() override { calls.push_back("skip"); }
    void shouldCompleteTopCard() override { calls.push_back("complete"); }
    void shouldSnoozeTopCard() override { calls.push_back("snooze"); }
    void shouldEditTopCard() override { calls.push_back("edit"); }
    // Keeps pointers to the card and the button for identity checks, but copies the mouse button
    // out of the event, because the event is a local object of the click helper and is gone once
    // the click returns.
    void shouldShowSnoozeForCell(KTStackViewItem& cell, KTButton& button, QMouseEvent& event) override
    {
        calls.push_back("snooze menu");
        menuCell = &cell;
        menuButton = &button;
        menuEventButton = event.button();
    }

    // Grows until a test clears it, so a comparison with a whole list also catches surplus calls
    // and a wrong order.
    std::vector<std::string> calls;
    KTStackViewItem* menuCell = nullptr;
    KTButton* menuButton = nullptr;
    Qt::MouseButton menuEventButton = Qt::NoButton;
};

// Sends a press and a release to the middle of the widget. sendEvent delivers at once, so the
// effects of a direct handler can be checked right after the call. The events go straight to the
// given widget without a search for what lies under the point, so a click here does not prove that
// the widget is uncovered.
void click(QWidget& widget, Qt::MouseButton button)
{
    const QPointF point = QRectF(widget.rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, point, widget.mapToGlobal(point), button, button, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    // On release the button is named as the one that changed, while the set of buttons still held
    // is empty.
    QMouseEvent release(QEvent::MouseButtonRelease, point, widget.mapToGlobal(point), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

// The view's frame in the coordinates of one of its ancestors.
QRectF frameIn(const View& view, const View& ancestor)
{
    // A frame is relative to the direct parent, so each parent passed on the way up adds its
    // origin. A view at (10, 5) in a parent at (26, 25) comes out at (36, 30). The ancestor's own
    // origin is left out, which makes its top left corner the zero point. If the ancestor is not
    // above the view, the walk runs on to the root.
    QRectF frame = view.frame();
    for (const View* parent = view.superview(); parent && parent != &ancestor; parent = parent->superview()) {
        frame.translate(parent->frame().topLeft());
    }
    return frame;
}

// Bridges from a Qt text widget to the View that carries its frame and accessibility state. The
// pointer is dereferenced, so it must not be null.
View& node(QWidget* widget)
{
    return View::of(*widget);
}

// Computes an expected height from the font actually in use, so the tests need no fixed pixel
// numbers that would change with the installed fonts.
double measuredHeight(const QString& text, const QFont& font, double width)
{
    return KTHelpers::_rectForText(text, font, width, std::nullopt).height();
}

QString lines(int count, const QString& text = QStringLiteral("Line"))
{
    QStringList result;
    for (int i = 1; i <= count; ++i) {
        result << QStringLiteral("%1 %2").arg(text).arg(i);
    }
    return result.join(QLatin1Char('\n'));
}

// A main window of the width, freed of its own size limits, which would keep
// the wide layouts out of reach, holding the screen's gradient and the view.
void openWindow(KTWindow& window, KTGradientView& background, View& view, const QSizeF& size)
{
    window.setMinimumSize(0, 0);
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    View& root = View::of(window);
    // The gradient goes in first so that the view added after it lies in front.
    root.addSubview(background);
    root.addSubview(view);
    root.setFrame(QRectF(QPointF(), size));
    background.setFrame(QRectF(QPointF(), size));
    window.show();
}

// Writes the picture next to the test executable, replacing one of the same name. Nothing is
// compared with a reference image; only a failed write counts as a test failure.
void saveScreenshot(QWidget& widget, const QString& name)
{
    const QImage shot = widget.grab().toImage();
    EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(name))) << name.toStdString();
}

// One card as the stack shows it: in the main window, on the screen's gradient.
class KTStackViewItemTest : public ::testing::Test {
protected:
    // The card joins the window before it is placed, since place ends in a layout pass that starts
    // from the window. 301 by 383 is the card size used with the small layout throughout.
    KTStackViewItemTest()
    {
        openWindow(window, background, card, QSizeF(400, 500));
        card.setDelegate(&delegate);
        place(400, QSizeF(301, 383));
    }

    ~KTStackViewItemTest() override
    {
        // The settings object is shared by the whole process, so a mode left behind would change
        // the sizes the next test starts from. The members still exist while this body runs, so
        // work queued by the change finds the card alive.
        KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeSmall);
        tests::drainMainQueue();
    }

    // Resizes window, gradient and card together. The window is at least 500 high and otherwise
    // leaves 100 points beyond the card, so a card of 623 gets a window of 723. The card is
    // centred across and starts 50 points down: 301 in a window of 400 begins at x 49.5.
    void place(double windowWidth, const QSizeF& cardSize)
    {
        const QSizeF windowSize(windowWidth, std::max(500.0, cardSize.height() + 100));
        View::of(window).setFrame(QRectF(QPointF(), windowSize));
        background.setFrame(QRectF(QPointF(), windowSize));
        card.setFrame(QRectF(QPointF((windowWidth - cardSize.width()) / 2, 50), cardSize));
        layOut();
    }

    void layOut()
    {
        // Two rounds, because work run from the main queue can ask for a layout and a layout pass
        // can queue further work. Reading frames after one round could catch a state halfway.
        tests::drainMainQueue();
        View::of(window).layoutSubtreeIfNeeded();
        tests::drainMainQueue();
        View::of(window).layoutSubtreeIfNeeded();
    }

    // Frames and hidden states are meant to be read only after this, not after onSetReminder
    // alone, because the layout pass has to run first.
    void show(const std::shared_ptr<KTReminderObject>& reminder)
    {
        card.onSetReminder(reminder);
        layOut();
    }

    // As the stack marks its front card.
    void makeTopCard()
    {
        card.setAccessibilityEnabled(true);
        card.setAccessibilityElement(true);
        // Enabling is what lets the buttons take clicks, so tests that click a button call this
        // helper first.
        card.setEnabled(true);
    }

    // Positions are given relative to the card's body, which is inset from the card itself;
    // margins can then be compared without adding that inset.
    QRectF inBody(QWidget* widget) { return frameIn(node(widget), *card.cardView()); }
    double titleHeight() { return node(card.reminderTitle()).frame().height(); }

    // Destruction runs in reverse order of declaration: the delegate goes first, then the card and
    // the gradient, and the window that holds them after that. The bundle and animation scopes
    // enclose them all, so they are in force while the views are built and while they are torn
    // down.
    tests::ApplicationBundleScope bundle;
    tests::ManualAnimationScope animations;
    KTWindow window;
    KTGradientView background;
    KTStackViewItem card;
    RecordingDelegate delegate;
};

// Walks one live card through the layout modes instead of building a new one for each, so values
// left over from the previous mode would show up as well.
TEST_F(KTStackViewItemTest, SizesFollowTheLayoutModeAndTheWindowWidth)
{
    struct Case {
        const char* name;
        // A plain integer, so that the table can also hold 7, which is none of the named modes;
        // the cast to the enumeration happens at the call.
        std::uint64_t mode;
        double windowWidth;
        QSizeF cardSize;
        double sideMargin;
        double pictureSide;
        double dateTop;
        double footerHeight;
    };
    // Only the extra large mode depends on the window width here. The step to the largest values
    // is pinned exactly, between 1399 and 1400, while the lower step is only known to lie above
    // 1100 and at or below 1200. An unknown mode gets a mixture: the margin and date position of
    // medium with the picture size of small.
    const std::vector<Case> cases = {
        {"small", KTWindowLayoutModeSmall, 400, {301, 383}, 26, 120, 25, 50},
        {"medium", KTWindowLayoutModeMedium, 430, {329, 415}, 36, 130, 30, 50},
        {"large", KTWindowLayoutModeLarge, 950, {400, 463}, 42, 160, 35, 60},
        {"extra large, narrow window", KTWindowLayoutModeExtraLarge, 1100, {461, 623}, 42, 180, 40, 64},
        {"extra large, 1200 wide", KTWindowLayoutModeExtraLarge, 1200, {461, 623}, 46, 200, 40, 70},
        {"extra large, 1399 wide", KTWindowLayoutModeExtraLarge, 1399, {461, 623}, 46, 200, 40, 70},
        {"extra large, 1400 wide", KTWindowLayoutModeExtraLarge, 1400, {461, 623}, 51, 240, 45, 76},
        {"an unknown mode", 7, 600, {400, 463}, 36, 120, 30, 50},
    };
    show(tests::ReminderBuilder().titled("Buy milk").withNotes("Two litres").build());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode is set before placing, so the layout passes inside place already work with it.
        KTSettingsObject::sharedSettings().setWindowLayoutMode(static_cast<KTWindowLayoutMode>(c.mode));
        place(c.windowWidth, c.cardSize);

        const QRectF body = card.cardView()->frame();
        // The body is inset by 10 points at the left and right and by 18 at the top and bottom, so
        // a card of 301 by 383 has a body of 281 by 347.
        EXPECT_EQ(body, QRectF(10, 18, c.cardSize.width() - 20, c.cardSize.height() - 36));
        const QRectF content = inBody(card.contentView());
        EXPECT_DOUBLE_EQ(content.left(), c.sideMargin);
        // The margin is the same on both sides. In the small layout the content runs from 26 to
        // 281 - 26 = 255.
        EXPECT_DOUBLE_EQ(content.right(), body.width() - c.sideMargin);
        EXPECT_DOUBLE_EQ(content.top(), 0);
        const QRectF footer = inBody(card.buttonFooter());
        EXPECT_DOUBLE_EQ(footer.height(), c.footerHeight);
        EXPECT_DOUBLE_EQ(footer.bottom(), body.height());
        // Content and footer share an edge and leave no gap: in the small layout the content ends
        // at 347 - 50 = 297, where the footer begins.
        EXPECT_DOUBLE_EQ(content.bottom(), footer.top());
        EXPECT_DOUBLE_EQ(inBody(card.dateLabel()).top(), c.dateTop);
        // The texts hang from one another, title below date and notes below title, so a taller
        // title moves the notes down by the same amount.
        EXPECT_DOUBLE_EQ(inBody(card.reminderTitle()).top(), inBody(card.dateLabel()).bottom() + 4);
        EXPECT_DOUBLE_EQ(inBody(card.notesContainer()).top(), inBody(card.reminderTitle()).bottom() + 12);
        const QRectF picture = inBody(card.banner());
        EXPECT_EQ(picture.size(), QSizeF(c.pictureSide, c.pictureSide));
        // The picture ignores the side margin and sits in the corner above the footer. In the
        // small layout it covers x from 161 to 281 and y from 177 to 297.
        EXPECT_DOUBLE_EQ(picture.right(), body.width());
        EXPECT_DOUBLE_EQ(picture.bottom(), footer.top());
        EXPECT_DOUBLE_EQ(inBody(card.gradientView()).bottom(), footer.top());
    }
}

TEST_F(KTStackViewItemTest, FooterButtonsShareTheFooterWithTheSnoozeButtonInTheMiddle)
{
    show(tests::ReminderBuilder().titled("Buy milk").build());
    const QRectF footer = card.buttonFooter()->frame();
    const QRectF complete = card.completeButton()->frame();
    const QRectF snooze = card.snoozeButton()->frame();
    const QRectF skip = card.skipButton()->frame();
    // Each button takes 33 percent, so one percent of the width stays free, half of it at either
    // end. In a footer 300 wide the buttons would be 99 wide and run from 1.5 to 100.5, to 199.5
    // and to 298.5. Products of fractions are compared with a tolerance.
    EXPECT_NEAR(snooze.width(), 0.33 * footer.width(), 1e-6);
    EXPECT_NEAR(snooze.center().x(), footer.width() / 2, 1e-6);
    EXPECT_DOUBLE_EQ(snooze.height(), footer.height());
    EXPECT_DOUBLE_EQ(complete.right(), snooze.left());
    EXPECT_DOUBLE_EQ(skip.left(), snooze.right());
    for (const QRectF& button : {complete, skip}) {
        EXPECT_EQ(button.size(), snooze.size());
    }
    // Pairs each glow with the frame of the button it belongs to, so that a glow placed under the
    // wrong button fails on its centre.
    const std::pair<KTImageView*, QRectF> glows[] = {
        {card.completeGlow(), complete}, {card.snoozeGlow(), snooze}, {card.skipGlow(), skip}};
    for (const auto& [glow, button] : glows) {
        // A glow is a strip along the bottom of the footer, narrower than its button: for a button
        // 99 wide it measures 79.2 by 14.
        EXPECT_NEAR(glow->frame().width(), 0.8 * button.width(), 1e-6);
        EXPECT_DOUBLE_EQ(glow->frame().height(), 14);
        EXPECT_DOUBLE_EQ(glow->frame().bottom(), footer.height());
        EXPECT_NEAR(glow->frame().center().x(), button.center().x(), 1e-6);
    }
    EXPECT_EQ(card.completeButton()->toolTip(), platform::Localized(QStringLiteral("Complete_Action")));
    EXPECT_EQ(card.snoozeButton()->toolTip(), platform::Localized(QStringLiteral("Snooze_Action")));
    EXPECT_EQ(card.skipButton()->toolTip(), platform::Localized(QStringLiteral("Skip_Action")));
}

// Changes the mode and nothing else: the card keeps its 301 by 383 frame, so new sizes can only
// come from the card reacting to the settings.
TEST_F(KTStackViewItemTest, ALayoutModeChangeResizesALiveCardWithoutAResize)
{
    show(tests::ReminderBuilder().titled("Buy milk").build());
    // Guards the starting point. If the card did not begin in the small layout, the comparisons
    // after the change would prove nothing.
    ASSERT_DOUBLE_EQ(card.buttonFooter()->frame().height(), 50);
    KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeLarge);
    layOut();
    EXPECT_DOUBLE_EQ(card.buttonFooter()->frame().height(), 60);
    EXPECT_EQ(card.banner()->frame().size(), QSizeF(160, 160));
    EXPECT_DOUBLE_EQ(inBody(card.contentView()).left(), 42);
}

TEST_F(KTStackViewItemTest, FontsFollowTheWindowWidthOnEachLayoutModeAnnouncement)
{
    struct Case {
        double windowWidth;
        double title;
        double notes;
        double date;
    };
    // The main window announces its layout mode on every resize, also when the mode stays.
    const std::vector<Case> cases = {{539, 24, 12, 10}, {540, 26, 13, 11}, {400, 24, 12, 10}};
    show(tests::ReminderBuilder().titled(kLongTitle).withNotes("Two litres").build());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowWidth);
        // Only the window gets a new width here; the card keeps its frame, so the fonts must be
        // following the window and not the card.
        View::of(window).setFrame(QRectF(0, 0, c.windowWidth, 500));
        // Setting the mode that is already in force is deliberate: this announcement, not the
        // resize, is what makes the card choose its fonts again.
        KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeSmall);
        layOut();
        EXPECT_DOUBLE_EQ(platform::ui::Font::size(card.reminderTitle()->font()), c.title);
        EXPECT_DOUBLE_EQ(platform::ui::Font::size(card.reminderNotes()->font()), c.notes);
        EXPECT_DOUBLE_EQ(platform::ui::Font::size(card.dateLabel()->font()), c.date);
        // Three lines, the limit for a card of this height with notes, which the long title
        // reaches at both font sizes. The measuring width of 1 does no harm, since a line of one
        // letter cannot be broken any further.
        QStringList probe = {QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A")};
        EXPECT_DOUBLE_EQ(titleHeight(), measuredHeight(probe.join(QLatin1Char('\n')), card.reminderTitle()->font(), 1))
            << "the title's height follows its font";
    }
}

TEST_F(KTStackViewItemTest, PaintingLeavesFontsAndSizesAlone)
{
    show(tests::ReminderBuilder().titled(kLongTitle).withNotes("Two litres").build());
    const double height = titleHeight();
    // 600 is past the 540 at which the fonts grow, but no layout mode is announced, so the card
    // has a change waiting that it must not pick up while drawing.
    View::of(window).setFrame(QRectF(0, 0, 600, 500));
    layOut();
    // grab renders the widget into an image at once, which forces real paint events on the window
    // and on the card.
    window.grab();
    card.grab();
    layOut();
    EXPECT_DOUBLE_EQ(platform::ui::Font::size(card.reminderTitle()->font()), 24) << "a draw is no layout pass";
    EXPECT_DOUBLE_EQ(titleHeight(), height);

    // The announcement now brings the larger font, which proves that the width had indeed been
    // enough and that only the trigger was lacking before.
    KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeSmall);
    layOut();
    EXPECT_DOUBLE_EQ(platform::ui::Font::size(card.reminderTitle()->font()), 26);
}

TEST_F(KTStackViewItemTest, RoundButtonsShowForAShareAndAChecklistAndPushTheTextsAside)
{
    struct Case {
        const char* name;
        std::optional<QString> shareURL;
        std::optional<QString> checklist;
        bool showsShare;
        bool showsChecklist;
        // The distance between the centres of the two buttons. At 36 points a button, 44 leaves a
        // gap of 8; zero means that the checklist button has moved up into the share button's
        // place.
        double checklistBelowShare;
    };
    const QString url = QStringLiteral("https://share.example/r/1");
    const QString list = QStringLiteral("[ ] Eggs\n[x] Flour");
    // Positions are checked for hidden buttons too. With a share link alone, the hidden checklist
    // button still keeps its place 44 points lower; without a link it rests on the hidden share
    // button.
    const std::vector<Case> cases = {
        {"share and checklist", url, list, true, true, 44},
        {"checklist only: it takes the share button's place", std::nullopt, list, false, true, 0},
        {"share only", url, std::nullopt, true, false, 44},
        {"neither", std::nullopt, std::nullopt, false, false, 0},
        {"an empty checklist is none", std::nullopt, QString(), false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reminder = tests::ReminderBuilder().titled("Bake a cake").withNotes("For Sunday").build();
        // Both values are set before the card gets the reminder, so this covers the first display
        // and not a later change.
        reminder->setShareURL(c.shareURL);
        reminder->setChecklist(c.checklist);
        show(reminder);

        EXPECT_EQ(card.sharingButton()->isHidden(), !c.showsShare);
        EXPECT_EQ(card.checklistButton()->isHidden(), !c.showsChecklist);
        const QRectF share = inBody(card.sharingButton());
        const QRectF checklist = inBody(card.checklistButton());
        const QRectF date = inBody(card.dateLabel());
        EXPECT_EQ(share.size(), QSizeF(36, 36));
        EXPECT_DOUBLE_EQ(share.top(), date.top() - 5);
        // The button sticks out 5 points past the content's edge: in the small layout the content
        // ends at 255 and the button at 281 - 21 = 260. Its top lies 5 points above the date in
        // the same way.
        EXPECT_DOUBLE_EQ(share.right(), card.cardView()->frame().width() - (26 - 5));
        EXPECT_EQ(checklist.center(), share.center() + QPointF(0, c.checklistBelowShare));

        const double contentRight = inBody(card.contentView()).right();
        // One visible button is enough to move the texts, and a second one costs no more width. In
        // the small layout they end at 255 - 42 = 213, clear of a button that begins at 260 - 36 =
        // 224.
        const double textRight = c.showsShare || c.showsChecklist ? contentRight - 42 : contentRight;
        EXPECT_DOUBLE_EQ(date.right(), textRight);
        EXPECT_DOUBLE_EQ(inBody(card.reminderTitle()).right(), textRight);
        EXPECT_DOUBLE_EQ(inBody(card.notesContainer()).right(), textRight);
    }
}

TEST_F(KTStackViewItemTest, TheTitleIsAsHighAsItsTextUpToTheLineLimitAndCutWithAnEllipsis)
{
    struct Case {
        const char* name;
        QSizeF cardSize;
        std::optional<QString> notes;
        int lineLimit;
    };
    // A card without notes may use one more line for its title, and so may a tall card, so the
    // limits run from three to five. The card height at which the extra line comes in lies
    // somewhere between 383 and 520.
    const std::vector<Case> cases = {
        {"a short card with notes", {301, 383}, QStringLiteral("Ticket in the drawer"), 3},
        {"a short card without notes", {301, 383}, std::nullopt, 4},
        {"empty notes count as none", {301, 383}, QString(), 4},
        {"a tall card with notes", {301, 520}, QStringLiteral("Ticket in the drawer"), 4},
        {"a tall card without notes", {301, 520}, std::nullopt, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(400, c.cardSize);
        show(tests::ReminderBuilder().titled(kLongTitle).withNotes(c.notes).build());

        const QTextEdit& title = *card.reminderTitle();
        const double width = inBody(card.reminderTitle()).width();
        // As many one-letter lines as the limit allows give the height that a full title should
        // have.
        QStringList probe;
        for (int i = 0; i < c.lineLimit; ++i) {
            probe << QStringLiteral("A");
        }
        EXPECT_DOUBLE_EQ(titleHeight(), measuredHeight(probe.join(QLatin1Char('\n')), title.font(), width));
        const QString shown = title.toPlainText();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026"))) << shown.toStdString();
        // Without the ellipsis and the space that may stand before it, the text must be the
        // beginning of the original, so words may be lost only at the end.
        EXPECT_TRUE(kLongTitle.startsWith(shown.chopped(1).trimmed())) << shown.toStdString();
        // Lays the shortened text out again at the displayed width. The height alone would not
        // reveal a title cut too early, but a line count below the limit does.
        platform::ui::AttributedString laidOut(shown);
        laidOut.setFont(title.font());
        EXPECT_EQ(platform::ui::TextLayout(laidOut, width).lineCount(), c.lineLimit) << "the cut text fills the limit";
    }

    show(tests::ReminderBuilder().titled("Buy milk").build());
    EXPECT_EQ(card.reminderTitle()->toPlainText(), QStringLiteral("Buy milk"));
    // The measuring width of 1000 is wide enough for the short title to stay on one line.
    EXPECT_DOUBLE_EQ(titleHeight(), measuredHeight(QStringLiteral("Buy milk"), card.reminderTitle()->font(), 1000));

    show(tests::ReminderBuilder().titled(QString()).build());
    // An empty title is given a height of 1 and not 0, and the notes still follow it at their
    // usual distance.
    EXPECT_DOUBLE_EQ(titleHeight(), 1);
    auto untitled = KTReminderObject::make();
    show(untitled);
    EXPECT_DOUBLE_EQ(titleHeight(), 1) << "a missing title shows as empty text";
    EXPECT_EQ(card.reminderTitle()->toPlainText(), QString());
}

TEST_F(KTStackViewItemTest, TheTitleIsMeasuredAtTheWidthItIsShownAt)
{
    // Clear of the round buttons the title is 42 points narrower: a title that
    // would just fit the full width needs more lines there, and gets them.
    KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeLarge);
    place(950, QSizeF(400, 463));
    auto reminder = tests::ReminderBuilder().titled("Call the garage about the brakes and the tyres").build();
    reminder->setShareURL(QStringLiteral("https://share.example/r/2"));
    show(reminder);
    const double width = inBody(card.reminderTitle()).width();
    // Card width less the body's inset, two side margins and the room for the round button: 400 -
    // 20 - 84 - 42 = 254. This is asserted because the height below is measured at that width.
    ASSERT_DOUBLE_EQ(width, 400 - 20 - 2 * 42 - 42);
    // Measuring the complete title at the narrower width gives the expected height; had the card
    // measured at the full 296 points, the height could come out a line short.
    EXPECT_DOUBLE_EQ(titleHeight(), measuredHeight(*reminder->title(), card.reminderTitle()->font(), width));
    EXPECT_EQ(card.reminderTitle()->toPlainText(), *reminder->title()) << "nothing of a title within the limit is cut";
}

TEST_F(KTStackViewItemTest, NotesPastTheRoomShowTheFadeAndTextOverThePictureDimsIt)
{
    struct Case {
        const char* name;
        std::optional<QString> notes;
        bool fadeShows;
        double pictureAlpha;
    };
    // A 301 x 383 card in the small layout: 347 points of body, 50 of footer,
    // 120 of picture; a notes line is some 15 points high.
    const std::vector<Case> cases = {
        {"no notes", std::nullopt, false, 1},
        {"two lines", lines(2), false, 1},
        {"ten lines reach into the picture yet fit", lines(10), false, 0.1},
        {"twenty lines run past the footer", lines(20), true, 0.1},
        {"and back to none", std::nullopt, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(tests::ReminderBuilder().titled("Buy milk").withNotes(c.notes).build());
        EXPECT_EQ(card.gradientView()->isHidden(), !c.fadeShows);
        // The picture is dimmed to a tenth and not hidden, and it has only two states, whether the
        // text covers it a little or a lot.
        EXPECT_DOUBLE_EQ(card.banner()->alpha(), c.pictureAlpha);
    }
}

TEST_F(KTStackViewItemTest, ButtonsAskTheDelegateAndARightClickOnSnoozeAsksForTheMenu)
{
    struct Case {
        const char* name;
        KTButton* button;
        Qt::MouseButton mouseButton;
        std::vector<std::string> calls;
    };
    show(tests::ReminderBuilder().titled("Buy milk").build());
    makeTopCard();
    // The right click on skip expects an empty list: only the snooze button has a menu, and a
    // right click must not pass for an ordinary one.
    const std::vector<Case> cases = {
        {"complete", card.completeButton(), Qt::LeftButton, {"complete"}},
        {"snooze", card.snoozeButton(), Qt::LeftButton, {"snooze"}},
        {"skip", card.skipButton(), Qt::LeftButton, {"skip"}},
        {"the title", card.editButton(), Qt::LeftButton, {"edit"}},
        {"right click on snooze", card.snoozeButton(), Qt::RightButton, {"snooze menu"}},
        {"right click on skip", card.skipButton(), Qt::RightButton, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each click, so that every case sees only its own calls.
        delegate.calls.clear();
        click(*c.button, c.mouseButton);
        EXPECT_EQ(delegate.calls, c.calls);
    }
    // These values come from the right click on snooze; the click on skip after it made no call
    // that could have replaced them.
    EXPECT_EQ(delegate.menuCell, &card);
    EXPECT_EQ(delegate.menuButton, card.snoozeButton());
    EXPECT_EQ(delegate.menuEventButton, Qt::RightButton);

    delegate.calls.clear();
    // The same requests without any button, called directly on the card. Each must reach the
    // delegate once and in this order.
    card.sendCompleteToDelegate();
    card.sendSnoozeToDelegate();
    card.sendSkipToDelegate();
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"complete", "snooze", "skip"}));
}

TEST_F(KTStackViewItemTest, CardsBehindTheTopOneTakeNoClicksAndAGoneDelegateIsNotCalled)
{
    show(tests::ReminderBuilder().titled("Buy milk").build());
    // Sent before the card is made the top one, so the click must get lost although the delegate
    // is already set.
    click(*card.completeButton(), Qt::LeftButton);
    EXPECT_TRUE(delegate.calls.empty()) << "a card starts out of the stack's front";

    makeTopCard();
    {
        // The delegate ends with this block and nobody tells the card, so the card has to notice
        // by itself and report a null delegate afterwards.
        RecordingDelegate shortLived;
        card.setDelegate(&shortLived);
    }
    EXPECT_EQ(card.delegate(), nullptr);
    // A left click, a direct call and a right click cover the different ways to the delegate. The
    // test passes by getting through them without touching the destroyed object.
    click(*card.completeButton(), Qt::LeftButton);
    card.sendSkipToDelegate();
    click(*card.snoozeButton(), Qt::RightButton);
}

TEST_F(KTStackViewItemTest, ChecklistAndShareButtonsPostTheirRequestWithTheReminder)
{
    auto reminder = tests::ReminderBuilder().titled("Bake a cake").build();
    reminder->setChecklist(QStringLiteral("[ ] Eggs"));
    reminder->setShareURL(QStringLiteral("https://share.example/r/1"));
    show(reminder);
    makeTopCard();

    std::vector<std::pair<QString, std::shared_ptr<KTReminderObject>>> posts;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Declared after posts and therefore destroyed before it, so the list that the callbacks refer
    // to outlives the registrations.
    std::vector<platform::Registration> observers;
    for (const QString& name : {QStringLiteral("com.velmora.KTChecklistRequestedNotification"),
                                QStringLiteral("com.velmora.KTShareControllerRequested")}) {
        observers.push_back(center.addObserver(name, [&posts](const platform::Notification& notification) {
            // Yields a null pointer when the notification carries no object of this type. Null is
            // then recorded, and the test fails in a comparison further down instead of crashing
            // here.
            const auto* object = notification.objectAs<std::shared_ptr<KTReminderObject>>();
            posts.emplace_back(notification.name(), object ? *object : nullptr);
        }));
    }
    click(*card.checklistButton(), Qt::LeftButton);
    click(*card.sharingButton(), Qt::LeftButton);
    // An assertion that ends the test, because the entries are accessed by index next. The queue
    // is not drained in between, so the posts must arrive during the clicks themselves.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].first, QStringLiteral("com.velmora.KTChecklistRequestedNotification"));
    EXPECT_EQ(posts[1].first, QStringLiteral("com.velmora.KTShareControllerRequested"));
    // Compares the pointers: the receiver must be handed the very object that the card shows, not
    // an equal copy.
    EXPECT_EQ(posts[0].second, reminder);
    EXPECT_EQ(posts[1].second, reminder);
    // These two buttons speak through notifications only; the delegate hears nothing of them.
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_EQ(card.checklistButton()->toolTip(), platform::Localized(QStringLiteral("Checklist_Card_Tooltip")));
    EXPECT_EQ(card.sharingButton()->toolTip(), platform::Localized(QStringLiteral("Sharing_Card_Title")));
}

TEST_F(KTStackViewItemTest, AGlowShowsAtItsPercentageAndExactlyZeroHidesIt)
{
    struct Case {
        double percentage;
        bool shows;
        double alpha;
    };
    // Values above 1 are capped, so 1.2 shows as 1. Even 0.0001 keeps the glow visible, so there
    // is no threshold below which it vanishes. Zero stands last to prove that a glow already lit
    // is hidden again.
    const std::vector<Case> cases = {{0.8, true, 0.8}, {0.0001, true, 0.0001}, {1.2, true, 1}, {0, false, 0}};
    // Binds every glow to its own setter, so that a setter lighting the wrong glow is noticed.
    const std::vector<std::pair<KTImageView*, void (KTStackViewItem::*)(double)>> glows = {
        {card.completeGlow(), &KTStackViewItem::setCompleteStatusWithPercentage},
        {card.snoozeGlow(), &KTStackViewItem::setSnoozeStatusWithPercentage},
        {card.skipGlow(), &KTStackViewItem::setSkipStatusWithPercentage},
    };
    for (const auto& [glow, setter] : glows) {
        EXPECT_TRUE(glow->isHidden()) << "no glow before a swipe";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.percentage);
            (card.*setter)(c.percentage);
            EXPECT_EQ(glow->isHidden(), !c.shows);
            EXPECT_DOUBLE_EQ(glow->alpha(), c.alpha);
        }
    }
}

TEST_F(KTStackViewItemTest, TheSpokenDateNamesTheAlertTimeWhileTheDateLineNamesTheDueDate)
{
    const KTDate now = KTDate::now();
    const KTDate due(now.milliseconds() + 5 * kHour);
    // The alert comes half an hour before the due date, four and a half hours from now, so that
    // the two times read differently.
    const KTDate alert(due.milliseconds() - 30 * kMinute);
    auto dated = tests::ReminderBuilder()
                     .titled("Dentist")
                     .withNotes("Bring the card")
                     .startingAt(KTDate(now.milliseconds() - kDay))
                     .dueAt(due)
                     .firingAt(alert)
                     .earlyAlert(1, 30)
                     .build();
    show(dated);
    const QString dueText = KTDateStrings::dateAsRelativeString(due);
    const QString alertText = KTDateStrings::dateAsRelativeString(alert);
    // If both times gave the same text, the test could not tell which of them the card had used,
    // so it stops here.
    ASSERT_NE(dueText, alertText);
    // The date line is in capitals, whereas the spoken text keeps the ordinary spelling of both
    // the word and the date.
    EXPECT_EQ(card.dateLabel()->text(), QStringLiteral("DUE ") + dueText.toUpper());
    EXPECT_EQ(card.accessibilityLabel(), QStringLiteral("Dentist, Due %1, Bring the card").arg(alertText));
    EXPECT_EQ(card.accessibleName(), card.accessibilityLabel());
    EXPECT_EQ(card.dateLabel()->font().letterSpacing(), 2);

    auto undated = tests::ReminderBuilder().titled("Read a book").build();
    // Without a due date the card falls back to the creation date and changes the word to go with
    // it.
    const KTDate created(now.milliseconds() - 3 * kDay);
    undated->setCreated_date(created);
    show(undated);
    const QString createdText = KTDateStrings::dateAsRelativeString(created);
    EXPECT_EQ(card.dateLabel()->text(), QStringLiteral("ADDED ") + createdText.toUpper());
    // The label is put together from title, date and notes with fixed separators, so missing notes
    // leave a comma and a space at the end.
    EXPECT_EQ(card.accessibilityLabel(), QStringLiteral("Read a book, Added %1, ").arg(createdText));

    show(KTReminderObject::make());
    EXPECT_EQ(card.dateLabel()->text(), QStringLiteral("ADDED ")) << "a missing date reads as empty text";
    // With title, date and notes all missing, only the word and the separators remain.
    EXPECT_EQ(card.accessibilityLabel(), QStringLiteral(", Added , "));
}

TEST_F(KTStackViewItemTest, TitleAndNotesStayReadOnlyOnTheEnabledTopCard)
{
    auto reminder = tests::ReminderBuilder().titled("Buy milk").withNotes("Two litres").build();
    show(reminder);
    QTextEdit& title = *card.reminderTitle();
    QTextBrowser& notes = *card.reminderNotes();
    // The card has not been made the top one yet, so its texts must not catch the mouse at all.
    EXPECT_EQ(title.textInteractionFlags(), Qt::NoTextInteraction) << "behind the top: not even selectable";
    EXPECT_EQ(notes.textInteractionFlags(), Qt::NoTextInteraction);

    makeTopCard();
    for (QTextEdit* text : {&title, static_cast<QTextEdit*>(&notes)}) {
        EXPECT_TRUE(text->isEnabled());
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_FALSE(text->textInteractionFlags().testFlag(Qt::TextEditable));
        EXPECT_TRUE(text->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        const QString before = text->toPlainText();
        // With everything selected, a single accepted key would replace or erase the whole text,
        // so any leak is sure to show in the comparison below.
        text->selectAll();
        for (const auto& [key, typed] : {std::pair{Qt::Key_X, QStringLiteral("x")},
                                         {Qt::Key_Backspace, QString()},
                                         {Qt::Key_Return, QStringLiteral("\r")}}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
            QApplication::sendEvent(text, &press);
        }
        // Pasting takes another path than typed characters and is therefore tried on its own.
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(text, &paste);
        EXPECT_EQ(text->toPlainText(), before);
    }
    EXPECT_TRUE(notes.textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse)) << "links in notes work";
    // The texts on screen are not the whole story: the reminder behind them must be unchanged as
    // well.
    EXPECT_EQ(reminder->title(), QStringLiteral("Buy milk"));
    EXPECT_EQ(reminder->notes(), QStringLiteral("Two litres"));
}

TEST_F(KTStackViewItemTest, LinksInNotesBecomeLiveAndNothingElseIsReadAsMarkup)
{
    const QString text = QStringLiteral("Agenda at https://example.com/a?b=1. Mail bob@example.org, or see "
                                        "www.example.net/menu <b>not bold</b>");
    show(tests::ReminderBuilder().titled("Meeting").withNotes(text).build());
    // Walks the document's blocks and the fragments inside them and collects the target of each
    // fragment that is a link. It reads the document afresh on every call, so it can be used again
    // after the notes have changed.
    auto anchors = [this] {
        QStringList result;
        for (QTextBlock block = card.reminderNotes()->document()->begin(); block.isValid(); block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                if (fragment.fragment().charFormat().isAnchor()) {
                    result << fragment.fragment().charFormat().anchorHref();
                }
            }
        }
        return result;
    };
    // Making links must not alter what is read: the tags stay visible as plain characters.
    EXPECT_EQ(card.reminderNotes()->toPlainText(), text);
    EXPECT_EQ(anchors(),
              (QStringList{QStringLiteral("https://example.com/a?b=1"), QStringLiteral("mailto:bob@example.org"),
                           QStringLiteral("http://www.example.net/menu")}));

    show(tests::ReminderBuilder().titled("Meeting").withNotes(QStringLiteral("No links here")).build());
    EXPECT_TRUE(anchors().isEmpty()) << "no link of the previous notes is left";
}

TEST_F(KTStackViewItemTest, ANullReminderKeepsTheLastContentAndStopsTheObserving)
{
    auto reminder = tests::ReminderBuilder().titled("Buy milk").withNotes("Two litres").build();
    reminder->setChecklist(QStringLiteral("[ ] Milk"));
    show(reminder);
    // Takes the reminder away but does not blank the card, so whatever was displayed last remains.
    card.onSetReminder(nullptr);
    layOut();
    EXPECT_EQ(card.reminder(), nullptr);
    EXPECT_EQ(card.reminderTitle()->toPlainText(), QStringLiteral("Buy milk"));
    EXPECT_FALSE(card.checklistButton()->isHidden());
    EXPECT_DOUBLE_EQ(inBody(card.reminderTitle()).right(), inBody(card.contentView()).right() - 42)
        << "the texts stay clear of the button still shown";
    // The test still holds the old reminder and changes it directly. The title on the card must
    // stay, since the card no longer listens to that object.
    reminder->setTitle(QStringLiteral("Buy oat milk"));
    EXPECT_EQ(card.reminderTitle()->toPlainText(), QStringLiteral("Buy milk"));
}

// A card showing a reminder from the store follows the store's changes of it.
class KTStackViewItemStoreTest : public KTStackViewItemTest {
protected:
    // The database comes first because the manager is built on a reference to it. Its file is
    // created in a temporary directory of this test, and the model is read from the folder named
    // by the environment variable.
    KTStackViewItemStoreTest()
        : database(std::make_unique<KTDatabase>(directory.filePath(QStringLiteral("Quenlow.sqlite")),
                                                qEnvironmentVariable("TARN_TEST_RESOURCES") +
                                                    QStringLiteral("/Quenlow.momd")))
        , manager(std::make_unique<KTReminderManager>(*database, std::make_shared<KTNoAccountCloudKitManager>()))
    {
    }

    ~KTStackViewItemStoreTest() override
    {
        // The manager is ended before the queue is drained, so work it left behind runs while the
        // database and the card still exist.
        manager.reset();
        tests::drainMainQueue();
    }

    void settle()
    {
        // The result of the fetch is dropped. The main queue is drained on both sides of the wait,
        // because work run there can feed the notification queue, which in turn can post back to
        // the main queue. Layout comes last, once the card has received its changes.
        database->fetchRemindersForPredicate(std::nullopt, {}, false);
        tests::drainMainQueue();
        manager->waitForNotificationQueue();
        tests::drainMainQueue();
        layOut();
    }

    // Returns what the manager fetches and not the object handed in, and checks that it follows
    // the store; without that, later changes would never reach the card through it.
    std::shared_ptr<KTReminderObject> store(const QString& identifier, const QString& title)
    {
        manager->saveReminder(tests::ReminderBuilder().withID(identifier).titled(title).build(), false);
        settle();
        auto stored = manager->fetchReminderWithReminderID(identifier);
        EXPECT_TRUE(stored && stored->followsStore());
        return stored;
    }

    // Changes the stored reminder as the editor does: on a copy, saved.
    void change(const std::shared_ptr<KTReminderObject>& reminder, const std::function<void(KTReminderObject&)>& edit)
    {
        // The displayed object is not touched here, so a change seen on the card must have
        // travelled through the store and its notifications.
        auto edited = reminder->copy();
        edit(*edited);
        manager->updateReminder(edited, true, false);
        settle();
    }

    // The directory is declared first and therefore removed last, after the manager and the
    // database whose file lies in it are gone.
    QTemporaryDir directory;
    std::unique_ptr<KTDatabase> database;
    std::unique_ptr<KTReminderManager> manager;
};

TEST_F(KTStackViewItemStoreTest, StoredChangesOfTheShownReminderUpdateTheCardUntilItMovesOn)
{
    auto shown = store(QStringLiteral("7A-card"), QStringLiteral("Buy milk"));
    auto next = store(QStringLiteral("8B-card"), QStringLiteral("Call mum"));
    show(shown);
    ASSERT_EQ(card.reminderTitle()->toPlainText(), QStringLiteral("Buy milk"));
    // The change below is expected to make this button appear, so it has to be hidden beforehand.
    ASSERT_TRUE(card.checklistButton()->isHidden());

    // Three fields change in one save, so the card must refresh its texts, the button, the fade
    // and the spoken label together.
    change(shown, [](KTReminderObject& reminder) {
        reminder.setTitle(QStringLiteral("Buy oat milk"));
        reminder.setNotes(lines(20));
        reminder.setChecklist(QStringLiteral("[ ] Oat milk"));
    });
    EXPECT_EQ(card.reminderTitle()->toPlainText(), QStringLiteral("Buy oat milk"));
    EXPECT_EQ(card.reminderNotes()->toPlainText(), lines(20));
    EXPECT_FALSE(card.checklistButton()->isHidden());
    EXPECT_FALSE(card.gradientView()->isHidden()) << "the fade follows the new notes";
    EXPECT_DOUBLE_EQ(inBody(card.reminderTitle()).right(), inBody(card.contentView()).right() - 42);
    EXPECT_TRUE(card.accessibilityLabel().startsWith(QStringLiteral("Buy oat milk, ")));

    show(next);
    change(shown, [](KTReminderObject& reminder) { reminder.setTitle(QStringLiteral("Buy soy milk")); });
    // Shows that the change did reach the old reminder, so the unchanged title on the card comes
    // from no longer observing it and not from a lost save.
    EXPECT_EQ(shown->title(), QStringLiteral("Buy soy milk"));
    EXPECT_EQ(card.reminderTitle()->toPlainText(), QStringLiteral("Call mum")) << "the previous reminder is let go";
    EXPECT_TRUE(card.checklistButton()->isHidden());

    {
        // A second card observes the same reminder for a moment and is destroyed. Its end must
        // remove only its own observation, which the next change puts to the test.
        auto passing = std::make_unique<KTStackViewItem>();
        passing->onSetReminder(next);
    }
    change(next, [](KTReminderObject& reminder) { reminder.setTitle(QStringLiteral("Call dad")); });
    EXPECT_EQ(card.reminderTitle()->toPlainText(), QStringLiteral("Call dad"))
        << "a card that is gone leaves the others observing";
}

// The card screen's part for a stack of real cards: the reminders and each card's delegate.
class CardStackDelegate : public RecordingDelegate, public KTStackViewDelegate {
public:
    unsigned numberOfItemsInStack() override { return unsigned(reminders.size()); }
    // Ignores the index because all cards are alike when created; what a card shows is asked for
    // separately through reminderForObjectAtIndex.
    KTStackViewCard* viewForIndex(unsigned) override
    {
        auto* card = new KTStackViewItem;
        card->setDelegate(this);
        return card;
    }
    std::shared_ptr<KTReminderObject> reminderForObjectAtIndex(unsigned index) override
    {
        // The stack has five cards but there may be fewer reminders, so an index past the end gets
        // null instead of reading outside the vector.
        return index < reminders.size() ? reminders[index] : nullptr;
    }
    bool shouldRespondToScrollAndGestures() override { return true; }
    bool shouldSkipLeft() override { return false; }

    std::vector<std::shared_ptr<KTReminderObject>> reminders;
};

class KTStackViewItemInStackTest : public ::testing::Test {
protected:
    KTStackViewItemInStackTest()
    {
        // The reminders must be in place before the stack gets its delegate, since the delegate
        // answers for their number and content from this vector.
        for (const char* title : {"Buy milk", "Call the plumber", "Water the plants"}) {
            delegate.reminders.push_back(tests::ReminderBuilder().titled(QString::fromUtf8(title)).build());
        }
        delegate.reminders[0]->setNotes(QStringLiteral("Two litres, and butter if the shop has it"));
        openWindow(window, background, stack, QSizeF(400, 500));
        stack.setFrame(QRectF(40, 22, 320, 478));
        stack.onSetDelegate(&delegate);
        settle();
    }

    ~KTStackViewItemInStackTest() override { tests::drainMainQueue(); }

    void settle()
    {
        // Moves the manual animation clock on by 1000 in steps of 50. Draining after each step
        // lets work queued by one animation run, and perhaps start the next, before the clock
        // moves again.
        for (int i = 0; i < 20; ++i) {
            animations.advance(50);
            tests::drainMainQueue();
        }
        View::of(window).layoutSubtreeIfNeeded();
    }

    // Addresses a card by its present place in the stack, with 0 at the front, so the same index
    // can mean another card after a skip. The unchecked cast holds because viewForIndex creates no
    // other kind of card.
    KTStackViewItem& card(unsigned index)
    {
        return static_cast<KTStackViewItem&>(stack.stackViews()[index]->stackNode());
    }

    // Looks at all five places, including the cards without a reminder. A single control left
    // enabled or accessible further back would let clicks or assistive technology reach a covered
    // card.
    void expectOnlyTheTopCardEnabledAndAccessible()
    {
        for (unsigned i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            KTStackViewItem& item = card(i);
            EXPECT_EQ(item.isEnabled(), i == 0);
            EXPECT_EQ(item.completeButton()->isEnabled(), i == 0);
            EXPECT_EQ(item.editButton()->isEnabled(), i == 0);
            const std::vector<View*> parts = {
                item.completeButton(),           item.snoozeButton(), item.skipButton(),
                item.checklistButton(),          item.dateLabel(),    &View::of(*item.reminderTitle()),
                &View::of(*item.reminderNotes())};
            for (View* part : parts) {
                EXPECT_EQ(part->isAccessibilityEnabled(), i == 0);
                EXPECT_EQ(part->isAccessibilityElement(), i == 0);
            }
        }
    }

    tests::ApplicationBundleScope bundle;
    tests::ManualAnimationScope animations;
    KTWindow window;
    KTGradientView background;
    KTStackView stack;
    CardStackDelegate delegate;
};

TEST_F(KTStackViewItemInStackTest, RealCardsKeepTheStacksBehaviour)
{
    const std::vector<QString> titles = {"Buy milk", "Call the plumber", "Water the plants"};
    for (unsigned i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Each card further back is fainter, narrower and lower: transparency values of 1, 0.6 and
        // 0.2, widths of 301, 289 and 277, and centres 13, 23 and 33 points below the middle of
        // the stack. The height stays at 383.
        EXPECT_TRUE(card(i).isVisible());
        EXPECT_EQ(card(i).reminder(), delegate.reminders[i]);
        EXPECT_EQ(card(i).reminderTitle()->toPlainText(), titles[i]);
        EXPECT_DOUBLE_EQ(card(i).alpha(), 1 - 0.4 * i);
        EXPECT_EQ(card(i).frame().size(), QSizeF(301 - 12 * i, 383));
        EXPECT_EQ(card(i).frame().center() - stack.bounds().center(), QPointF(0, 13 + 10 * i));
        EXPECT_TRUE(card(i).completeGlow()->isHidden());
    }
    // There are only three reminders, so the last two of the five cards have nothing to show and
    // stay hidden.
    EXPECT_TRUE(card(3).isHidden());
    EXPECT_TRUE(card(4).isHidden());
    expectOnlyTheTopCardEnabledAndAccessible();
    // Asks the stack what lies at this point, because the click helper addresses its widget
    // directly and would not notice another view covering the button.
    const QPoint snoozeCenter = card(0).snoozeButton()->mapTo(&stack, card(0).snoozeButton()->rect().center());
    EXPECT_EQ(stack.childAt(snoozeCenter), card(0).snoozeButton()) << "clicks reach the front card's buttons";
    saveScreenshot(window, QStringLiteral("card-in-stack.png"));

    // A swipe up lights the complete glow, and releasing past 120 points asks the card's delegate.
    stack.scrollWheel(ScrollEvent(ScrollPhase::Began, {}, true, true));
    // The glow's strength is the distance travelled as a share of 120 points: 96 / 120 = 0.8.
    stack.scrollWheel(ScrollEvent(ScrollPhase::Changed, {0, -96}, true, true));
    EXPECT_FALSE(card(0).completeGlow()->isHidden());
    EXPECT_DOUBLE_EQ(card(0).completeGlow()->alpha(), 0.8);
    EXPECT_TRUE(card(0).snoozeGlow()->isHidden());
    saveScreenshot(window, QStringLiteral("card-swipe-glow.png"));
    // Brings the total to 126 points, past the limit of 120. The delegate is asked when the
    // gesture ends, not while it is still moving.
    stack.scrollWheel(ScrollEvent(ScrollPhase::Changed, {0, -30}, true, true));
    stack.scrollWheel(ScrollEvent(ScrollPhase::Ended, {}, true, true));
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"complete"}));
}

TEST_F(KTStackViewItemInStackTest, AfterASkipTheNewTopCardIsTheEnabledAndAccessibleOne)
{
    // Remembers the card object itself, because index 0 will stand for another card after the
    // skip.
    KTStackViewItem& first = card(0);
    stack.skipTopCard();
    // The skip does not begin its animation at once. Advancing the clock before it has started
    // would use up the time with nothing to animate.
    ASSERT_TRUE(tests::runUntil([this] { return stack.isAnimating(); }));
    settle();
    // The skipped card is reused at the back of the stack and not destroyed.
    EXPECT_EQ(&card(4), &first);
    EXPECT_EQ(card(0).reminderTitle()->toPlainText(), QStringLiteral("Buy milk"))
        << "the stack's reminders did not change order";
    expectOnlyTheTopCardEnabledAndAccessible();
    click(*card(0).skipButton(), Qt::LeftButton);
    // One entry only: skipTopCard on the stack asks the delegate nothing, so this call stems from
    // the click on the new front card.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"skip"}));
}

// Screenshots for the eye: a full card and a plain one in the small and the extra large layouts.
TEST_F(KTStackViewItemTest, LooksRightInTheSmallAndTheExtraLargeLayouts)
{
    struct Case {
        const char* name;
        std::uint64_t mode;
        double windowWidth;
        QSizeF cardSize;
    };
    // The width of 1300 falls into the middle range of the extra large layout, between 1200 and
    // 1399.
    const std::vector<Case> cases = {
        {"small", KTWindowLayoutModeSmall, 400, {301, 383}},
        {"extra-large", KTWindowLayoutModeExtraLarge, 1300, {461, 623}},
    };
    // Has everything at once: a title over the limit, a link in the notes, more lines than either
    // card can hold, a due date and both round buttons.
    auto full = tests::ReminderBuilder()
                    .titled(kLongTitle)
                    .withNotes(QStringLiteral("The garage opens at 8. Directions: https://maps.example.com/garage\n") +
                               lines(24, QStringLiteral("A longer line of notes that wraps around the card")))
                    .startingAt(KTDate(KTDate::now().milliseconds() - kDay))
                    .dueAt(KTDate(KTDate::now().milliseconds() + 2 * kHour))
                    .build();
    full->setChecklist(QStringLiteral("[ ] Stamps\n[x] Books"));
    full->setShareURL(QStringLiteral("https://share.example/r/1"));
    auto plain = tests::ReminderBuilder().titled("Buy milk").build();
    plain->setCreated_date(KTDate(KTDate::now().milliseconds() - kHour));
    makeTopCard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTSettingsObject::sharedSettings().setWindowLayoutMode(static_cast<KTWindowLayoutMode>(c.mode));
        place(c.windowWidth, c.cardSize);
        show(full);
        EXPECT_FALSE(card.gradientView()->isHidden());
        saveScreenshot(card, QStringLiteral("card-full-%1.png").arg(QString::fromLatin1(c.name)));
        // The plain reminder follows on the same card, so the fade and the dimmed picture of the
        // full one must be gone before the second screenshot.
        show(plain);
        EXPECT_TRUE(card.gradientView()->isHidden());
        EXPECT_DOUBLE_EQ(card.banner()->alpha(), 1);
        saveScreenshot(card, QStringLiteral("card-plain-%1.png").arg(QString::fromLatin1(c.name)));
    }
}

} // namespace
