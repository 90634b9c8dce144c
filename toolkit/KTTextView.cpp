/*
 * Measures its text with TextLayout and drives its own height constraint from the result, while
 * the text edit does the editing and drawing. Edits reach _textDidChange and caret moves reach
 * _selectionDidChange; these refresh the placeholder, and then the first asks for a new layout and
 * the second tells the delegate. Layout takes the width as given, measures the text and sets the
 * height. _settingString silences both handlers during changes made in code, so setString does
 * their work itself. _applyLineHeight must follow a change of text, font or multiplier, or the
 * drawn lines would differ from the measured ones.
 */
#include "toolkit/KTTextView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/events/KeyEvent.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextLayout.h"
#include "toolkit/KTPlaceholderView.h"
#include "toolkit/KTTextViewDelegate.h"

#include <QKeyEvent>
#include <QTextBlockFormat>
#include <QTextCursor>

#include <cmath>
#include <limits>

namespace {

// Stands for a line of text where a line must be measured without one.
const QString kMeasuringLine = QStringLiteral("A");
const QString kLineBreak = QStringLiteral("\n");
constexpr double kInitialHeight = 1;

double ceilPoint(double value)
{
    // Narrowing to float first drops tiny rounding noise: 17.00000001 becomes 17 and stays 17,
    // where the double would round up to 18.
    return std::ceil(static_cast<float>(value));
}

} // namespace

const QString KTTextView::kDidChangeSelectionNotification = QStringLiteral("KTTextViewDidChangeSelectionNotification");

KTTextView::KTTextView(QWidget* parent)
    : TextView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    viewport()->setAutoFillBackground(false);
    // A margin would make the drawn text wrap at a narrower width than the one it was measured at.
    document()->setDocumentMargin(0);
    document()->setUseDesignMetrics(true);

    _installPlaceholderView(new KTPlaceholderView);

    connect(this, &QTextEdit::cursorPositionChanged, this, &KTTextView::_selectionDidChange);
    connect(this, &QTextEdit::textChanged, this, &KTTextView::_textDidChange);
    _applyLineHeight();
}

KTTextView::~KTTextView() = default;

KTTextViewDelegate* KTTextView::ktDelegate() const
{
    // The QPointer turns null when the delegate's object is destroyed, so the raw pointer is
    // handed out only while that object lives.
    return _ktDelegateObject ? _ktDelegate : nullptr;
}

void KTTextView::setKtDelegate(KTTextViewDelegate* delegate)
{
    _ktDelegate = delegate;
    // A delegate that is no QObject gives null here, and ktDelegate then returns null from the
    // start.
    _ktDelegateObject = dynamic_cast<QObject*>(delegate);
}

void KTTextView::setPlaceholderView(KTPlaceholderView* placeholderView)
{
    // Without this return the view passed in would be deleted and then installed again.
    if (placeholderView == _placeholderView) {
        return;
    }
    delete _placeholderView.data();
    if (placeholderView) {
        _installPlaceholderView(placeholderView);
    }
}

void KTTextView::_installPlaceholderView(KTPlaceholderView* placeholderView)
{
    _placeholderView = placeholderView;
    addSubview(*_placeholderView);
    _placeholderView->pinEdges(*this);
    _placeholderView->setFont(font());
    _placeholderView->setString(_placeholder);
    // With no colour set yet, the placeholder view keeps its own.
    if (_placeholderColor.isValid()) {
        _placeholderView->setTextColor(_placeholderColor);
    }
    _updatePlaceholderVisibility();
}

void KTTextView::onSetPlacehoder(const QString& placeholder)
{
    _placeholder = placeholder;
    if (_placeholderView) {
        _placeholderView->setString(placeholder);
    }
}

void KTTextView::onSetPlaceholderColor(const QColor& color)
{
    _placeholderColor = color;
    if (_placeholderView) {
        _placeholderView->setTextColor(color);
    }
}

void KTTextView::onSetLineHeightMultiplier(double multiplier)
{
    _lineHeightMultiplier = multiplier;
    _applyLineHeight();
}

void KTTextView::setDisableMouseEvents(bool disable)
{
    _disableMouseEvents = disable;
    setAttribute(Qt::WA_TransparentForMouseEvents, disable);
}

void KTTextView::setFont(const QFont& font)
{
    QTextEdit::setFont(font);
    if (_placeholderView) {
        _placeholderView->setFont(font);
    }
    _applyLineHeight();
}

