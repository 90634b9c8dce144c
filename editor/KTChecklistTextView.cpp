/*
 * Edits a checklist as plain text, one item a line, beside a column of check buttons; the button
 * at an index holds the tick of the line with that index, and the text itself holds none. An edit
 * passes shouldChangeText() first, which moves the ticks while the old text is still there, then
 * textDidChange(), which restyles the lines. Loading and reordering go through setChecklist()
 * instead, and a paste of several lines becomes one replacement of the whole text. Button places
 * are set before the height, which depends on the last button. One button stays even for an empty
 * text.
 */
#include "editor/KTChecklistTextView.h"

#include "editor/KTChecklistTextViewDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TextFormat.h"
#include "platform/strings/Localized.h"
#include "platform/ui/text/Font.h"
#include "service/KTChecklistStrings.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTHelpers.h"

#include <QAbstractTextDocumentLayout>
#include <QPalette>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using platform::ui::Attribute;
using platform::ui::TextRange;

constexpr double kTextLeft = 26;
// The text stands a little below the control's top, so that a button
// centred on a small first line is not cut off by the control's edge.
constexpr double kTextTop = 2;
constexpr double kCheckSide = 20;
constexpr double kReadOnlyLineSpacing = 10;
constexpr double kInitialFontSize = 13;
// The card's margins around the text: the measuring width leaves them out.
constexpr double kMeasuringWidthInset = 20 + 72 + 6;

const QString kTextColor = QStringLiteral("#333333");
const QString kCheckedColor = QStringLiteral("#a8a8a8");
const QString kPlaceholderColor = QStringLiteral("#a8a8a8");
const QString kPlaceholderKey = QStringLiteral("Card_Checklist_Placeholder");
const QString kSingularFormatKey = QStringLiteral("Checklist_Count_Singular_Format");
const QString kPluralFormatKey = QStringLiteral("Checklist_Count_Plural_Format");
const QString kMeasuringLine = QStringLiteral("A");
constexpr QChar kLineFeed(u'\n');

void post(const QString& name)
{
    platform::NotificationCenter::defaultCenter().post(name);
}

// The stored text of one item on one line of the text view: no line break
// at either end, and a blank for each one inside, as the item is written back.
QString itemText(const QString& text)
{
    QString line = KTChecklistStrings::stringByTrimmingNewlines(text);
    for (QChar& character : line) {
        // Covers line feed, vertical tab, form feed and carriage return as one range, then next
        // line and the Unicode line and paragraph separators. One left inside an item could break
        // it into two lines, and the buttons after it would no longer match.
        const char16_t code = character.unicode();
        if ((code >= u'\n' && code <= u'\r') || code == u'\x85' || code == u'\u2028' || code == u'\u2029') {
            character = u' ';
        }
    }
    return line;
}

