/*
 * Drives an editable text view with key presses, clipboard, drop, input method and context menu
 * events, and checks that each such change is first proposed to the delegate and applied only if
 * it agrees. A recording delegate notes the proposed range and replacement, then the resulting
 * string once a change is applied, so a test can compare both halves. The helper that sets the
 * starting text clears these records, so that they hold only what the simulated input caused. The
 * undo test also relies on the number of recorded changes, which the delegate hands over as its
 * own state.
 */
#include "platform/ui/text/TextView.h"
#include "tests/support/KeyEvents.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace {

using namespace platform::ui;

// A copy of what the view reported while asking. The undo state has to be captured at that moment,
// because the view gives none once the question is answered.
struct Proposal {
    TextRange range;
    QString replacement;
    bool undoing = false;
    bool redoing = false;
    QVariant undoState;
};

// Records every proposal and every applied change; refuses while asked to.
class RecordingDelegate : public QObject, public TextViewDelegate {
public:
    // Records before it answers, so a refused edit leaves a proposal but no entry in changes.
    bool shouldChangeText(TextView& view, TextRange range, const QString& replacement) override
    {
        proposals.push_back({range, replacement, view.isUndoing(), view.isRedoing(), view.undoState()});
        return !refusing;
    }
    void textDidChange(TextView& view) override { changes.push_back(view.string()); }
    // The state kept beside the text: how many changes were applied.
    QVariant stateForUndo(TextView&) override { return int(changes.size()); }

    std::vector<Proposal> proposals;
    std::vector<QString> changes;
    bool refusing = false;
};

// A drop reaches the view only from a running drag; the test hands it over directly.
class DroppableTextView : public TextView {
public:
    using TextView::dropEvent;
};

class TextViewTest : public ::testing::Test {
protected:
    TextViewTest()
    {
        view.setDelegate(&delegate);
        view.resize(300, 200);
        view.show();
    }

    // The string set in code with the caret (or the selection) given.
    void given(const QString& string, TextRange selection)
    {
        view.setString(string);
        view.setSelectedRange(selection);
        // Emptying changes also sets the state handed over for undo back to zero, which the undo
        // test counts from.
        delegate.proposals.clear();
        delegate.changes.clear();
    }

    DroppableTextView view;
    RecordingDelegate delegate;
};

