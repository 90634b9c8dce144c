/*
 * Shows a reminder as two stacked, wrapping texts whose heights are computed by hand and not left
 * to the labels. A new reminder and a new frame both lead to _applyFontsAndHeights(), which
 * measures the texts for a width and writes the results into the height constraints. The static
 * sizeWithModel() measures with the same font and helper without needing a cell, so a row's height
 * can be known before its view exists.
 */
#include "calendar/KTCalendarTableViewCell.h"

#include "service/KTReminderHelper.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTTextField.h"

#include <cmath>

namespace {

using platform::ui::Attribute;

constexpr double kCornerRadius = 6;
constexpr double kTextSpacing = 25;
constexpr KTFontSizeStyle kRowSizeStyle = 3;

const QString kSubtitleColor = QStringLiteral("#C4BFDA");

QFont rowFont()
{
    return KTFont::appFontWithSizeStyle(kRowSizeStyle,
                                        KTHelpers::preferredFontSizeForWindowSize(KTHelpers::windowSize()));
}

// An empty text counts as 0 high, so a missing title or date line takes no space.
float measuredHeight(const QString& text, const QFont& font, double width)
{
    if (text.isEmpty()) {
        return 0;
    }
    return static_cast<float>(KTHelpers::_rectForText(text, font, width, std::nullopt).height());
}

KTTextField* makeField(const QColor& color)
{
    auto* field = new KTTextField;
    field->setWordWrap(true);
    field->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    KTColor::setTextColor(*field, color);
    return field;
}

} // namespace

const QString KTCalendarTableViewCell::kIdentifier = QStringLiteral("tableViewCellId");

KTCalendarTableViewCell::KTCalendarTableViewCell(QWidget* parent)
    : TableCellView(parent)
{
    setIdentifier(kIdentifier);
    setCornerRadius(kCornerRadius);
    setAccessibilityElement(true);
    setAccessibilityEnabled(true);
    setFocusPolicy(Qt::StrongFocus);

    _cellTitle = makeField(Qt::white);
    _cellSubtitle = makeField(KTColor::colorFromHexString(kSubtitleColor));
    addSubview(*_cellTitle);
    addSubview(*_cellSubtitle);
    for (KTTextField* field : {_cellTitle.data(), _cellSubtitle.data()}) {
        field->pin(Attribute::Leading, *this);
        field->pin(Attribute::Trailing, *this);
        // The height starts at 0 as a placeholder. The constraint must exist before
        // _applyFontsAndHeights() runs at the end of the constructor, since that dereferences it.
        field->setHeightConstraint(field->pinHeight(0));
    }
    _cellTitle->setTopConstraint(_cellTitle->pin(Attribute::Top, *this));
    _cellSubtitle->setTopConstraint((_cellSubtitle->topAnchor() == _cellTitle->bottomAnchor()));
    _cellSubtitle->topConstraint()->setActive(true);
    _applyFontsAndHeights(frame().width());
}

void KTCalendarTableViewCell::onSetReminder(const std::shared_ptr<KTReminderObject>& reminder)
{
    // A null reminder is allowed and clears both texts, which also brings their heights to 0 in a
    // reused cell.
    _reminder = reminder;
    _cellTitle->setText(reminder ? reminder->title().value_or(QString()) : QString());
    _cellSubtitle->setText(reminder ? KTReminderHelper::subtitleStringForReminder(reminder) : QString());
    _applyFontsAndHeights(frame().width());
}

double KTCalendarTableViewCell::sizeWithModel(const std::shared_ptr<KTReminderObject>& reminder, double width)
{
    if (!reminder) {
        return kTextSpacing;
    }
    const QFont font = rowFont();
    const float title = measuredHeight(reminder->title().value_or(QString()), font, width);
    const float dateLine = measuredHeight(KTReminderHelper::subtitleStringForReminder(reminder), font, width);
    // Rounded up once, after adding: 17.4 + 25 + 15.2 = 57.6 gives 58. The cell rounds each text
    // separately, to 18 and 16, and the spacing absorbs the difference.
    return std::ceil(title + static_cast<float>(kTextSpacing) + dateLine);
}

void KTCalendarTableViewCell::setProposedFrame(const QRectF& frame)
{
    _applyFontsAndHeights(frame.width());
    TableCellView::setProposedFrame(frame);
    // Lays the texts out at once, with the heights just set for this width, instead of waiting for
    // a later layout pass.
    layoutSubtreeIfNeeded();
}

void KTCalendarTableViewCell::_applyFontsAndHeights(double width)
{
    const QFont font = rowFont();
    for (KTTextField* field : {_cellTitle.data(), _cellSubtitle.data()}) {
        if (field->font() != font) {
            field->setFont(font);
        }
        const double height = std::ceil(measuredHeight(field->text(), font, width));
        // Fonts and constants are written just when they differ, so a repeated call at the same
        // width changes nothing.
        if (field->heightConstraint()->constant() != height) {
            field->heightConstraint()->setConstant(height);
        }
    }
}