// The states of the lines after the characters in range become the
// replacement. The lines the edit touches become as many lines as the
// replacement makes; the first keeps the state of the line it starts in,
// new lines are open, and where the text before the edit's start is empty
// the text after its end keeps the state of the line it came from (Return
// at the start of an item, or an empty line deleted above it).
std::vector<bool> statesAfterEdit(const QString& string, const std::vector<bool>& states, TextRange range,
                                  const QString& replacement)
{
    const qsizetype newBreaks = replacement.count(kLineFeed);
    // Replacing everything keeps no tick. Typing into an empty text comes here too, since 0
    // characters at 0 are then the whole text, and gives one open line.
    if (range.location == 0 && range.length == string.size()) {
        return std::vector<bool>(std::size_t(newBreaks + 1), false);
    }
    // The edit touches the old lines first to last. With "a", "b", "c" on three lines, removing
    // the two characters from 1 on takes a break and the "b": first is 0 and last is 1.
    const std::size_t first = std::size_t(string.left(range.location).count(kLineFeed));
    const std::size_t last = first + std::size_t(string.mid(range.location, range.length).count(kLineFeed));
    const qsizetype lineStart = string.lastIndexOf(kLineFeed, range.location - 1) + 1;
    // At location 0 the search above starts from -1, which Qt takes as the last character, so
    // lineStart means nothing there and the head is set empty instead.
    const QString head = range.location > 0 ? string.mid(lineStart, range.location - lineStart) : QString();
    qsizetype lineEnd = string.indexOf(kLineFeed, range.end());
    if (lineEnd < 0) {
        lineEnd = string.size();
    }
    const QString tail = string.mid(range.end(), lineEnd - range.end());
    const QString firstPart = replacement.section(kLineFeed, 0, 0);
    const QString lastPart = replacement.section(kLineFeed, -1);
    // A line beyond the known states counts as open.
    const auto stateOf = [&](std::size_t line) { return line < states.size() && states[line]; };

    std::vector<bool> touched;
    if (newBreaks == 0) {
        // Deleting the break between an empty line and a ticked "b" leaves "b" alone, so its tick
        // must come from the last line. With text before the edit, the joined line keeps the first
        // line's state.
        const bool fromTail = head.isEmpty() && replacement.isEmpty() && !tail.isEmpty();
        touched.push_back(stateOf(fromTail ? last : first));
    } else {
        // Return at the start of a ticked "a" has nothing before the break and "a" after it: the
        // touched lines become open, ticked. Return at its end gives ticked, open.
        const bool tailCarries = (head + firstPart).isEmpty() && !(lastPart + tail).isEmpty();
        touched.push_back(tailCarries ? false : stateOf(first));
        touched.insert(touched.end(), std::size_t(newBreaks - 1), false);
        touched.push_back(tailCarries ? stateOf(last) : false);
    }
    // The lines before the edit keep their states, the touched ones are put in, and those after
    // the last touched line follow unchanged, moved by however many lines the edit added or took
    // away.
    std::vector<bool> result(states.begin(), states.begin() + std::ptrdiff_t(std::min(first, states.size())));
    result.insert(result.end(), touched.begin(), touched.end());
    if (last + 1 < states.size()) {
        result.insert(result.end(), states.begin() + std::ptrdiff_t(last + 1), states.end());
    }
    return result;
}

} // namespace

KTChecklistTextView::KTChecklistTextView()
{
    _setUp();
}

KTChecklistTextView::KTChecklistTextView(bool readOnly)
    : _lineSpacing(kReadOnlyLineSpacing)
    , _readOnly(readOnly)
{
    _setUp();
}

KTChecklistTextView::~KTChecklistTextView()
{
    // The text view and its layout, deleted after this object's members, call it no more.
    _textView->setDelegate(nullptr);
    // The layout's signal runs functions that read the buttons' list, which is gone by the time
    // the base class deletes the text view.
    disconnect(_textView->document()->documentLayout(), nullptr, this, nullptr);
}

void KTChecklistTextView::_setUp()
{
    setFocusPolicy(Qt::NoFocus);
    const QFont initialFont = KTFont::appFontOfSize(kInitialFontSize);

    _textView = new platform::ui::TextView;
    _textView->setObjectName(QStringLiteral("checklistText"));
    _textView->setReadOnly(_readOnly);
    _textView->setFrameShape(QFrame::NoFrame);
    _textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _textView->setLineWrapMode(QTextEdit::WidgetWidth);
    _textView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Qt's default margin would shift the text, and fittingHeight() adds none to the measured
    // height.
    _textView->document()->setDocumentMargin(0);
    _textView->document()->setUseDesignMetrics(true);
    _textView->setFont(initialFont);
    QPalette colours = _textView->palette();
    colours.setColor(QPalette::Text, KTColor::colorFromHexString(kTextColor));
    colours.setColor(QPalette::Base, Qt::white);
    _textView->setPalette(colours);
    _textView->setDelegate(this);
    addSubview(*_textView);

    _placeholderView = new KTPlaceholderView;
    _placeholderView->setString(platform::Localized(kPlaceholderKey));
    _placeholderView->setFont(initialFont);
    _placeholderView->setTextColor(KTColor::colorFromHexString(kPlaceholderColor));
    addSubview(*_placeholderView);

    for (platform::ui::View* view :
         {static_cast<platform::ui::View*>(_textView), static_cast<platform::ui::View*>(_placeholderView)}) {
        // The top is moved down and the height shortened by the same 2 points, so the lower edge
        // stays on the control's.
        view->pin(Attribute::Top, *this, kTextTop);
        view->pin(Attribute::Height, *this, -kTextTop);
        view->pin(Attribute::Left, *this, kTextLeft);
        view->pin(Attribute::Right, *this);
    }

    // The first button has to exist before the layout signal is connected: the height calculation
    // reads the last button without checking for an empty list.
    _addCheckAtIndex(0, false);
    _textView->setParagraphStyle(_defaultParagraphStyle());
    // The buttons follow the lines wherever the text is laid out again (a new width, a new font).
    connect(_textView->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        _setCheckmarkConstraints();
        _updateHeight();
    });
    _updatePlaceholder();
}

