/*
 * Builds, places and recolours the parts of a table row with a picture, two texts and a bottom
 * rule. addViews must run before anything else here, since the other steps dereference the widgets
 * it creates. Enter and leave events feed one hover flag, which decides both the text colours and
 * the background painted behind them. Rows that do not opt in through showsHoverState ignore those
 * events and keep the colours set in addViews.
 */
#include "toolkit/KTBaseThumbnailTableViewCell.h"

#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTView.h"

#include <QPainter>
#include <QPalette>

namespace {

using platform::ui::Attribute;

constexpr double kTitleFontSize = 16;
constexpr double kSubtitleFontSize = 11;
// Half of kThumbnailSize, which turns the square picture into a circle; change the two together.
constexpr double kThumbnailCornerRadius = 19;
constexpr double kThumbnailSize = 38;
// The picture sits a little above the row's middle.
constexpr double kThumbnailRaise = 2;
constexpr double kTitleSpacing = 14;
constexpr double kTextTrailingInset = 40;
constexpr double kRuleHeight = 1;

const QString kHoverColor = QStringLiteral("#8269A8");
const QString kTitleColor = QStringLiteral("#333333");
const QString kSubtitleColor = QStringLiteral("#919191");
const QString kRestingSubtitleColor = QStringLiteral("#686868");
const QString kRuleColor = QStringLiteral("#f1f1f1");

} // namespace

KTBaseThumbnailTableViewCell::KTBaseThumbnailTableViewCell() = default;

KTBaseThumbnailTableViewCell::~KTBaseThumbnailTableViewCell() = default;

void KTBaseThumbnailTableViewCell::onSetShowSubtitle(bool show)
{
    _showSubtitle = show;
    _cellSubtitle->setHidden(!show);
    setNeedsLayout();
}

void KTBaseThumbnailTableViewCell::onSetMouseEntered(bool entered)
{
    // The flag is set first because updateViewForMouseState and the coming paintEvent both read
    // it. update() only schedules the painting.
    _mouseEntered = entered;
    update();
    updateViewForMouseState();
}

bool KTBaseThumbnailTableViewCell::showsHoverState() const
{
    return false;
}

void KTBaseThumbnailTableViewCell::updateTrackingAreas()
{
    if (!showsHoverState()) {
        return;
    }
    // Clears a highlight left from before, and also moves the subtitle from its creation colour to
    // its resting one.
    onSetMouseEntered(false);
    setAttribute(Qt::WA_Hover, true);
}

void KTBaseThumbnailTableViewCell::updateViewForMouseState()
{
    // White text on the subtitle's white background would vanish, so the
    // highlighted row shows the subtitle on its own purple.
    if (_mouseEntered) {
        KTColor::setTextColor(*_cellTitle, Qt::white);
        KTColor::setTextColor(*_cellSubtitle, Qt::white);
        _cellSubtitle->setBackgroundColor(QColor());
    } else {
        KTColor::setTextColor(*_cellTitle, KTColor::colorFromHexString(kTitleColor));
        KTColor::setTextColor(*_cellSubtitle, KTColor::colorFromHexString(kRestingSubtitleColor));
        _cellSubtitle->setBackgroundColor(Qt::white);
    }
}

void KTBaseThumbnailTableViewCell::addViews()
{
    _thumbnailView = new KTImageView;
    _thumbnailView->setCornerRadius(kThumbnailCornerRadius);
    addSubview(*_thumbnailView);

    _cellTitle = new KTTextField;
    _cellTitle->setFont(KTFont::appFontOfSize(kTitleFontSize));
    KTColor::setTextColor(*_cellTitle, KTColor::colorFromHexString(kTitleColor));
    addSubview(*_cellTitle);

    _cellSubtitle = new KTTextField;
    _cellSubtitle->setFont(KTFont::appFontOfSize(kSubtitleFontSize));
    // Rows that show the hover state replace this colour as soon as updateTrackingAreas runs; the
    // others keep it.
    KTColor::setTextColor(*_cellSubtitle, KTColor::colorFromHexString(kSubtitleColor));
    _cellSubtitle->setBackgroundColor(Qt::white);
    // Matches _showSubtitle, which starts out false.
    _cellSubtitle->setHidden(true);
    addSubview(*_cellSubtitle);

    _rule = new KTView;
    _rule->setBackgroundColor(KTColor::colorFromHexString(kRuleColor));
    addSubview(*_rule);
}

void KTBaseThumbnailTableViewCell::addConstraints()
{
    KTImageView& thumbnail = *_thumbnailView;
    thumbnail.setLeadingConstraint(thumbnail.pin(Attribute::Left, *this));
    thumbnail.setCenterYConstraint(thumbnail.pin(Attribute::CenterY, *this, -kThumbnailRaise));
    thumbnail.setHeightConstraint(thumbnail.pinHeight(kThumbnailSize));
    thumbnail.setWidthConstraint(thumbnail.pinWidth(kThumbnailSize));

    KTTextField& title = *_cellTitle;
    // With the picture at the row's left edge, the title starts at 38 + 14 = 52. In a row 300 wide
    // that leaves 300 - 52 - 40 = 208 for text.
    const platform::ui::ConstraintPtr titleLeading = title.leftAnchor() == thumbnail.rightAnchor() + kTitleSpacing;
    titleLeading->setActive(true);
    title.setLeadingConstraint(titleLeading);
    title.setCenterYConstraint(title.pin(Attribute::CenterY, *this));
    title.pin(Attribute::Right, *this, -kTextTrailingInset);

    KTTextField& subtitle = *_cellSubtitle;
    // The subtitle hangs below the title and the title is centred on the row by itself, so showing
    // or hiding the subtitle never moves the title.
    const platform::ui::ConstraintPtr subtitleTop = subtitle.topAnchor() == title.bottomAnchor();
    subtitleTop->setActive(true);
    subtitle.setTopConstraint(subtitleTop);
    subtitle.pin(Attribute::Left, title);
    subtitle.pin(Attribute::Right, *this, -kTextTrailingInset);

    _rule->pin(Attribute::Bottom, *this);
    _rule->pin(Attribute::Left, *this);
    _rule->pin(Attribute::Right, *this);
    _rule->pinHeight(kRuleHeight);
}

void KTBaseThumbnailTableViewCell::paintEvent(QPaintEvent*)
{
    // The whole row, whatever part of it is repainted.
    QPainter painter(this);
    painter.setClipping(false);
    // Painting with a transparent colour changes no pixels in the default composition mode, so a
    // resting row shows whatever lies behind it.
    painter.fillRect(rect(), _mouseEntered ? KTColor::colorFromHexString(kHoverColor) : QColor(Qt::transparent));
}

void KTBaseThumbnailTableViewCell::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Enter events arrive whether or not the row highlights, so this check keeps plain rows from
    // changing colour.
    if (showsHoverState()) {
        onSetMouseEntered(true);
    }
}

void KTBaseThumbnailTableViewCell::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (showsHoverState()) {
        onSetMouseEntered(false);
    }
}
