/*
 * Turns key presses, input-method commits, clipboard text, drops and menu items into a range and a
 * replacement for _propose. There the delegate is asked, the edit is recorded for undo and _apply
 * changes the document; _replay does the same for undo and redo with the two texts of a recorded
 * edit swapped. setString skips all this and raises _stringGeneration, by which an edit waiting
 * for the delegate's answer notices that its range no longer fits.
 */
#include "platform/ui/text/TextView.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>

namespace platform::ui {

namespace {

const QChar kLineFeed(u'\n');

// The menu items of the standard context menu that edit, by the names Qt gives them.
const QString kUndoItem = QStringLiteral("edit-undo");
const QString kRedoItem = QStringLiteral("edit-redo");
const QString kCutItem = QStringLiteral("edit-cut");
const QString kPasteItem = QStringLiteral("edit-paste");
const QString kDeleteItem = QStringLiteral("edit-delete");

// Tells text to insert from control characters, such as the one Ctrl+C carries. Empty text is
// refused first because all_of is true for an empty range.
bool isTypedText(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                          [](QChar character) { return character.isPrint() || character == u'\t'; });
}

} // namespace

bool TextViewDelegate::shouldChangeText(TextView&, TextRange, const QString&)
{
    return true;
}

void TextViewDelegate::textDidChange(TextView&) {}

QVariant TextViewDelegate::stateForUndo(TextView&)
{
    return {};
}

bool TextViewDelegate::doCommand(TextView&, TextCommand, Qt::KeyboardModifiers)
{
    return false;
}

TextView::TextView(QWidget* parent)
    : QTextEdit(parent)
    , View(this)
{
    setAcceptRichText(false);
    // Undo runs through the gate, so the document keeps no history of its own.
    document()->setUndoRedoEnabled(false);
    // A caret moved by a click or an arrow key ends the current run of typing, and the next
    // character starts a new undo step. _apply notes the caret it is about to set, so its own move
    // doesn't count.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (textCursor().position() != _coalescingCaret) {
            _coalescing = false;
        }
    });
}

TextView::~TextView() = default;

TextViewDelegate* TextView::delegate() const
{
    // _delegate alone would dangle once the object is destroyed; the QPointer turns null then, and
    // the stale pointer is no longer handed out.
    return _delegateObject ? _delegate : nullptr;
}

void TextView::setDelegate(TextViewDelegate* delegate)
{
    _delegate = delegate;
    // Null for a null delegate, which clears it, and also for one that isn't a QObject, which
    // delegate() then never returns.
    _delegateObject = dynamic_cast<QObject*>(delegate);
}

void TextView::setString(const QString& string)
{
    ++_stringGeneration;
    setPlainText(withPlainLineBreaks(string));
    // Recorded edits hold positions in the old text and would hit the wrong characters in the new
    // one.
    _undoStack.clear();
    _redoStack.clear();
    _coalescing = false;
    _applyParagraphStyle();
    moveCursor(QTextCursor::End);
}

