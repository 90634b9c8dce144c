/*
 * Checks an editable checklist in which each line of text has a check button beside it. The tests
 * load a stored string with marks such as "[x]Milk", act on the control with real key presses,
 * clicks and the clipboard, and compare the lines and button states it then shows. Two counters
 * filled by notifications tell changes of the check states from changes of the text. Loading
 * announces changes too, so the counters have to be set to zero between loading and the action
 * under test. Later tests cover the rewrites of the whole list, the position of the buttons and
 * the height of the control.
 */
#include "editor/KTChecklistTextView.h"
#include "editor/KTChecklistTextViewDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/text/Font.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTView.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/KeyEvents.h"
#include "tests/support/MouseEvents.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <utility>
#include <vector>

namespace {

using platform::ui::TextRange;

// A line of the control as the user sees it: its text and whether its button is on.
using Line = std::pair<QString, bool>;
constexpr bool kTicked = true;
constexpr bool kOpen = false;

// Gives a preset answer and counts the questions, so a test can tell a Return the owner refused
// from one it was not asked about.
class AnsweringDelegate : public QObject, public KTChecklistTextViewDelegate {
public:
    bool checklistCommandShouldContinueOnPressReturn(KTChecklistTextView&) override
    {
        ++asked;
        return answer;
    }
    bool answer = true;
    int asked = 0;
};

class KTChecklistTextViewTest : public ::testing::Test {
public:
    static constexpr double kWidth = 300;

    KTChecklistTextViewTest()
    {
        window.setFrame(QRectF(0, 0, 360, 500));
        window.addSubview(control);
        control.pin(platform::ui::Attribute::Leading, window, 10);
        control.pin(platform::ui::Attribute::Top, window, 10);
        control.pinWidth(kWidth);
        // The control gets hold of its own height constraint so that it can fit the height to the
        // text; 400 is just the starting value.
        control.setHeightConstraint(control.pinHeight(400));
        window.show();
        window.layoutSubtreeIfNeeded();
        // The callbacks ignore their argument, so the counters do not tell which control made an
        // announcement.
        auto& center = platform::NotificationCenter::defaultCenter();
        observers.push_back(center.addObserver(KTChecklistCheckUpdatedNotification,
                                               [this](const platform::Notification&) { ++checkUpdates; }));
        observers.push_back(center.addObserver(KTChecklistTextViewUpdatedNotification,
                                               [this](const platform::Notification&) { ++textUpdates; }));
    }

    // The order matters. The selection counts characters of the shown text, without the marks, so
    // it can be set only once the text is there: in "[x]Milk\n[ ]Eggs" location 5 is the start of
    // "Eggs". The counters come last, because loading a list with items is itself announced.
    void load(const std::optional<QString>& checklist, TextRange selection = {})
    {
        control.setChecklist(checklist);
        text().setSelectedRange(selection);
        checkUpdates = 0;
        textUpdates = 0;
    }