KTChecklistTextViewDelegate* KTChecklistTextView::ktDelegate() const
{
    // The plain pointer counts only as long as the delegate's QObject is known. A delegate that is
    // no QObject fails the cast in the setter and reads as null from the start.
    return _ktDelegateObject ? _ktDelegate : nullptr;
}

void KTChecklistTextView::setKtDelegate(KTChecklistTextViewDelegate* delegate)
{
    _ktDelegate = delegate;
    _ktDelegateObject = dynamic_cast<QObject*>(delegate);
}

void KTChecklistTextView::onSetFont(const QFont& font)
{
    _font = font;
    _textView->setFont(font);
    _placeholderView->setFont(font);
    // The gap between items grows with the font, a size of 13.5 giving 14, and replaces the
    // read-only spacing as well. It is set before the paragraph style is made, which takes it in.
    _lineSpacing = std::ceil(platform::ui::Font::size(font));
    _textView->setParagraphStyle(_defaultParagraphStyle());
    _applyAttributes();
}

platform::ui::ParagraphStyle KTChecklistTextView::_defaultParagraphStyle() const
{
    platform::ui::ParagraphStyle style;
    style.paragraphSpacing = _lineSpacing;
    // Every line as high as measuring makes it, so that the text shows what was measured.
    const double lineHeight =
        KTHelpers::_rectForText(kMeasuringLine, _textView->font(), std::numeric_limits<double>::infinity(), style)
            .height();
    style.minimumLineHeight = lineHeight;
    style.maximumLineHeight = lineHeight;
    return style;
}

KTCheckButton* KTChecklistTextView::_addCheckAtIndex(std::size_t index, bool checked)
{
    auto* button = new KTCheckButton;
    button->setChecked(checked);
    button->setFocusPolicy(Qt::NoFocus);
    addSubview(*button);
    button->pinSize({kCheckSide, kCheckSide});
    button->pin(Attribute::Left, *this);
    button->setTopConstraint(button->pin(Attribute::Top, *this));
    // The handler is given no index, as a button's index shifts when lines come and go above it.
    connect(button, &QPushButton::clicked, this, [this] { _toggleCheckButton(); });
    _checkmarks.insert(_checkmarks.begin() + std::ptrdiff_t(std::min(index, _checkmarks.size())), button);
    return button;
}

void KTChecklistTextView::_removeCheckAtIndex(std::size_t index)
{
    KTCheckButton* button = _checkmarks[index];
    // Taken off the list before it is deleted, so the list holds no dangling pointer. Callers
    // leave at least one button; others read the first and the last unchecked.
    _checkmarks.erase(_checkmarks.begin() + std::ptrdiff_t(index));
    delete button;
}

void KTChecklistTextView::_reset()
{
    while (_checkmarks.size() > 1) {
        _removeCheckAtIndex(_checkmarks.size() - 1);
    }
    _checkmarks.front()->setChecked(false);
}

std::vector<bool> KTChecklistTextView::_states() const
{
    std::vector<bool> states;
    states.reserve(_checkmarks.size());
    for (const KTCheckButton* button : _checkmarks) {
        states.push_back(button->isChecked());
    }
    return states;
}