void KTTextView::setString(const QString& string)
{
    _settingString = true;
    TextView::setString(string);
    _settingString = false;
    // The handlers were silent during the change, so the line height, placeholder and layout are
    // brought up to date here.
    _applyLineHeight();
    _updatePlaceholderVisibility();
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

std::optional<QString> KTTextView::textOrPlaceholder() const
{
    const QString text = string();
    if (!text.isEmpty()) {
        return text;
    }
    if (!_placeholder.isEmpty()) {
        return _placeholder;
    }
    return std::nullopt;
}

QSizeF KTTextView::sizeOfTextWithBounds(double width) const
{
    const QRectF measured = _rectForText(string(), font(), width, _paragraphStyle());
    // Rounds the edges outward rather than the size: a span from 0.3 to 10.2 gives 11 - 0 = 11,
    // where rounding its width of 9.9 would give 10 and could cut the text.
    const double left = std::floor(measured.left());
    const double top = std::floor(measured.top());
    return {std::ceil(measured.right()) - left, std::ceil(measured.bottom()) - top};
}

QRectF KTTextView::_rectForText(const QString& text, const QFont& font, double width,
                                const std::optional<platform::ui::ParagraphStyle>& paragraphStyle) const
{
    QString measured = text;
    // The last, still empty line must count: "a" with a line break is measured as two lines, the
    // second holding "A".
    if (measured.endsWith(kLineBreak)) {
        measured += kMeasuringLine;
    }
    if (measured.isEmpty()) {
        measured = kMeasuringLine;
    }
    const QRectF rect = _determineRectForText(measured, font, width, paragraphStyle);
    if (_maximumNumberOfLines == 0) {
        return rect;
    }
    QStringList capLines;
    // A limit of 3 is measured as three lines of "A" in the same font and style, so the cap
    // follows the line height multiplier.
    for (unsigned line = 0; line < _maximumNumberOfLines; ++line) {
        capLines.append(kMeasuringLine);
    }
    const QRectF cap = _determineRectForText(capLines.join(kLineBreak), font, width, paragraphStyle);
    return rect.height() > cap.height() ? cap : rect;
}

QRectF KTTextView::_determineRectForText(const QString& text, const QFont& font, double width,
                                         const std::optional<platform::ui::ParagraphStyle>& paragraphStyle)
{
    platform::ui::AttributedString attributed(text);
    attributed.setFont(font);
    if (paragraphStyle) {
        attributed.setParagraphStyle(*paragraphStyle);
    }
    return platform::ui::TextLayout::boundingRect(attributed, width);
}

platform::ui::ParagraphStyle KTTextView::_paragraphStyle() const
{
    const double lineHeight = _lineHeightMultiplier * static_cast<float>(platform::ui::Font::size(font()));
    platform::ui::ParagraphStyle style;
    // Equal limits give the lines one height: a multiplier of 1.5 at size 14 makes 21.
    style.minimumLineHeight = lineHeight;
    style.maximumLineHeight = lineHeight;
    return style;
}

QSizeF KTTextView::intrinsicContentSize() const
{
    QString text = string();
    if (text.isEmpty() || text.endsWith(kLineBreak)) {
        text += kMeasuringLine;
    }
    // Measured without the line limit, which layoutSubviews applies through _rectForText.
    return _determineRectForText(text, font(), _containerWidth(), _paragraphStyle()).size();
}

double KTTextView::_containerWidth() const
{
    const double width = ceilPoint(bounds().width());
    // Before the first layout the width is 0; an infinite width then leaves wrapping out of the
    // measurement.
    return width > 0 ? width : std::numeric_limits<double>::infinity();
}

void KTTextView::layoutSubviews()
{
    // The constraint is created once, on the first layout; later passes only change its constant.
    if (!heightConstraint()) {
        setHeightConstraint(pinHeight(kInitialHeight));
    }
    const double width = ceilPoint(bounds().width());
    const double height = ceilPoint(_rectForText(string(), font(), width, _paragraphStyle()).height());
    heightConstraint()->setConstant(height);
}

void KTTextView::keyPressEvent(QKeyEvent* event)
{
    // A read-only view asks the delegate nothing and leaves its keys to the base class.
    if (isReadOnly()) {
        TextView::keyPressEvent(event);
        return;
    }
    const platform::ui::KeyEvent key = platform::ui::KeyEvent::fromQKeyEvent(*event);
    switch (key.keyCode()) {
    case platform::ui::KeyCode::Return:
    case platform::ui::KeyCode::KeypadEnter: {
        // Every line break goes through these rules; the text edit never inserts one by itself.
        event->accept();
        const bool shift = key.modifierFlags().testFlag(platform::ui::ModifierFlag::Shift);
        KTTextViewDelegate* delegate = ktDelegate();
        // The delegate is asked even when returns are not allowed, so it can still act on the key;
        // Shift-Return skips it.
        if (!shift && delegate && !delegate->shouldContinueOnPressReturn(*this)) {
            return;
        }
        if (_allowsReturn) {
            insertText(kLineBreak);
        }
        return;
    }
    case platform::ui::KeyCode::Tab:
        if (key.modifierFlags().testFlag(platform::ui::ModifierFlag::Shift)) {
            break;
        }
        // A plain Tab is consumed even with no delegate, so none is inserted; Shift-Tab goes on to
        // the base class.
        event->accept();
        if (KTTextViewDelegate* delegate = ktDelegate()) {
            delegate->shouldSelectNextKeyView();
        }
        return;
    default:
        break;
    }
    TextView::keyPressEvent(event);
}

void KTTextView::_selectionDidChange()
{
    if (_settingString) {
        return;
    }
    // Done before the delegate is told, so it finds the placeholder already matching the text.
    _updatePlaceholderVisibility();
    if (KTTextViewDelegate* delegate = ktDelegate()) {
        delegate->controlTextDidChange(*this, platform::Notification(kDidChangeSelectionNotification, this));
    }
}

void KTTextView::_textDidChange()
{
    if (_settingString) {
        return;
    }
    // A deletion that leaves the caret where it was changes no selection, yet may empty the view.
    _updatePlaceholderVisibility();
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

void KTTextView::_updatePlaceholderVisibility()
{
    if (!_placeholderView) {
        return;
    }
    // A single space or line break already counts as text and hides the placeholder.
    _placeholderView->setHidden(!string().isEmpty());
}

void KTTextView::_applyLineHeight()
{
    const double lineHeight =
        _determineRectForText(kMeasuringLine, font(), std::numeric_limits<double>::infinity(), _paragraphStyle())
            .height();
    QTextBlockFormat format;
    format.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
    // Changing block formats also raises textChanged, so the handlers are silenced. The earlier
    // value is put back rather than false, so a call made while the flag is set leaves it set.
    const bool setting = _settingString;
    _settingString = true;
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
    // Keeps undo from taking back the line height; the undo steps of earlier edits go with it.
    document()->clearUndoRedoStacks(QTextDocument::UndoStack);
    _settingString = setting;
}