TEST_F(TextViewTest, EveryEditingKeyPassesTheGateWithWhatItWouldChange)
{
    // Ranges are start and length, with the line break counted as one character at offset 4 and
    // Eggs starting at 5. Backspace at 5 therefore proposes {4, 1}, and deleting the word ahead of
    // 5 proposes {5, 4}. Shift with Return proposes the same line feed as Return alone.
    const struct {
        const char* name;
        TextRange selection;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        TextRange range;
        QString replacement;
        QString result;
    } cases[] = {
        {"typing", {4, 0}, Qt::Key_S, Qt::NoModifier, {4, 0}, QStringLiteral("s"), QStringLiteral("Milks\nEggs")},
        {"typing over a selection",
         {0, 4},
         Qt::Key_X,
         Qt::NoModifier,
         {0, 4},
         QStringLiteral("x"),
         QStringLiteral("x\nEggs")},
        {"backspace joins lines",
         {5, 0},
         Qt::Key_Backspace,
         Qt::NoModifier,
         {4, 1},
         QString(),
         QStringLiteral("MilkEggs")},
        {"delete", {0, 0}, Qt::Key_Delete, Qt::NoModifier, {0, 1}, QString(), QStringLiteral("ilk\nEggs")},
        {"word backspace", {4, 0}, Qt::Key_Backspace, Qt::ControlModifier, {0, 4}, QString(), QStringLiteral("\nEggs")},
        {"word delete", {5, 0}, Qt::Key_Delete, Qt::ControlModifier, {5, 4}, QString(), QStringLiteral("Milk\n")},
        {"return",
         {2, 0},
         Qt::Key_Return,
         Qt::NoModifier,
         {2, 0},
         QStringLiteral("\n"),
         QStringLiteral("Mi\nlk\nEggs")},
        {"shift return",
         {2, 0},
         Qt::Key_Return,
         Qt::ShiftModifier,
         {2, 0},
         QStringLiteral("\n"),
         QStringLiteral("Mi\nlk\nEggs")},
        {"backspace at the start",
         {0, 0},
         Qt::Key_Backspace,
         Qt::NoModifier,
         {0, 0},
         QString(),
         QStringLiteral("Milk\nEggs")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        given(QStringLiteral("Milk\nEggs"), c.selection);
        tests::pressKey(view, c.key, c.modifiers);
        EXPECT_EQ(view.string(), c.result);
        // The unchanged result marks the row where the key has nothing to remove. Its range is not
        // compared, since no proposal may exist.
        if (c.result == QStringLiteral("Milk\nEggs")) {
            EXPECT_TRUE(delegate.proposals.empty()) << "nothing to change asks nothing";
            continue;
        }
        ASSERT_EQ(delegate.proposals.size(), 1u);
        EXPECT_EQ(delegate.proposals[0].range, c.range);
        EXPECT_EQ(delegate.proposals[0].replacement, c.replacement);
        EXPECT_EQ(delegate.changes, std::vector<QString>{c.result});
    }
}

TEST_F(TextViewTest, ARefusedEditLeavesTheStringAndTellsNothing)
{
    given(QStringLiteral("Milk\nEggs"), {4, 0});
    delegate.refusing = true;
    tests::pressKey(view, Qt::Key_Backspace);
    tests::pressKey(view, Qt::Key_A);
    tests::pressKey(view, Qt::Key_Return);
    EXPECT_EQ(view.string(), QStringLiteral("Milk\nEggs"));
    // Each of the three keys still asks once; a refusal does not stop the next question.
    EXPECT_EQ(delegate.proposals.size(), 3u);
    EXPECT_TRUE(delegate.changes.empty());
    EXPECT_FALSE(view.canUndo());
}

TEST_F(TextViewTest, CutPasteAndDropGoThroughTheGateWithPlainLineBreaks)
{
    given(QStringLiteral("Milk\nEggs"), {0, 4});
    tests::pressKey(view, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Milk"));
    ASSERT_EQ(delegate.proposals.size(), 1u);
    EXPECT_EQ(delegate.proposals[0].range, (TextRange{0, 4}));
    EXPECT_EQ(delegate.proposals[0].replacement, QString());

    // A paste replaces the selection; Windows and old Mac breaks become line feeds.
    QApplication::clipboard()->setText(QStringLiteral("Bread\r\nJam\rTea"));
    // The cut left a line break followed by Eggs, so this selects Eggs and leaves the break in
    // place.
    view.setSelectedRange({1, 4});
    tests::pressKey(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(delegate.proposals.back().range, (TextRange{1, 4}));
    EXPECT_EQ(view.string(), QStringLiteral("\nBread\nJam\nTea"));

    QMimeData dropped;
    dropped.setText(QStringLiteral("Salt"));
    // The drop point near the top left corner maps to offset 0, which decides where the text goes.
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    view.dropEvent(&drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(delegate.proposals.back().range, (TextRange{0, 0}));
    EXPECT_EQ(delegate.proposals.back().replacement, QStringLiteral("Salt"));
    EXPECT_EQ(view.string(), QStringLiteral("Salt\nBread\nJam\nTea"));

    delegate.refusing = true;
    QDropEvent refused(QPointF(1, 1), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    view.dropEvent(&refused);
    // Leaving the event unaccepted tells the source of the drag that nothing was taken, which
    // matters when a move would delete the original.
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(view.string(), QStringLiteral("Salt\nBread\nJam\nTea"));
}

TEST_F(TextViewTest, AnInputMethodCommitPassesTheGateAndTheCompositionDoesNot)
{
    given(QStringLiteral("Tee"), {3, 0});
    // Text still being composed is not part of the view's string, so there is nothing to ask the
    // delegate yet.
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QApplication::sendEvent(&view, &composing);
    EXPECT_TRUE(delegate.proposals.empty());
    EXPECT_EQ(view.string(), QStringLiteral("Tee"));

    QInputMethodEvent commit;
    // The start is relative to the caret: 3 - 1 = 2, with a length of 1, which gives the range {2,
    // 1}.
    commit.setCommitString(QStringLiteral("か"), -1, 1); // the last character replaced
    QApplication::sendEvent(&view, &commit);
    ASSERT_EQ(delegate.proposals.size(), 1u);
    EXPECT_EQ(delegate.proposals[0].range, (TextRange{2, 1}));
    EXPECT_EQ(view.string(), QStringLiteral("Teか"));
}

TEST_F(TextViewTest, UndoAndRedoAreEditsThroughTheGate)
{
    given(QStringLiteral("Milk"), {4, 0});
    // Five letters make five changes and Return a sixth, so the state stored before Return is 5
    // and the one before the typing is 0.
    tests::typeText(view, QStringLiteral("shake"));
    tests::pressKey(view, Qt::Key_Return);
    EXPECT_EQ(view.string(), QStringLiteral("Milkshake\n"));

    // The typing is one step, the line break another; each hands back the
    // delegate's state from before it.
    tests::pressKey(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view.string(), QStringLiteral("Milkshake"));
    EXPECT_EQ(delegate.proposals.back().range, (TextRange{9, 1}));
    EXPECT_TRUE(delegate.proposals.back().undoing);
    EXPECT_EQ(delegate.proposals.back().undoState, QVariant(5));
    tests::pressKey(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view.string(), QStringLiteral("Milk"));
    // Undoing the typing is a single proposal over all five letters, starting at offset 4.
    EXPECT_EQ(delegate.proposals.back().range, (TextRange{4, 5}));
    EXPECT_EQ(delegate.proposals.back().undoState, QVariant(0));
    EXPECT_FALSE(view.undoState().isValid()) << "only while the gate is asked";
    EXPECT_FALSE(view.canUndo());

    tests::pressKey(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view.string(), QStringLiteral("Milkshake"));
    EXPECT_TRUE(delegate.proposals.back().redoing);
    EXPECT_FALSE(delegate.proposals.back().undoing);
    EXPECT_EQ(delegate.changes.back(), QStringLiteral("Milkshake"));

    // A refused undo keeps its step for later.
    delegate.refusing = true;
    EXPECT_FALSE(view.undo());
    EXPECT_EQ(view.string(), QStringLiteral("Milkshake"));
    delegate.refusing = false;
    EXPECT_TRUE(view.undo());
    EXPECT_EQ(view.string(), QStringLiteral("Milk"));

    // Text set in code starts a new history.
    view.setString(QStringLiteral("Eggs"));
    // The undo just above left a step to redo, so both directions have to be cleared.
    EXPECT_FALSE(view.canUndo());
    EXPECT_FALSE(view.canRedo());
}

TEST_F(TextViewTest, TypingAfterTheCaretMovedIsAStepOfItsOwn)
{
    given(QStringLiteral("ab"), {2, 0});
    tests::pressKey(view, Qt::Key_C);
    // Moving the caret ends the run of typing. Without that, undo would take out c and d together
    // and leave ab.
    tests::pressKey(view, Qt::Key_Home);
    tests::pressKey(view, Qt::Key_D);
    EXPECT_EQ(view.string(), QStringLiteral("dabc"));
    view.undo();
    EXPECT_EQ(view.string(), QStringLiteral("abc"));
}

TEST_F(TextViewTest, TheContextMenuEditsThroughTheGate)
{
    given(QStringLiteral("Milk"), {0, 4});
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
    // Goes to the viewport, where a scroll area receives mouse events. The menu must open without
    // blocking, since the lookup runs after sendEvent returns.
    QApplication::sendEvent(view.viewport(), &event);
    QMenu* menu = view.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QAction* deleteItem = menu->findChild<QAction*>(QStringLiteral("edit-delete"));
    QAction* undoItem = menu->findChild<QAction*>(QStringLiteral("edit-undo"));
    ASSERT_NE(deleteItem, nullptr);
    ASSERT_NE(undoItem, nullptr);
    EXPECT_FALSE(undoItem->isEnabled());
    deleteItem->trigger();
    EXPECT_EQ(view.string(), QString());
    ASSERT_EQ(delegate.proposals.size(), 1u);
    EXPECT_EQ(delegate.proposals[0].range, (TextRange{0, 4}));
    menu->close();
}

TEST_F(TextViewTest, ParagraphSpacingStandsBelowEveryParagraphButTheLast)
{
    ParagraphStyle style;
    style.paragraphSpacing = 12;
    // Set before the text, so the style must also reach paragraphs created afterwards by setString
    // and by Return.
    view.setParagraphStyle(style);
    given(QStringLiteral("Milk\nEggs"), {4, 0});
    // Return at the end of Milk and then a letter give three paragraphs: Milk, a and Eggs. The new
    // one has to get the margin, and Eggs has to stay without.
    tests::pressKey(view, Qt::Key_Return);
    tests::pressKey(view, Qt::Key_A);
    // The new paragraph sits in the middle; the last one still has none.
    QTextDocument& document = *view.document();
    ASSERT_EQ(document.blockCount(), 3);
    EXPECT_EQ(document.findBlockByNumber(0).blockFormat().bottomMargin(), 12);
    EXPECT_EQ(document.findBlockByNumber(1).blockFormat().bottomMargin(), 12);
    EXPECT_EQ(document.findBlockByNumber(2).blockFormat().bottomMargin(), 0);
    const double first = view.topOfParagraph(0);
    const double second = view.topOfParagraph(1);
    // Both steps are one line height plus 12, so they must be equal; the margin the last paragraph
    // lacks would lie below it and changes neither.
    EXPECT_NEAR(view.topOfParagraph(2) - second, second - first, 0.01);
    EXPECT_GT(second - first, 12);
}

} // namespace