void KTChecklistTextView::_setStates(const std::vector<bool>& states)
{
    // Buttons are added or removed at the end and the states then written over the whole column,
    // which comes to the same as moving them. An empty list of states leaves one open button.
    const std::size_t count = std::max<std::size_t>(states.size(), 1);
    while (_checkmarks.size() > count) {
        _removeCheckAtIndex(_checkmarks.size() - 1);
    }
    while (_checkmarks.size() < count) {
        _addCheckAtIndex(_checkmarks.size(), false);
    }
    for (std::size_t index = 0; index < _checkmarks.size(); ++index) {
        _checkmarks[index]->setChecked(index < states.size() && states[index]);
    }
}

void KTChecklistTextView::_adjustChecks(TextRange range, const QString& replacement)
{
    // Must run while the text view still holds the text from before the edit, since the range
    // refers to that text.
    _setStates(statesAfterEdit(_textView->string(), _states(), range, replacement));
}

KTChecklistTextView::Items KTChecklistTextView::_itemsOf(const std::optional<QString>& checklist)
{
    Items items;
    if (!checklist) {
        return items;
    }
    for (const QString& line : checklist->split(kLineFeed)) {
        const KTChecklistStrings::ChecklistItem item = KTChecklistStrings::checklistItemFromLine(line);
        const QString text = itemText(item.text);
        // Lines without text are dropped together with their state, so both lists keep the same
        // length and order.
        if (!text.isEmpty()) {
            items.texts << text;
            items.states.push_back(item.isChecked);
        }
    }
    return items;
}

void KTChecklistTextView::setChecklist(const std::optional<QString>& checklist)
{
    _reset();
    const Items items = _itemsOf(checklist);
    // The ticks are set after the text and before the styling, which reads them from the buttons
    // to choose colour and strikethrough. An empty list returns early, with the one open button
    // from the reset and without a notification.
    _textView->setString(items.texts.join(kLineFeed));
    if (items.texts.isEmpty()) {
        _applyAttributes();
        _updatePlaceholder();
        return;
    }
    _setStates(items.states);
    _applyAttributes();
    _updatePlaceholder();
    post(KTChecklistCheckUpdatedNotification);
}

QStringList KTChecklistTextView::_formattedItems(const QStringList& lines, const std::vector<bool>& states, bool open,
                                                 bool checked) const
{
    QStringList items;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const bool isChecked = std::size_t(index) < states.size() && states[std::size_t(index)];
        // The two flags choose which items pass: open lets unticked lines through, checked ticked
        // ones. Empty lines are left out whatever their tick, and a line without a state counts as
        // open.
        if (lines[index].isEmpty() || (isChecked ? !checked : !open)) {
            continue;
        }
        items << KTChecklistStrings::stringWithChecklistFormatting(lines[index], false, isChecked, false);
    }
    return items;
}

std::optional<QString> KTChecklistTextView::formattedChecklist() const
{
    const QStringList items = _formattedItems(_textView->string().split(kLineFeed), _states(), true, true);
    // A text of empty lines alone gives no checklist, not an empty string.
    if (items.isEmpty()) {
        return std::nullopt;
    }
    return items.join(kLineFeed);
}

unsigned KTChecklistTextView::numberOfActiveItems() const
{
    return unsigned(activeItems().size());
}

unsigned KTChecklistTextView::numberOfInactiveItems() const
{
    return unsigned(_formattedItems(_textView->string().split(kLineFeed), _states(), false, true).size());
}

QStringList KTChecklistTextView::activeItems() const
{
    QStringList texts;
    const QStringList lines = _textView->string().split(kLineFeed);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // Gives the bare text of the open lines, unlike _formattedItems(), whose lines carry the
        // checklist formatting.
        if (!lines[index].isEmpty() && !(std::size_t(index) < _checkmarks.size() && _checkmarks[index]->isChecked())) {
            texts << lines[index];
        }
    }
    return texts;
}

QString KTChecklistTextView::formattedChecklistStatusString() const
{
    const unsigned count = numberOfActiveItems();
    // The singular is for exactly one; 0 takes the plural format.
    return platform::formatText(platform::Localized(count == 1 ? kSingularFormatKey : kPluralFormatKey), count);
}