TextRange TextView::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void TextView::setSelectedRange(TextRange range)
{
    const qsizetype size = string().size();
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, size);
    // Never before start: with 10 characters, {8, 5} selects 8 to 10 and {20, 3} puts a bare caret
    // at 10.
    const qsizetype end = std::clamp<qsizetype>(range.end(), start, size);
    QTextCursor cursor(document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

bool TextView::replaceCharacters(TextRange range, const QString& replacement)
{
    return _propose(range, withPlainLineBreaks(replacement));
}

bool TextView::insertText(const QString& text)
{
    return replaceCharacters(selectedRange(), text);
}

void TextView::cut()
{
    if (isReadOnly() || !textCursor().hasSelection()) {
        return;
    }
    copy();
    deleteSelection();
}

void TextView::paste()
{
    if (isReadOnly()) {
        return;
    }
    if (const QMimeData* data = QApplication::clipboard()->mimeData()) {
        insertFromMimeData(data);
    }
}

void TextView::deleteSelection()
{
    const TextRange range = selectedRange();
    if (range.length > 0) {
        replaceCharacters(range, QString());
    }
}

bool TextView::undo()
{
    return _replay(_undoStack, _redoStack, _undoing);
}

bool TextView::redo()
{
    return _replay(_redoStack, _undoStack, _redoing);
}

// Moves the last edit of one stack to the other by proposing its reverse. Text "abc" typed at 5 is
// recorded as location 5, nothing removed, "abc" inserted: undo replaces {5, 3} with nothing and
// pushes an edit with the texts swapped, from which redo replaces {5, 0} with "abc".
bool TextView::_replay(std::vector<Edit>& from, std::vector<Edit>& to, bool& flag)
{
    if (from.empty() || isReadOnly()) {
        return false;
    }
    // The reverse of an edit is an edit with its two texts swapped.
    const Edit edit = from.back();
    const TextRange range{edit.location, edit.inserted.size()};
    const std::uint64_t generation = _stringGeneration;
    // Taken before the change, as the entry for the opposite stack has to hold the state to return
    // to when this step is itself reversed.
    const QVariant stateNow = delegate() ? delegate()->stateForUndo(*this) : QVariant();
    flag = true;
    _undoState = edit.stateBefore;
    const bool agreed = delegate() ? delegate()->shouldChangeText(*this, range, edit.removed) : true;
    flag = false;
    _undoState = QVariant();
    if (!agreed || generation != _stringGeneration) {
        return false;
    }
    from.pop_back();
    to.push_back(Edit{edit.location, edit.inserted, edit.removed, stateNow});
    // Typing after an undo starts its own step and isn't added to an older one that now ends at
    // the caret.
    _coalescing = false;
    _apply(range, edit.removed);
    setSelectedRange({edit.location, edit.removed.size()});
    if (TextViewDelegate* delegate = this->delegate()) {
        delegate->textDidChange(*this);
    }
    return true;
}

// Clamps the range, asks the delegate, records the edit and applies it, in that order: the
// delegate sees a range within the string, and the removed text is read while it is still there.
bool TextView::_propose(TextRange range, const QString& replacement)
{
    if (isReadOnly()) {
        return false;
    }
    const qsizetype size = string().size();
    range.location = std::clamp<qsizetype>(range.location, 0, size);
    range.length = std::clamp<qsizetype>(range.length, 0, size - range.location);
    if (range.length == 0 && replacement.isEmpty()) {
        return false;
    }
    const std::uint64_t generation = _stringGeneration;
    QVariant stateBefore;
    if (TextViewDelegate* delegate = this->delegate()) {
        stateBefore = delegate->stateForUndo(*this);
        if (!delegate->shouldChangeText(*this, range, replacement) || generation != _stringGeneration) {
            return false;
        }
    }
    const QString removed = string().mid(range.location, range.length);
    // Any insertion that removes nothing and holds no line feed counts as typing, pasted text
    // included; a deletion, a replaced selection or a new line ends the run.
    const bool typing = removed.isEmpty() && !replacement.contains(kLineFeed);
    // Joins the last step when the insertion starts where that one ends: with "ab" recorded at 5,
    // a "c" at 5 + 2 = 7 makes it "abc". The step keeps the state taken before its first
    // character, so one undo takes back the whole run.
    if (typing && _coalescing && !_undoStack.empty() &&
        _undoStack.back().location + _undoStack.back().inserted.size() == range.location) {
        _undoStack.back().inserted += replacement;
    } else {
        _undoStack.push_back(Edit{range.location, removed, replacement, stateBefore});
    }
    _redoStack.clear();
    _apply(range, replacement);
    // Set after _apply, since the caret moves it causes can clear the flag through the
    // cursorPositionChanged handler.
    _coalescing = typing;
    _coalescingCaret = textCursor().position();
    if (TextViewDelegate* delegate = this->delegate()) {
        delegate->textDidChange(*this);
    }
    return true;
}

// Changes the document without asking or recording; _propose and _replay do both first and pass a
// range that lies within the string.
void TextView::_apply(TextRange range, const QString& replacement)
{
    QTextCursor cursor(document());
    cursor.setPosition(int(range.location));
    cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    cursor.insertText(replacement);
    // Noted before setTextCursor, whose signal would otherwise look like the user moving the
    // caret.
    _coalescingCaret = cursor.position();
    setTextCursor(cursor);
    _applyParagraphStyle();
    // An owner may have turned the document's own history on (setUndoRedoEnabled); it must not undo past the gate.
    document()->clearUndoRedoStacks();
}

QString TextView::withPlainLineBreaks(QString text)
{
    // The pair goes first: "a\r\nb" becomes "a\nb", while replacing single \r first would leave
    // two breaks. Undo ranges use the length of the stored text, so a break has to count as one
    // character, as it does in the document.
    text.replace(QStringLiteral("\r\n"), QString(kLineFeed));
    text.replace(u'\r', kLineFeed);
    text.replace(QChar::ParagraphSeparator, kLineFeed);
    text.replace(QChar::LineSeparator, kLineFeed);
    return text;
}

// Moves a copy of the cursor, so the visible selection stays put. Caret 5 and PreviousCharacter
// give {4, 1}; where the move can't go on, as at the start of the text, the length is 0.
TextRange TextView::_deletionRange(int moveOperation) const
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        cursor.movePosition(QTextCursor::MoveOperation(moveOperation), QTextCursor::KeepAnchor);
    }
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    const auto deleteTo = [&](QTextCursor::MoveOperation operation) {
        event->accept();
        const TextRange range = _deletionRange(operation);
        if (range.length > 0) {
            replaceCharacters(range, QString());
        }
    };
    // The order of the tests matters: the word forms can share their key with plain Backspace and
    // Delete, which are matched by key() further down whatever the modifiers.
    if (event->matches(QKeySequence::Undo)) {
        event->accept();
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        event->accept();
        redo();
    } else if (event->matches(QKeySequence::Cut)) {
        event->accept();
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        event->accept();
        paste();
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        deleteTo(QTextCursor::PreviousWord);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        deleteTo(QTextCursor::NextWord);
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        deleteTo(QTextCursor::EndOfLine);
    } else if (event->matches(QKeySequence::DeleteCompleteLine)) {
        event->accept();
        // Takes the line as laid out and ignores any selection, since the first move drops the
        // anchor. The line break stays, and an empty line gives an empty range, which _propose
        // turns down.
        QTextCursor cursor = textCursor();
        cursor.movePosition(QTextCursor::StartOfLine);
        cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        replaceCharacters({cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()}, QString());
    } else if (event->key() == Qt::Key_Backspace) {
        deleteTo(QTextCursor::PreviousCharacter);
    } else if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Delete) {
        deleteTo(QTextCursor::NextCharacter);
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        TextViewDelegate* delegate = this->delegate();
        if (!delegate || !delegate->doCommand(*this, TextCommand::InsertNewline, event->modifiers())) {
            insertText(QString(kLineFeed));
        }
    } else if (isTypedText(event->text()) && !(event->text() == QStringLiteral("\t") && tabChangesFocus())) {
        event->accept();
        insertText(event->text());
    } else {
        // Moving, selecting and copying change no text.
        QTextEdit::keyPressEvent(event);
    }
}

