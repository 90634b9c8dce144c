/*
 * Shows a section heading in one text field and refits it to the window each time a frame is
 * proposed. The constructor chooses a font and bottom padding for the present window, and
 * setProposedFrame() chooses both again, so a changed window size or layout mode shows from the
 * next proposed frame on.
 */
#include "list/KTTableHeaderCell.h"

#include "list/KTListGeometry.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTTextField.h"

namespace {

using platform::ui::Attribute;

constexpr KTFontSizeStyle kHeadingSizeStyle = 2;
constexpr double kLeadingInset = 5;
// The paddings are negative because they are added to the cell's bottom edge: -9 puts the field's
// bottom 9 above it.
constexpr double kBottomPaddingLarge = -9;
constexpr double kBottomPaddingExtraLarge = -11;
constexpr double kBottomPaddingSmall = -6;

QFont currentFont()
{
    return KTFont::appFontWithSizeStyle(kHeadingSizeStyle, KTFontWeightLight,
                                        KTHelpers::preferredFontSizeForWindowSize(KTHelpers::windowSize()));
}

} // namespace

const QString KTTableHeaderCell::kIdentifier = QStringLiteral("tableViewHeaderId");

KTTableHeaderCell::KTTableHeaderCell(QWidget* parent)
    : TableCellView(parent)
{
    setIdentifier(kIdentifier);
    _textField = new KTTextField;
    _textField->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    _textField->setFont(currentFont());
    KTColor::setTextColor(*_textField, Qt::white);
    addSubview(*_textField);
    // The constraint is kept on the field because setProposedFrame() changes its constant later.
    _textField->setBottomConstraint(_textField->pin(Attribute::Bottom, *this, bottomPadding()));
    _textField->pin(Attribute::Leading, *this, kLeadingInset);
    _textField->pin(Attribute::Trailing, *this);
}

void KTTableHeaderCell::setHeading(const QString& heading)
{
    _textField->setText(heading);
}

double KTTableHeaderCell::bottomPadding()
{
    switch (KTSettingsObject::sharedSettings().windowLayoutMode()) {
    case KTWindowLayoutModeLarge:
        return kBottomPaddingLarge;
    case KTWindowLayoutModeExtraLarge:
        return kBottomPaddingExtraLarge;
    default:
        return kBottomPaddingSmall;
    }
}

void KTTableHeaderCell::setProposedFrame(const QRectF& frame)
{
    _textField->bottomConstraint()->setConstant(bottomPadding());
    const QFont font = currentFont();
    // The font is replaced only when the window size has led to a different one.
    if (_textField->font() != font) {
        _textField->setFont(font);
    }
    const double containerWidth = KTHelpers::widthForListContainer();
    TableCellView::setProposedFrame(QRectF(KTListGeometry::headingX(containerWidth), frame.y(),
                                           KTListGeometry::headingWidth(containerWidth), frame.height()));
    layoutSubtreeIfNeeded();
}