void KTChecklistTextView::moveActiveItemsToTheTopWithCompletion(const std::function<void()>& completion)
{
    // Both are read before setChecklist() replaces them. The order within each group is kept: a
    // ticked A, open B, ticked C and open D become B, D, A, C.
    const QStringList lines = _textView->string().split(kLineFeed);
    const std::vector<bool> states = _states();
    setChecklist(
        (_formattedItems(lines, states, true, false) + _formattedItems(lines, states, false, true)).join(kLineFeed));
    if (completion) {
        completion();
    }
}

void KTChecklistTextView::removeCompletedItemsWithCompletion(const std::function<void()>& completion)
{
    setChecklist(_formattedItems(_textView->string().split(kLineFeed), _states(), true, false).join(kLineFeed));
    if (completion) {
        completion();
    }
}

double KTChecklistTextView::heightOfTextWithSize(const QSizeF& size) const
{
    // The margins come to 98, so a size 400 wide measures at 302, unless the text view is already
    // wider than that.
    return _textHeight(std::max(size.width() - kMeasuringWidthInset, double(_textView->width())));
}

double KTChecklistTextView::_textHeight(double width) const
{
    QString text = _textView->string();
    // The empty line after a final break would not be measured, so a letter stands in for it. An
    // empty text is measured as the placeholder, which then has to fit.
    if (text.endsWith(kLineFeed)) {
        text += kMeasuringLine;
    }
    if (text.isEmpty()) {
        text = _placeholderView->string();
    }
    if (width <= 0) {
        // Not laid out yet: no width to wrap at.
        width = std::numeric_limits<double>::infinity();
    }
    platform::ui::ParagraphStyle style;
    style.paragraphSpacing = _lineSpacing;
    return std::ceil(KTHelpers::_rectForText(text, _textView->font(), width, style).height());
}

double KTChecklistTextView::fittingHeight(double width) const
{
    // The last button stands a little below a short last line; it is not cut off.
    const double lastButtonBottom = _checkmarks.back()->topConstraint()->constant() + kCheckSide;
    return std::max(kTextTop + _textHeight(width - kTextLeft), lastButtonBottom);
}

bool KTChecklistTextView::becomeFirstResponder()
{
    // The control itself takes no focus; the text view inside does, and the result tells whether
    // it really got it.
    _textView->setFocus(Qt::OtherFocusReason);
    return _textView->hasFocus();
}

void KTChecklistTextView::layoutSubviews()
{
    _setCheckmarkConstraints();
    _updateHeight();
}

bool KTChecklistTextView::shouldChangeText(platform::ui::TextView& textView, TextRange range,
                                           const QString& replacement)
{
    const QString string = textView.string();
    // _takeInPastedText() replaces the whole text, which _adjustChecks() would answer by opening
    // every line. The ticks worked out for the paste are set instead, so this test comes before
    // the others.
    if (_takingInPaste) {
        _setStates(_pastedStates);
        return true;
    }
    if (textView.isUndoing() || textView.isRedoing()) {
        // The lines come back with the ticks they had.
        _adjustChecks(range, replacement);
        std::vector<bool> saved;
        for (const QVariant& state : textView.undoState().toList()) {
            saved.push_back(state.toBool());
        }
        if (saved.size() == _checkmarks.size()) {
            _setStates(saved);
        }
        return true;
    }
    if (replacement == QString(kLineFeed) && range.length == 0) {
        // No empty item can be made with Return: not in an empty text, not right after a line break.
        if (string.isEmpty() || (range.location > 0 && string[range.location - 1] == kLineFeed)) {
            return false;
        }
        _adjustChecks(range, replacement);
        return true;
    }
    if (replacement.isEmpty()) {
        const bool joinsLines = string.mid(range.location, range.length).contains(kLineFeed);
        const bool everything = range.location == 0 && range.length == string.size();
        // Sent later by textDidChange(), when the text has changed. Removing a single break sends
        // none, nor does emptying the text; removing "b" with its break from among other items
        // does.
        _postCheckUpdateAfterEdit = joinsLines && range.length > 1 && !everything;
        _adjustChecks(range, replacement);
        return true;
    }
    if (replacement.size() >= 2 && replacement.contains(kLineFeed)) {
        _takeInPastedText(range, replacement);
        // Refused because the paste has been carried out by then, as an edit of its own; letting
        // it through would insert the raw text as well.
        return false;
    }
    _adjustChecks(range, replacement);
    return true;
}

