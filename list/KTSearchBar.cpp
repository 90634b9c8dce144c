/*
 * Places a search field beside a Cancel button and passes text changes to the delegate. Typing
 * arrives through the field's textChanged signal, while onClear() mutes that signal and reports
 * the empty text itself. The field's width is worked out at each layout from what the button
 * leaves.
 */
#include "list/KTSearchBar.h"

#include "list/KTSearchBarDelegate.h"
#include "platform/strings/Localized.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTSearchTextField.h"

#include <QSignalBlocker>

#include <cmath>

namespace {

using platform::ui::Attribute;

constexpr double kCancelFontSize = 15;

} // namespace

KTSearchBar::KTSearchBar(QWidget* parent)
    : KTView(parent)
{
    // The views must exist first, since the constraints dereference both of them.
    _addViews();
    _setConstraints();
}

KTSearchBarDelegate* KTSearchBar::delegate() const
{
    return _delegateObject ? _delegate : nullptr;
}

void KTSearchBar::setDelegate(KTSearchBarDelegate* delegate)
{
    _delegate = delegate;
    _delegateObject = dynamic_cast<QObject*>(delegate);
}

void KTSearchBar::_addViews()
{
    _searchField = new KTSearchTextField;
    _searchField->setPlaceholderText(platform::Localized(QStringLiteral("Action_Search")));
    connect(_searchField, &QLineEdit::textChanged, this, [this] { _textDidChange(); });
    addSubview(*_searchField);

    _cancelButton = new KTButton;
    _cancelButton->setFlat(true);
    platform::ui::AttributedString title(platform::Localized(QStringLiteral("Cancel_Action")));
    title.setFont(KTFont::appFontOfSize(kCancelFontSize, KTFontWeightRegular));
    title.setForegroundColor(Qt::white);
    _cancelButton->setAttributedTitle(title);
    connect(_cancelButton, &QPushButton::clicked, this, [this] { onCancel(); });
    addSubview(*_cancelButton);
}

void KTSearchBar::_setConstraints()
{
    KTButton& cancel = *_cancelButton;
    KTSearchTextField& field = *_searchField;
    cancel.pin(Attribute::Trailing, *this);
    cancel.pin(Attribute::CenterY, field);
    field.pin(Attribute::Top, *this);
    field.pin(Attribute::Leading, *this);
    field.pin(Attribute::Height, *this);
    // The width of 1 only creates the constraint; layoutSubviews() gives it the real value.
    field.setWidthConstraint(field.pinWidth(1));
}

void KTSearchBar::layoutSubviews()
{
    // A bar 300 wide with a button hint of 52.5 gives 300 - 52.5 - 6 = 241.5, floored to 241. A
    // result of zero or less, in a very narrow bar, leaves the last width in place.
    const double width = std::floor(frame().width() - _cancelButton->sizeHint().width() - kCancelGap);
    if (width > 0 && _searchField->widthConstraint()->constant() != width) {
        _searchField->widthConstraint()->setConstant(width);
    }
    KTView::layoutSubviews();
}

void KTSearchBar::_textDidChange()
{
    if (KTSearchBarDelegate* target = delegate()) {
        target->searchViewTextDidChange(*this, _searchField->text());
    }
}

void KTSearchBar::onClear()
{
    {
        // Without the blocker, clearing a filled field would report the empty text twice. Clearing
        // an empty one emits nothing, so the report below is made in both cases.
        const QSignalBlocker blocker(_searchField.data());
        _searchField->clear();
    }
    if (KTSearchBarDelegate* target = delegate()) {
        target->searchViewTextDidChange(*this, QString());
    }
}

void KTSearchBar::onCancel()
{
    onClear();
    if (KTSearchBarDelegate* target = delegate()) {
        target->searchViewDidCancel(*this);
    }
}
