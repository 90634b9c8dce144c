#pragma once

#include "platform/ui/text/ParagraphStyle.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/text/TextViewDelegate.h"
#include "toolkit/KTCheckButton.h"
#include "toolkit/KTPlaceholderView.h"
#include "toolkit/KTView.h"

#include <QFont>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class KTChecklistTextViewDelegate;

// Posted with no object after every edit the control applied (typing,
// deleting, Return, undo and redo).
inline const QString KTChecklistTextViewUpdatedNotification = QStringLiteral("com.velmora.KTChecklistTextViewUpdated");
// Posted with no object when a check button was toggled, a stored
// checklist was loaded, a paste of several lines was taken in (twice: by
// the load and after it), and after a deletion of two or more characters
// holding line breaks that leaves some text.
inline const QString KTChecklistCheckUpdatedNotification = QStringLiteral("com.velmora.KTChecklistCheckUpdated");

// The checklist editor of the reminder editor and the checklist screen: one
// line of text per item and a round check button beside every line. Items
// are typed, deleted and pasted as ordinary text and ticked with the
// buttons. It reads and writes the stored checklist format (items joined by
// "\n", each "[x]" or "[ ]" followed by its text). Every edit passes the
// edit rules below before the text changes, so that after each edit there
// is exactly one button per line, button i beside line i, and always at
// least one button:
// - Return at the caret is refused in an empty text and right after a line
//   break; it gives the text after the caret a new open item (at the very
//   start of a line, the new open line goes above it, and the item keeps
//   its tick).
// - A joining deletion leaves the joined line the state of the line its
//   first text comes from; deleting everything leaves one open item.
// - A paste of several lines is taken in as checklist items (markdown marks
//   "- [ ] " and "- [x] " read), after the line the caret is in; a selection
//   it is pasted over goes first.
// - Undo and redo (a paste's too) bring back the ticks the lines had.
// Empty lines are shown but are no items: they are not written, counted or
// turned into cards. Owners hear of changes only through the two
// notifications. Main thread only.
class KTChecklistTextView : public KTView, public platform::ui::TextViewDelegate {
    Q_OBJECT

public:
    // Editable, no space after the items.
    KTChecklistTextView();
    // Read-only or not; 10 points after every item.
    explicit KTChecklistTextView(bool readOnly);
    ~KTChecklistTextView() override;

    platform::ui::TextView* textView() const { return _textView; }
    KTPlaceholderView* placeholderView() const { return _placeholderView; }
    // Button i belongs to line i; owned by the control.
    const std::vector<KTCheckButton*>& checkmarks() const { return _checkmarks; }
    bool readOnly() const { return _readOnly; }
    // The space after each item, in points.
    double lineSpacing() const { return _lineSpacing; }

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTChecklistTextViewDelegate* ktDelegate() const;
    void setKtDelegate(KTChecklistTextViewDelegate* delegate);

    // The owner's font; none until set (the text starts in the app font of 13).
    const std::optional<QFont>& font() const { return _font; }
    // The font of the text and the placeholder; the space after each item
    // becomes its point size rounded up.
    void onSetFont(const QFont& font);

    // Replaces the content with a stored checklist. A line starting with
    // "[x]" is ticked, one with "[ ]" open, any other line an open item
    // holding the whole line; empty items are left out. Posts
    // "com.velmora.KTChecklistCheckUpdated" unless nothing is left.
    void setChecklist(const std::optional<QString>& checklist);
    // The non-empty lines in the stored format, each with its button's
    // state; nothing when there is none.
    std::optional<QString> formattedChecklist() const;

    // Items (non-empty lines) whose button is off, and on.
    unsigned numberOfActiveItems() const;
    unsigned numberOfInactiveItems() const;
    // The texts of the open items, in line order.
    QStringList activeItems() const;
    // "1 item left", "3 items left", from the localized formats.
    QString formattedChecklistStatusString() const;

    // Loads the open items followed by the ticked ones, each kind in its
    // order, then calls the completion at once.
    void moveActiveItemsToTheTopWithCompletion(const std::function<void()>& completion);
    // Loads the open items alone, then calls the completion at once.
    void removeCompletedItemsWithCompletion(const std::function<void()>& completion);

    // The whole points the text needs at the width (less the card's margins,
    // at least the text view's width); the placeholder's when empty, one
    // more line when it ends with a line break.
    double heightOfTextWithSize(const QSizeF& size) const;
    // The whole points the control needs at its width: its text and all of
    // its last button. The control keeps its height constraint at this
    // after every edit and layout.
    double fittingHeight(double width) const;
    // The paragraph style the items are laid out and measured with.
    platform::ui::ParagraphStyle _defaultParagraphStyle() const;

    // Gives the keyboard focus to the text; the control itself never keeps it.
    bool becomeFirstResponder();

    // The text view's gate and its other questions: the edit rules above.
    bool shouldChangeText(platform::ui::TextView& textView, platform::ui::TextRange range,
                          const QString& replacement) override;
    void textDidChange(platform::ui::TextView& textView) override;
    bool doCommand(platform::ui::TextView& textView, platform::ui::TextCommand command,
                   Qt::KeyboardModifiers modifiers) override;
    QVariant stateForUndo(platform::ui::TextView& textView) override;

protected:
    void layoutSubviews() override;

private:
    struct Items {
        QStringList texts;
        std::vector<bool> states;
    };

    // The non-empty items of a stored checklist, their texts on one line each.
    static Items _itemsOf(const std::optional<QString>& checklist);
    void _setUp();
    KTCheckButton* _addCheckAtIndex(std::size_t index, bool checked);
    void _removeCheckAtIndex(std::size_t index);
    // Every button but the first goes; the first is turned off.
    void _reset();
    std::vector<bool> _states() const;
    void _setStates(const std::vector<bool>& states);
    // The buttons after the edit of range into replacement.
    void _adjustChecks(platform::ui::TextRange range, const QString& replacement);
    bool _takeInPastedText(platform::ui::TextRange range, const QString& replacement);
    void _applyAttributes();
    void _setCheckmarkConstraints();
    void _updatePlaceholder();
    void _updateHeight();
    // The text (the placeholder's when empty, one more line after a closing break) at the width.
    double _textHeight(double width) const;
    void _toggleCheckButton();
    // The items of the lines, each with its button's state.
    QStringList _formattedItems(const QStringList& lines, const std::vector<bool>& states, bool open,
                                bool checked) const;

    platform::ui::TextView* _textView = nullptr;
    KTPlaceholderView* _placeholderView = nullptr;
    std::vector<KTCheckButton*> _checkmarks;
    std::optional<QFont> _font;
    double _lineSpacing = 0;
    bool _readOnly = false;
    // A joining deletion of several characters is announced once the text has changed.
    bool _postCheckUpdateAfterEdit = false;
    // While a paste is taken in as one edit of the whole text, with the states it gives the lines.
    bool _takingInPaste = false;
    std::vector<bool> _pastedStates;
    KTChecklistTextViewDelegate* _ktDelegate = nullptr;
    QPointer<QObject> _ktDelegateObject;
};