    platform::ui::TextView& text() { return *control.textView(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        tests::pressKey(text(), key, modifiers);
    }

    // An empty text splits into one empty string, so an empty control gives one open, empty line
    // rather than no line.
    std::vector<Line> lines()
    {
        std::vector<Line> shown;
        const QStringList strings = text().string().split(u'\n');
        for (qsizetype index = 0; index < strings.size(); ++index) {
            const auto& checks = control.checkmarks();
            // A line without a button reads as open instead of reaching past the end of the list.
            // The missing button is caught by the count in expectLines.
            shown.emplace_back(strings[index], std::size_t(index) < checks.size() && checks[index]->isChecked());
        }
        return shown;
    }

    // The lines with their states, and exactly one button per line.
    void expectLines(const std::vector<Line>& expected, const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(lines(), expected);
        EXPECT_EQ(control.checkmarks().size(), expected.size()) << "one button per line";
    }


    // The vertical middle of line i's first row in the control, and of its button.
    double lineMiddle(int line)
    {
        // Only the first row counts, so for an item that wraps this is not the middle of the whole
        // item. The text view's own offset is added to bring the value into the control's
        // coordinates.
        const QTextBlock block = text().document()->findBlockByNumber(line);
        const QTextLayout* layout = block.layout();
        return text().y() + text().topOfParagraph(line) + layout->lineAt(0).height() / 2;
    }
    // The bottom of an integer QRect is top + height - 1, which puts its centre half a point too
    // high: a button 21 high at 0 gives 10, while its true middle is 10.5.
    double buttonMiddle(std::size_t index) { return control.checkmarks()[index]->geometry().center().y() + 0.5; }

    void saveScreenshot(const QString& name)
    {
        // Changes made just before are laid out first, so the picture does not show old positions.
        window.layoutSubtreeIfNeeded();
        window.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    }

    // Declared first, so the application's resources are set up before the control is built.
    tests::ApplicationBundleScope bundle;
    KTView window;
    KTChecklistTextView& control = *new KTChecklistTextView;
    std::vector<platform::Registration> observers;
    int checkUpdates = 0;
    int textUpdates = 0;
};

// What is written may differ from what was stored. Only a lower-case x or a blank between the
// brackets is a mark: "[X]a" stays whole as the text of an open item and is written as "[ ][X]a".
// Null, an empty string and bare line breaks all come back as null, not as an empty string.
TEST_F(KTChecklistTextViewTest, LoadsAndWritesTheStoredFormat)
{
    const struct {
        const char* name;
        std::optional<QString> stored;
        std::vector<Line> shown;
        std::optional<QString> written;
        // The items expected by state. They can be fewer than the buttons: an empty control shows
        // one open button but counts 0 and 0.
        unsigned open;
        unsigned ticked;
    } cases[] = {
        {"round trip",
         QStringLiteral("[x]Milk\n[ ]Eggs"),
         {{"Milk", kTicked}, {"Eggs", kOpen}},
         QStringLiteral("[x]Milk\n[ ]Eggs"),
         1,
         1},
        {"capital X is no tick", QStringLiteral("[X]a"), {{"[X]a", kOpen}}, QStringLiteral("[ ][X]a"), 1, 0},
        {"short line without a mark", QStringLiteral("ab"), {{"ab", kOpen}}, QStringLiteral("[ ]ab"), 1, 0},
        {"line without a mark loads whole", QStringLiteral("Milk"), {{"Milk", kOpen}}, QStringLiteral("[ ]Milk"), 1, 0},
        {"empty lines are no items",
         QStringLiteral("a\n\nb"),
         {{"a", kOpen}, {"b", kOpen}},
         QStringLiteral("[ ]a\n[ ]b"),
         2,
         0},
        {"empty marked items are left out",
         QStringLiteral("[x]\n[ ]Tea\n[ ]"),
         {{"Tea", kOpen}},
         QStringLiteral("[ ]Tea"),
         1,
         0},
        {"carriage returns",
         QStringLiteral("[x]a\r\n[ ]b\r"),
         {{"a", kTicked}, {"b", kOpen}},
         QStringLiteral("[x]a\n[ ]b"),
         1,
         1},
        {"nothing", std::nullopt, {{"", kOpen}}, std::nullopt, 0, 0},
        {"empty", QString(), {{"", kOpen}}, std::nullopt, 0, 0},
        {"only breaks", QStringLiteral("\n\n"), {{"", kOpen}}, std::nullopt, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is cleared before loading, and load() is not used, because the announcement
        // made by loading is the thing under test here. The control is the same for all cases, so
        // every load must also replace what the last one left.
        checkUpdates = 0;
        control.setChecklist(c.stored);
        expectLines(c.shown, "loaded");
        EXPECT_EQ(control.formattedChecklist(), c.written);
        EXPECT_EQ(control.numberOfActiveItems(), c.open);
        EXPECT_EQ(control.numberOfInactiveItems(), c.ticked);
        // A list with nothing to write shows the placeholder and is loaded without an
        // announcement.
        const bool empty = !c.written.has_value();
        EXPECT_EQ(control.placeholderView()->isVisible(), empty);
        EXPECT_EQ(checkUpdates, empty ? 0 : 1);
    }
}

// The rules behind the table: when lines are joined, the result keeps the state of the line where
// the removed range starts; a line split off by Return is open; Return directly after a line
// break, or in an empty control, is refused. Return at the start of the first item puts an empty
// open line above it, and the item keeps its tick. Once the whole text is replaced or removed, the
// remaining line is open, whatever the first one was.
TEST_F(KTChecklistTextViewTest, EditRulesKeepOneButtonPerLineThroughUndoAndRedo)
{
    // The shown text is "one\ntwo\nthree\nfour\nfive". The range {6, 10} used below runs from the
    // "o" of "two" to the "o" of "four", so "tw" and "ur" remain; "tw" comes from an open item,
    // and the joined line is open.
    const QString five = QStringLiteral("[x]one\n[ ]two\n[x]three\n[ ]four\n[x]five");
    const std::vector<Line> fiveLines = {
        {"one", kTicked}, {"two", kOpen}, {"three", kTicked}, {"four", kOpen}, {"five", kTicked}};
    const struct {
        const char* name;
        std::optional<QString> stored;
        TextRange selection;
        // The edit gets the fixture as its argument, so the table can be built without capturing
        // anything.
        std::function<void(KTChecklistTextViewTest&)> edit;
        std::vector<Line> after;
    } cases[] = {
        {"return in an empty control", std::nullopt, {0, 0}, [](auto& t) { t.press(Qt::Key_Return); }, {{"", kOpen}}},
        {"return right after a line break",
         QStringLiteral("[x]Milk\n[ ]Eggs"),
         {5, 0},
         [](auto& t) { t.press(Qt::Key_Return); },
         {{"Milk", kTicked}, {"Eggs", kOpen}}},
        {"shift-return right after a line break",
         QStringLiteral("[x]Milk\n[ ]Eggs"),
         {5, 0},
         [](auto& t) { t.press(Qt::Key_Return, Qt::ShiftModifier); },
         {{"Milk", kTicked}, {"Eggs", kOpen}}},
        {"return inside an item",
         QStringLiteral("[x]Milkshake"),
         {4, 0},
         [](auto& t) { t.press(Qt::Key_Return); },
         {{"Milk", kTicked}, {"shake", kOpen}}},
        {"return at the start of a ticked first item",
         QStringLiteral("[x]Milk\n[ ]Eggs"),
         {0, 0},
         [](auto& t) { t.press(Qt::Key_Return); },
         {{"", kOpen}, {"Milk", kTicked}, {"Eggs", kOpen}}},
        {"backspace joins an item into the one above",
         QStringLiteral("[ ]a\n[x]b\n[ ]c"),
         {4, 0},
         [](auto& t) { t.press(Qt::Key_Backspace); },
         {{"a", kOpen}, {"bc", kTicked}}},
        {"delete at the end of item 2 joins item 3",
         QStringLiteral("[ ]a\n[x]b\n[ ]c"),
         {3, 0},
         [](auto& t) { t.press(Qt::Key_Delete); },
         {{"a", kOpen}, {"bc", kTicked}}},
        {"deleting from item 2 into item 4",
         five,
         {6, 10},
         [](auto& t) { t.press(Qt::Key_Backspace); },
         {{"one", kTicked}, {"twur", kOpen}, {"five", kTicked}}},
        {"typing over two line breaks",
         five,
         {6, 10},
         [](auto& t) { t.press(Qt::Key_X); },
         {{"one", kTicked}, {"twxur", kOpen}, {"five", kTicked}}},
        {"return over two line breaks",
         five,
         {6, 10},
         [](auto& t) { t.press(Qt::Key_Return); },
         {{"one", kTicked}, {"tw", kOpen}, {"ur", kOpen}, {"five", kTicked}}},
        {"select all and delete",
         QStringLiteral("[x]a\n[ ]b"),
         {0, 3},
         [](auto& t) { t.press(Qt::Key_Delete); },
         {{"", kOpen}}},
        {"typing over everything starts an open item",
         QStringLiteral("[x]a\n[x]b"),
         {0, 3},
         [](auto& t) { t.press(Qt::Key_C); },
         {{"c", kOpen}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.stored, c.selection);
        const std::vector<Line> before = lines();
        c.edit(*this);
        expectLines(c.after, "after the edit");
        // A case whose lines stay the same stands for a refused edit, and that must not be
        // announced either.
        const bool changed = c.after != before;
        EXPECT_EQ(textUpdates, changed ? 1 : 0);

        // One undo has to restore text and ticks together, even after Return over a selection,
        // which both removes and inserts. After a refused edit there must be nothing to undo, so
        // the loading itself must not be a step that undo could take back.
        press(Qt::Key_Z, Qt::ControlModifier);
        expectLines(before, "after undo");
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        expectLines(c.after, "after redo");
        if (!changed) {
            EXPECT_EQ(textUpdates, 0) << "a refused edit leaves nothing to undo";
        }
    }
}

// The text is "a\nb\nc", and three characters from location 1 take out the whole middle item with
// both breaks. That counts as a change of the checks as well as of the text. Removing one break by
// Backspace is announced as a text change only, though a button goes away there too.
TEST_F(KTChecklistTextViewTest, AnnouncesDeletionsThatJoinSeveralCharactersOfLines)
{
    load(QStringLiteral("[ ]a\n[x]b\n[ ]c"), {1, 3}); // "\nb\n"
    press(Qt::Key_Backspace);
    EXPECT_EQ(checkUpdates, 1);
    EXPECT_EQ(textUpdates, 1);

    load(QStringLiteral("[ ]a\n[x]b"), {2, 0});
    press(Qt::Key_Backspace); // a single line break
    EXPECT_EQ(checkUpdates, 0);
    EXPECT_EQ(textUpdates, 1);
}

TEST_F(KTChecklistTextViewTest, PastedLinesBecomeItemsAfterTheCaretsLine)
{
    // The clipboard belongs to the application, not to the control, so setting it once serves all
    // cases of the loop.
    QApplication::clipboard()->setText(QStringLiteral("- [x] Bread\n- [ ] Jam"));
    const struct {
        const char* name;
        std::optional<QString> stored;
        // Locations count the text without marks. In "Milk\nEggs\nTea" the range {5, 5} is "Eggs"
        // with its line break, so the two pasted items take the place of one whole item; {0, 9} in
        // "Milk\nEggs" is everything.
        TextRange selection;
        std::vector<Line> after;
    } cases[] = {
        {"at the end of the last item",
         QStringLiteral("[ ]Milk\n[x]Eggs"),
         {9, 0},
         {{"Milk", kOpen}, {"Eggs", kTicked}, {"Bread", kTicked}, {"Jam", kOpen}}},
        {"into an empty control", std::nullopt, {0, 0}, {{"Bread", kTicked}, {"Jam", kOpen}}},
        {"at the start", QStringLiteral("[ ]Milk"), {0, 0}, {{"Bread", kTicked}, {"Jam", kOpen}, {"Milk", kOpen}}},
        {"over a selection, which it replaces",
         QStringLiteral("[ ]Milk\n[x]Eggs\n[ ]Tea"),
         {5, 5},
         {{"Milk", kOpen}, {"Bread", kTicked}, {"Jam", kOpen}, {"Tea", kOpen}}},
        {"over everything", QStringLiteral("[ ]Milk\n[x]Eggs"), {0, 9}, {{"Bread", kTicked}, {"Jam", kOpen}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.stored, c.selection);
        const std::vector<Line> before = lines();
        press(Qt::Key_V, Qt::ControlModifier);
        expectLines(c.after, "pasted");
        // Every case pastes the same two items, so the expected number does not change with the
        // place or the selection.
        EXPECT_EQ(checkUpdates, 2);
        // The caret belongs behind the last pasted item, not at the end of the text. In the first
        // case "Jam" starts at 16 and the caret stands at 19; in an empty control it starts at 6
        // and the caret stands at 9.
        EXPECT_EQ(text().selectedRange().location, text().string().indexOf(QStringLiteral("Jam")) + 3)
            << "the caret after the pasted items";
        press(Qt::Key_Z, Qt::ControlModifier);
        expectLines(before, "undone");
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        expectLines(c.after, "redone");
    }

    // Text without a line break is typed into the line.
    QApplication::clipboard()->setText(QStringLiteral(" shake"));
    load(QStringLiteral("[x]Milk\n[ ]Eggs"), {4, 0});
    press(Qt::Key_V, Qt::ControlModifier);
    // The words join the ticked line without changing its state, which is why only the text change
    // is announced.
    expectLines({{"Milk shake", kTicked}, {"Eggs", kOpen}}, "pasted into the line");
    EXPECT_EQ(checkUpdates, 0);
    EXPECT_EQ(textUpdates, 1);
}

TEST_F(KTChecklistTextViewTest, AToggleTicksItsLineAndIsAnnouncedOnce)
{
    load(QStringLiteral("[ ]Milk\n[ ]Eggs"));
    tests::clickCentre(*control.checkmarks()[1]);
    // A toggle changes no characters, so the text counter stays at 0.
    EXPECT_EQ(checkUpdates, 1);
    EXPECT_EQ(textUpdates, 0);
    expectLines({{"Milk", kOpen}, {"Eggs", kTicked}}, "toggled");
    EXPECT_EQ(control.formattedChecklist(), QStringLiteral("[ ]Milk\n[x]Eggs"));
    EXPECT_EQ(control.formattedChecklistStatusString(), QStringLiteral("1 item left"));

    // The ticked line is struck through and grey; the open one is not.
    const QTextBlock eggs = text().document()->findBlockByNumber(1);
    // The look is read from the document's own formatting, from the first run of characters in the
    // line.
    const QTextCharFormat ticked = eggs.begin().fragment().charFormat();
    EXPECT_TRUE(ticked.fontStrikeOut());
    EXPECT_EQ(ticked.foreground().color(), QColor(QStringLiteral("#a8a8a8")));
    EXPECT_FALSE(text().document()->firstBlock().begin().fragment().charFormat().fontStrikeOut());

    // The second click must take the formatting away again. It also covers the plural: with one
    // open item the status says "item", with two "items".
    tests::clickCentre(*control.checkmarks()[1]);
    EXPECT_FALSE(text().document()->findBlockByNumber(1).begin().fragment().charFormat().fontStrikeOut());
    EXPECT_EQ(control.formattedChecklistStatusString(), QStringLiteral("2 items left"));
}

TEST_F(KTChecklistTextViewTest, TheOwnerMaySwallowReturnButNotShiftReturn)
{
    AnsweringDelegate delegate;
    // With false as the answer, Return must change nothing and announce nothing, though the owner
    // has been asked.
    delegate.answer = false;
    control.setKtDelegate(&delegate);
    load(QStringLiteral("[ ]Milk"), {4, 0});
    press(Qt::Key_Return);
    expectLines({{"Milk", kOpen}}, "swallowed");
    EXPECT_EQ(delegate.asked, 1);
    EXPECT_EQ(checkUpdates + textUpdates, 0);

    press(Qt::Key_Return, Qt::ShiftModifier);
    expectLines({{"Milk", kOpen}, {"", kOpen}}, "shift-return");
    // Still 1: Shift-Return goes ahead without asking the owner.
    EXPECT_EQ(delegate.asked, 1);
}

// The new line has a button like any other, but until it has text it is not an item: it is not
// counted, not listed as active and not written.
TEST_F(KTChecklistTextViewTest, EmptyLinesCountNoItems)
{
    load(QStringLiteral("[x]Milk"), {4, 0});
    press(Qt::Key_Return);
    expectLines({{"Milk", kTicked}, {"", kOpen}}, "a trailing empty line");
    EXPECT_EQ(control.numberOfActiveItems(), 0u);
    EXPECT_TRUE(control.activeItems().isEmpty());
    EXPECT_EQ(control.formattedChecklist(), QStringLiteral("[x]Milk"));
}

TEST_F(KTChecklistTextViewTest, RewritesPutOpenItemsFirstOrDropTheTicked)
{
    const QString stored = QStringLiteral("[x]a\n[ ]b\n[x]c\n[ ]d");
    int completed = 0;
    control.setChecklist(stored);
    // The order within each group is kept: b stays before d, and a before c. The result is read
    // directly after the call, so the rewrite has to be finished when the call returns.
    control.moveActiveItemsToTheTopWithCompletion([&] { ++completed; });
    EXPECT_EQ(control.formattedChecklist(), QStringLiteral("[ ]b\n[ ]d\n[x]a\n[x]c"));
    // Loaded afresh, because the first rewrite has changed the order and the second is to start
    // from the same list.
    control.setChecklist(stored);
    control.removeCompletedItemsWithCompletion([&] { ++completed; });
    EXPECT_EQ(control.formattedChecklist(), QStringLiteral("[ ]b\n[ ]d"));
    EXPECT_EQ(completed, 2);

    control.setChecklist(QStringLiteral("[x]a"));
    checkUpdates = 0;
    // An empty completion must be accepted. Nothing is left after this removal, and as with
    // loading an empty list there is no announcement.
    control.removeCompletedItemsWithCompletion({});
    expectLines({{"", kOpen}}, "nothing left");
    EXPECT_EQ(checkUpdates, 0);
}

TEST_F(KTChecklistTextViewTest, QuickKeysKeepTheButtonsWithTheirLines)
{
    // Return held down: one new line, then every repeat is refused.
    load(QStringLiteral("[x]abc"), {3, 0});
    // The first press opens an empty line. The caret then stands right after a line break, so the
    // other 19 presses are refused instead of adding empty lines.
    for (int repeat = 0; repeat < 20; ++repeat) {
        press(Qt::Key_Return);
    }
    expectLines({{"abc", kTicked}, {"", kOpen}}, "return held");

    // Backspace held down through two items empties the control.
    load(QStringLiteral("[x]ab\n[ ]cd"), {5, 0});
    // "ab\ncd" has only 5 characters, so most of the presses find nothing left to remove. The last
    // line ends up open although "ab" was ticked.
    for (int repeat = 0; repeat < 30; ++repeat) {
        press(Qt::Key_Backspace);
    }
    expectLines({{"", kOpen}}, "backspace held");
    EXPECT_TRUE(control.placeholderView()->isVisible());

    // Typing, then undo at once: the typing goes in one step.
    load(QStringLiteral("[x]Milk"), {4, 0});
    // Five typed characters go with a single undo, and the item's tick is not touched by it.
    tests::typeText(text(), QStringLiteral("shake"));
    press(Qt::Key_Z, Qt::ControlModifier);
    expectLines({{"Milk", kTicked}}, "undo right after typing");
}

TEST_F(KTChecklistTextViewTest, ButtonsStandBesideTheirLinesAndWrappedLinesPushThemDown)
{
    const QString longItem = QStringLiteral("A very long item that wraps over more than one row of the checklist");
    for (const double size : {13.0, 17.0}) {
        SCOPED_TRACE(size);
        // The font is set before the text is loaded, and the loaded lines must be measured and
        // placed with it.
        control.onSetFont(KTFont::appFontOfSize(size));
        control.setChecklist(QStringLiteral("[x]Milk\n[ ]") + longItem + QStringLiteral("\n[ ]Eggs"));
        window.layoutSubtreeIfNeeded();
        // If the long item did not wrap, the check of the third button would prove nothing, so the
        // test stops here in that case.
        ASSERT_GT(text().document()->findBlockByNumber(1).layout()->lineCount(), 1);
        for (std::size_t line = 0; line < 3; ++line) {
            // The third line is the telling one: its button must move down by all the rows of the
            // item above. One point is allowed for rounding to whole pixels.
            EXPECT_NEAR(buttonMiddle(line), lineMiddle(int(line)), 1.0) << "line " << line;
        }
        // The text the control measures is the text it shows.
        EXPECT_NEAR(control.heightOfTextWithSize({double(text().width()), 0}),
                    text().document()->documentLayout()->documentSize().height(), 1.0);
        // Once a font has been set, the space after an item follows its size, 13 and then 17.
        EXPECT_EQ(control.lineSpacing(), size);
    }
}

// Until a font is set, the space is 0 for a control made without an argument and 10 for one made
// with false. Setting a font replaces it with the font size as a whole number, here 16 for 15.5.
TEST_F(KTChecklistTextViewTest, TheSpaceAfterItemsFollowsHowTheControlWasMade)
{
    EXPECT_EQ(control.lineSpacing(), 0);
    EXPECT_EQ(KTChecklistTextView(false).lineSpacing(), 10);
    control.onSetFont(KTFont::appFontOfSize(15.5));
    EXPECT_EQ(control.lineSpacing(), 16);
    control.setChecklist(QStringLiteral("[ ]a\n[ ]b"));
    window.layoutSubtreeIfNeeded();
    const double lineHeight = text().document()->firstBlock().layout()->lineAt(0).height();
    // Both items take one row, so the distance between their buttons is the height of a row plus
    // the space of 16.
    EXPECT_NEAR(control.checkmarks()[1]->y() - control.checkmarks()[0]->y(), lineHeight + 16, 1.0);

    // Made with true, the control still loads a list from code but ignores typing.
    KTChecklistTextView readOnly(true);
    readOnly.setChecklist(QStringLiteral("[ ]a"));
    EXPECT_TRUE(readOnly.textView()->isReadOnly());
    tests::pressKey(*readOnly.textView(), Qt::Key_B);
    EXPECT_EQ(readOnly.textView()->string(), QStringLiteral("a"));
}

TEST_F(KTChecklistTextViewTest, Screenshot)
{
    // As the checklist screen makes it, and at a desktop's font size, each below an empty one.
    window.setBackgroundColor(Qt::white);
    // The fixture's own control would otherwise lie under the first one made here, as both are
    // pinned 10 points from the top.
    control.setHidden(true);
    double top = 10;
    for (const double size : {13.0, 17.0}) {
        for (const bool filled : {true, false}) {
            auto& shown = *new KTChecklistTextView(false);
            window.addSubview(shown);
            shown.pin(platform::ui::Attribute::Leading, window, 10);
            shown.pin(platform::ui::Attribute::Top, window, top);
            shown.pinWidth(kWidth);
            // The height starts at 1, so a control tall enough for its last button must have
            // raised the constraint itself.
            shown.setHeightConstraint(shown.pinHeight(1));
            // At 13 the control is left as it was made. Setting a font of that size would change
            // the space between the items from 10 to 13.
            if (size != 13) {
                shown.onSetFont(KTFont::appFontOfSize(size));
            }
            if (filled) {
                shown.setChecklist(QStringLiteral("[x]Milk\n[ ]Eggs\n[x]Bread from the bakery on the corner, the "
                                                  "dark one with seeds\n[ ]Jam"));
            }
            window.layoutSubtreeIfNeeded();
            // As after an edit.
            shown.textView()->setSelectedRange({0, 0});
            // Typing a character and removing it leaves the text as it was but sends the control
            // through its editing path, so the height checked below is the one after an edit, not
            // after loading.
            tests::pressKey(*shown.textView(), Qt::Key_End);
            tests::typeText(*shown.textView(), QStringLiteral("x"));
            tests::pressKey(*shown.textView(), Qt::Key_Backspace);
            window.layoutSubtreeIfNeeded();
            const double height = shown.heightConstraint()->constant();
            EXPECT_GE(height, shown.checkmarks().back()->geometry().bottom()) << "the last button shows whole";
            // The next control goes 16 points below this one. A control lower than 40 points still
            // takes up 40: one of 30 moves the top by 56.
            top += std::max(height, 40.0) + 16;
        }
    }
    // By now the top lies below the last control, so a window of this height shows all four in the
    // picture.
    window.setFrame(QRectF(0, 0, 360, top));
    saveScreenshot(QStringLiteral("checklist_text_view.png"));
}

} // namespace
