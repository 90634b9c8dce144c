#pragma once

#include <Qt>
#include <QString>
#include <QVariant>

namespace platform::ui {

class TextView;

// A stretch of a text view's string: characters from location, length of them.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// The editing commands a text view offers its delegate before running them itself.
enum class TextCommand {
    // Return or Enter: inserts a line break unless the delegate handled it.
    InsertNewline,
};

// What a TextView asks and tells its delegate. Every method is optional.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;

    // Asked before every edit of the user's changes the string (typing,
    // deleting, cut, paste, drop, input-method commit, undo and redo): the
    // characters in range are to become the replacement (empty for a
    // deletion). False leaves the string as it is. The delegate may change
    // the text in code meanwhile (TextView::setString); the edit is then
    // dropped whatever the answer. TextView::isUndoing() and isRedoing()
    // tell an undo or redo from a fresh edit.
    virtual bool shouldChangeText(TextView& textView, TextRange range, const QString& replacement);
    // After every edit the gate let through and the view applied.
    virtual void textDidChange(TextView& textView);
    // What the delegate keeps beside the text, taken just before each edit
    // is proposed and kept with it in the undo history; an undo or redo of
    // the edit hands back the state from before the change it reverses
    // (TextView::undoState()). Nothing by default.
    virtual QVariant stateForUndo(TextView& textView);
    // Before the view runs the command with the keys' modifiers: true when
    // the delegate handled it, and the view then does nothing more.
    virtual bool doCommand(TextView& textView, TextCommand command, Qt::KeyboardModifiers modifiers);
};

} // namespace platform::ui