void TextView::inputMethodEvent(QInputMethodEvent* event)
{
    if (isReadOnly()) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        TextRange range = selectedRange();
        if (range.length == 0) {
            // The event counts its start from the caret: caret 7, start -2 and length 2 give {5,
            // 2}. A selection takes precedence and is replaced whole.
            range = {range.location + event->replacementStart(), event->replacementLength()};
        }
        replaceCharacters(range, event->commitString());
    }
    // What is still being composed is shown by the text edit, outside the string.
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    // This event carries no commit string, as the commit has been proposed above and would
    // otherwise be inserted a second time.
    QTextEdit::inputMethodEvent(&composing);
    event->accept();
}

bool TextView::canInsertFromMimeData(const QMimeData* source) const
{
    return source && source->hasText();
}

void TextView::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !canInsertFromMimeData(source)) {
        return;
    }
    insertText(source->text());
}

void TextView::dropEvent(QDropEvent* event)
{
    _mightDrag = false;
    if (isReadOnly() || !canInsertFromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    qsizetype position = cursorForPosition(viewport()->mapFrom(this, event->position().toPoint())).position();
    const bool moving = event->source() == this && event->dropAction() == Qt::MoveAction;
    if (moving) {
        // A move within the view: the dragged text leaves its place first.
        const TextRange dragged = selectedRange();
        if (position >= dragged.location && position <= dragged.end()) {
            event->ignore();
            return;
        }
        if (!replaceCharacters(dragged, QString())) {
            event->ignore();
            return;
        }
        // The target was measured before the removal: with {1, 2} taken out of "abcdef", position
        // 5 becomes 3 in "adef".
        if (position > dragged.location) {
            position -= dragged.length;
        }
    }
    // A move makes two proposals and two undo steps, the removal and the insertion. Once the
    // removal is applied the event counts as a move whatever the second answer.
    if (replaceCharacters({position, 0}, event->mimeData()->text()) || moving) {
        event->setDropAction(moving ? Qt::MoveAction : Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(event->pos());
    // The standard items edit the document directly; here they go through the gate.
    for (QAction* action : menu->actions()) {
        // Object names stay the same in each interface language, unlike the item texts. Items such
        // as copy and select all match none and keep the text edit's own handlers.
        const QString name = action->objectName();
        const auto rewire = [&](auto handler, bool enabled) {
            action->disconnect();
            action->setEnabled(enabled && !isReadOnly());
            connect(action, &QAction::triggered, this, handler);
        };
        if (name == kUndoItem) {
            rewire([this] { undo(); }, canUndo());
        } else if (name == kRedoItem) {
            rewire([this] { redo(); }, canRedo());
        } else if (name == kCutItem) {
            rewire([this] { cut(); }, textCursor().hasSelection());
        } else if (name == kPasteItem) {
            rewire([this] { paste(); }, canInsertFromMimeData(QApplication::clipboard()->mimeData()));
        } else if (name == kDeleteItem) {
            rewire([this] { deleteSelection(); }, textCursor().hasSelection());
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TextView::mousePressEvent(QMouseEvent* event)
{
    const TextRange selection = selectedRange();
    const qsizetype position = cursorForPosition(viewport()->mapFrom(this, event->position().toPoint())).position();
    _mightDrag = event->button() == Qt::LeftButton && selection.length > 0 && position >= selection.location &&
                 position < selection.end();
    _dragStart = event->position().toPoint();
    QTextEdit::mousePressEvent(event);
}

void TextView::mouseMoveEvent(QMouseEvent* event)
{
    // While a drag may start, moves are kept from the text edit, and below the drag distance they
    // do nothing. The distance adds both directions, so 3 right and 4 down count as 7.
    if (!_mightDrag) {
        QTextEdit::mouseMoveEvent(event);
        return;
    }
    // The text edit's own drag would remove the moved text past the gate.
    if ((event->position().toPoint() - _dragStart).manhattanLength() >= QApplication::startDragDistance()) {
        _mightDrag = false;
        _dragSelection();
    }
}

void TextView::mouseReleaseEvent(QMouseEvent* event)
{
    _mightDrag = false;
    QTextEdit::mouseReleaseEvent(event);
}

void TextView::_dragSelection()
{
    const TextRange dragged = selectedRange();
    auto* drag = new QDrag(this);
    drag->setMimeData(createMimeDataFromSelection());
    const Qt::DropActions actions = isReadOnly() ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction;
    const Qt::DropAction action = drag->exec(actions, isReadOnly() ? Qt::CopyAction : Qt::MoveAction);
    // A move into this view has taken its text away already.
    QObject* target = drag->target();
    // Another target that took the text as a move leaves its removal to this view; dropEvent has
    // done it for a drop here.
    if (action == Qt::MoveAction && target != this && target != viewport()) {
        replaceCharacters(dragged, QString());
    }
}

void TextView::setTextAttributes(TextRange range, const TextAttributes& attributes)
{
    // Only the attributes that are set get into the format, and mergeCharFormat leaves the other
    // properties of the text as they are.
    QTextCharFormat format;
    if (attributes.font) {
        format.setFont(*attributes.font);
    }
    if (attributes.foregroundColor) {
        format.setForeground(*attributes.foregroundColor);
    }
    if (attributes.strikethrough) {
        format.setFontStrikeOut(*attributes.strikethrough);
    }
    QTextCursor cursor(document());
    cursor.setPosition(int(std::clamp<qsizetype>(range.location, 0, string().size())));
    cursor.setPosition(int(std::clamp<qsizetype>(range.end(), cursor.position(), string().size())),
                       QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
}

void TextView::removeTextAttributes(TextRange range)
{
    const int start = int(std::clamp<qsizetype>(range.location, 0, string().size()));
    const int end = int(std::clamp<qsizetype>(range.end(), start, string().size()));
    // One fragment's share of the range with its own format: for 3 to 10, a fragment at 0 to 5
    // gives 3 to 5.
    struct Piece {
        int from;
        int to;
        QTextCharFormat format;
    };
    // Collected first: setting a format merges and splits the fragments walked.
    std::vector<Piece> pieces;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (to <= from) {
                continue;
            }
            // Starts from the fragment's own format, because setCharFormat replaces the whole
            // format and a merge can't take properties away.
            QTextCharFormat format = fragment.charFormat();
            format.clearForeground();
            format.clearBackground();
            format.clearProperty(QTextFormat::FontStrikeOut);
            pieces.push_back({from, to, format});
        }
    }
    for (const Piece& piece : pieces) {
        QTextCursor cursor(document());
        cursor.setPosition(piece.from);
        cursor.setPosition(piece.to, QTextCursor::KeepAnchor);
        cursor.setCharFormat(piece.format);
    }
}

void TextView::setParagraphStyle(const ParagraphStyle& style)
{
    _style = style;
    _applyParagraphStyle();
}

// Runs after each applied edit and setString, so blocks that already fit are skipped, which spares
// laying them out again. With a spacing of 8, three paragraphs get 8, 8 and 0; a paragraph added
// at the end gives the former last one its 8.
void TextView::_applyParagraphStyle()
{
    const QTextBlock last = document()->lastBlock();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        const double spacing = block == last ? 0 : _style.paragraphSpacing;
        // A height is written only when both limits are equal and positive, such as 20 and 20.
        const bool fixed = _style.minimumLineHeight > 0 && _style.minimumLineHeight == _style.maximumLineHeight;
        if (format.bottomMargin() == spacing && (!fixed || format.lineHeight() == _style.minimumLineHeight)) {
            continue;
        }
        format.setBottomMargin(spacing);
        if (fixed) {
            format.setLineHeight(_style.minimumLineHeight, QTextBlockFormat::FixedHeight);
        }
        QTextCursor cursor(block);
        cursor.setBlockFormat(format);
    }
}

double TextView::topOfParagraph(int paragraph) const
{
    const QTextBlock block = document()->findBlockByNumber(paragraph);
    if (!block.isValid()) {
        return 0;
    }
    const QRectF rect = document()->documentLayout()->blockBoundingRect(block);
    // From document to view coordinates: a paragraph at 120, scrolled by 100, in a viewport that
    // starts at 1, gives 21. One scrolled out above can give a negative value.
    return viewport()->geometry().top() + rect.top() - verticalScrollBar()->value();
}

} // namespace platform::ui