bool KTChecklistTextView::_takeInPastedText(TextRange range, const QString& replacement)
{
    const QString pasted = KTChecklistStrings::sanitizeStringForChecklistAndStripSyntax(replacement, false);
    if (pasted.isEmpty()) {
        return false;
    }
    const QStringList pastedLines = pasted.split(kLineFeed);
    const QString string = _textView->string();
    QStringList lines;
    qsizetype index = 0;
    // With everything selected nothing is kept, and the pasted lines alone make up the new text.
    // Otherwise the remaining items are written with their formatting, so their ticks survive
    // being split, merged and parsed again.
    if (range.location != 0 || range.length != string.size()) {
        // The selection pasted over goes first, as a deletion would take it.
        QString remaining = string;
        remaining.remove(range.location, range.length);
        const std::vector<bool> states = statesAfterEdit(string, _states(), range, QString());
        const QString items = _formattedItems(remaining.split(kLineFeed), states, true, true).join(kLineFeed);
        const QString current = KTChecklistStrings::sanitizeStringForChecklistAndStripSyntax(items, false);
        if (!current.isEmpty()) {
            lines = current.split(kLineFeed);
        }
        // The pasted items follow the line the caret is in.
        const QString before = KTChecklistStrings::removeExraneousNewLinesAndWhiteSpace(remaining.left(range.location));
        // With "a" and "b" on two lines before the caret there is one break, so the index is 1 + 1
        // = 2 and the pasted lines go in after "b". It is limited to the lines left, as empty ones
        // have been dropped.
        index = before.contains(kLineFeed) ? before.count(kLineFeed) + 1 : (before.isEmpty() ? 0 : 1);
        index = std::min(index, lines.size());
    }
    for (qsizetype offset = 0; offset < pastedLines.size(); ++offset) {
        lines.insert(index + offset, pastedLines[offset]);
    }
    // The whole text is replaced as one edit of its own, so that undo brings back what was there.
    const Items items = _itemsOf(lines.join(kLineFeed));
    // Has to be ready before the replacement starts, since shouldChangeText() reads it while the
    // flag is set.
    _pastedStates = items.states;
    _takingInPaste = true;
    const bool applied = _textView->replaceCharacters({0, string.size()}, items.texts.join(kLineFeed));
    _takingInPaste = false;
    if (!applied) {
        return false;
    }
    // Announced as a load would be, and once more for the paste.
    post(KTChecklistCheckUpdatedNotification);
    post(KTChecklistCheckUpdatedNotification);

    // The caret after the last pasted item, as after any paste.
    qsizetype itemsThrough = 0;
    // Lines without text did not make it into the view, so items are counted here and not lines.
    for (qsizetype line = 0; line < index + pastedLines.size(); ++line) {
        if (!KTChecklistStrings::checklistItemFromLine(lines[line]).text.isEmpty()) {
            ++itemsThrough;
        }
    }
    const QStringList shown = _textView->string().split(kLineFeed);
    // Starts at -1 because the last line's break is not stepped over. For a, b, x, y, c with x and
    // y pasted, four lines of 1 + 1 give 7, right after "y".
    qsizetype caret = -1;
    for (qsizetype line = 0; line < std::min(itemsThrough, shown.size()); ++line) {
        caret += shown[line].size() + 1;
    }
    _textView->setSelectedRange({std::max<qsizetype>(caret, 0), 0});
    return true;
}

