#pragma once

#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/ParagraphStyle.h"
#include "platform/ui/text/TextViewDelegate.h"
#include "platform/ui/view/View.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTextEdit>

#include <cstdint>
#include <vector>

class QMimeData;

namespace platform::ui {

// The editable plain-text view of the interface. Every edit of the user's
// passes one gate, the delegate's shouldChangeText, before the string
// changes, and is followed by textDidChange once applied: typing, Backspace
// and Delete with their word and line forms, cut, paste, drag and drop,
// input-method commits, and undo and redo, which the view keeps itself as
// edits through the same gate (the document's own undo would go past it).
// Display attributes (colour, strike-through, font, paragraph style) are
// set in code and are neither edits nor undoable. Line breaks in the
// string are "\n" whatever was pasted or dropped. Main thread only.
//
// QTextEdit's non-virtual cut(), paste() and undo() slots go past the gate:
// call the ones declared here.
class TextView : public QTextEdit, public View {
    Q_OBJECT

public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    TextViewDelegate* delegate() const;
    void setDelegate(TextViewDelegate* delegate);

    QString string() const { return toPlainText(); }
    // Replaces the whole text in code: no gate, no textDidChange, the undo
    // history cleared, the caret at the end.
    void setString(const QString& string);

    TextRange selectedRange() const;
    // Clamped to the string.
    void setSelectedRange(TextRange range);

    // A user-level edit: proposed to the gate, applied when it agrees (the
    // caret then after the replacement), undoable. True when applied.
    bool replaceCharacters(TextRange range, const QString& replacement);
    // Replaces the selection as typing does.
    bool insertText(const QString& text);

    void cut();
    void paste();
    // Deletes the selection; nothing without one.
    void deleteSelection();

    // The edits are kept until setString; the view's own undo and redo keys
    // reach these.
    bool canUndo() const { return !_undoStack.empty(); }
    bool canRedo() const { return !_redoStack.empty(); }
    // Proposes the reverse of the last applied edit to the gate; when it
    // agrees the edit moves to the redo history. True when applied.
    bool undo();
    bool redo();
    // While the gate is asked about an undo or a redo.
    bool isUndoing() const { return _undoing; }
    bool isRedoing() const { return _redoing; }
    // While the gate is asked about an undo or a redo: the delegate's state
    // from just before the change being reversed; otherwise nothing.
    const QVariant& undoState() const { return _undoState; }

    // Display attributes over the range (not an edit). A range past the end is cut.
    void setTextAttributes(TextRange range, const TextAttributes& attributes);
    // Clears the colour, background and strike-through over the range; the fonts stay.
    void removeTextAttributes(TextRange range);
    // The style of every paragraph: its spacing stands below each paragraph
    // but the last, its line height limits fix every line's height.
    void setParagraphStyle(const ParagraphStyle& style);
    const ParagraphStyle& paragraphStyle() const { return _style; }
    // The laid-out top of the paragraph (line) in the view's coordinates;
    // 0 for a paragraph past the end.
    double topOfParagraph(int paragraph) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Edit {
        qsizetype location = 0;
        QString removed;
        QString inserted;
        QVariant stateBefore;
    };

    static QString withPlainLineBreaks(QString text);
    // Asks the gate; applies the edit and tells the delegate when it agrees.
    bool _propose(TextRange range, const QString& replacement);
    void _apply(TextRange range, const QString& replacement);
    bool _replay(std::vector<Edit>& from, std::vector<Edit>& to, bool& flag);
    // The range a deletion key removes: the selection, else the stretch the key reaches.
    TextRange _deletionRange(int moveOperation) const;
    void _applyParagraphStyle();
    void _dragSelection();

    TextViewDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;
    std::vector<Edit> _undoStack;
    std::vector<Edit> _redoStack;
    bool _undoing = false;
    bool _redoing = false;
    QVariant _undoState;
    // Typing goes into the last undo step while the caret stays where the typing left it.
    bool _coalescing = false;
    qsizetype _coalescingCaret = -1;
    // Grows with every setString, so an edit the delegate overtook in code is dropped.
    std::uint64_t _stringGeneration = 0;
    ParagraphStyle _style;
    // A press inside the selection may start a drag of it, which the view runs itself.
    bool _mightDrag = false;
    QPoint _dragStart;
};

} // namespace platform::ui