void KTChecklistTextView::textDidChange(platform::ui::TextView&)
{
    // The ticks already fit the new text, as shouldChangeText() has moved them; here they are
    // turned into styling.
    _applyAttributes();
    _updatePlaceholder();
    _updateHeight();
    post(KTChecklistTextViewUpdatedNotification);
    if (_postCheckUpdateAfterEdit) {
        // Cleared before the post, so that an edit made by a receiver does not find it still set.
        _postCheckUpdateAfterEdit = false;
        post(KTChecklistCheckUpdatedNotification);
    }
}

bool KTChecklistTextView::doCommand(platform::ui::TextView&, platform::ui::TextCommand command,
                                    Qt::KeyboardModifiers modifiers)
{
    // False leaves the command to the text view. Return with Shift is never offered to the
    // delegate, and without a delegate Return keeps its usual effect.
    if (command != platform::ui::TextCommand::InsertNewline || modifiers.testFlag(Qt::ShiftModifier)) {
        return false;
    }
    KTChecklistTextViewDelegate* delegate = ktDelegate();
    // Handled means swallowed: the owner does something else with Return.
    return delegate && !delegate->checklistCommandShouldContinueOnPressReturn(*this);
}

QVariant KTChecklistTextView::stateForUndo(platform::ui::TextView&)
{
    // One value a line, in line order; shouldChangeText() gets the list back on undo and redo and
    // compares its length with the number of buttons.
    QVariantList states;
    for (const bool state : _states()) {
        states.append(state);
    }
    return states;
}

void KTChecklistTextView::_applyAttributes()
{
    const QStringList lines = _textView->string().split(kLineFeed);
    const QFont font = _textView->font();
    const QColor checkedColor = KTColor::colorFromHexString(kCheckedColor);
    qsizetype offset = 0;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const TextRange range{offset, lines[index].size()};
        const bool checked = std::size_t(index) < _checkmarks.size() && _checkmarks[index]->isChecked();
        // Also drops what pasted text brought along, its highlighting among it.
        _textView->removeTextAttributes(range);
        platform::ui::TextAttributes attributes;
        attributes.font = font;
        if (checked) {
            attributes.foregroundColor = checkedColor;
            attributes.strikethrough = true;
        }
        _textView->setTextAttributes(range, attributes);
        // Steps over the break, which no range includes: "ab" and "c" get the ranges 0 to 2 and 3
        // to 4.
        offset += lines[index].size() + 1;
    }
    _setCheckmarkConstraints();
    _updateHeight();
}

void KTChecklistTextView::_setCheckmarkConstraints()
{
    const QTextDocument& document = *_textView->document();
    const double lineHeight = _textView->paragraphStyle().minimumLineHeight;
    // During an edit the buttons already match the new text while the document may still have the
    // old lines, so the loop stops at the shorter of the two.
    for (std::size_t index = 0; index < _checkmarks.size() && int(index) < document.blockCount(); ++index) {
        // Each button centred on the first row of its line, however many rows the line wraps into.
        const QTextLayout* layout = document.findBlockByNumber(int(index)).layout();
        const double rowHeight = layout && layout->lineCount() > 0 ? layout->lineAt(0).height() : lineHeight;
        // A row 24 high at the top gives 2 + 0 + (24 - 20) / 2 = 4. Rows lower than the button
        // give a negative share, and the limit at 0 keeps the first button inside the control.
        const double top = kTextTop + _textView->topOfParagraph(int(index)) + (rowHeight - kCheckSide) / 2;
        if (const platform::ui::ConstraintPtr constraint = _checkmarks[index]->topConstraint()) {
            constraint->setConstant(std::max(0.0, std::round(top)));
        }
    }
}

void KTChecklistTextView::_updatePlaceholder()
{
    _placeholderView->setHidden(!_textView->string().isEmpty());
}

void KTChecklistTextView::_updateHeight()
{
    // A control without a height constraint keeps whatever height its owner gives it.
    if (const platform::ui::ConstraintPtr constraint = heightConstraint()) {
        constraint->setConstant(fittingHeight(width()));
    }
}

void KTChecklistTextView::_toggleCheckButton()
{
    // Changes no tick itself: it restyles every line from the buttons' present states, so it need
    // not know which one was clicked.
    _applyAttributes();
    post(KTChecklistCheckUpdatedNotification);
}
