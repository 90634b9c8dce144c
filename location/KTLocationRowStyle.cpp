/*
 * Adjusts constraints and views the cell already has instead of creating new ones, so the cell
 * must be built before apply() runs. The title starts 39 points from the leading edge: 20 of
 * inset, 16 of icon and 3 of gap.
 */
#include "location/KTLocationRowStyle.h"

#include "platform/ui/image/Image.h"
#include "toolkit/KTBaseThumbnailTableViewCell.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTView.h"

namespace {

constexpr double kIconLeadingInset = 20;
constexpr double kIconToTitle = 3;
const auto kLightSuffix = QStringLiteral("Light");

} // namespace

void KTLocationRowStyle::apply(KTBaseThumbnailTableViewCell& cell, const QString& iconName)
{
    cell.cellTitle()->setFont(KTFont::appFontOfSize(titleFontSize));
    KTImageView& icon = *cell.thumbnailView();
    icon.setCornerRadius(0);
    icon.widthConstraint()->setConstant(iconSize);
    icon.heightConstraint()->setConstant(iconSize);
    icon.leadingConstraint()->setConstant(kIconLeadingInset);
    cell.cellTitle()->leadingConstraint()->setConstant(kIconToTitle);
    cell.rule()->setHidden(true);
    showIcon(cell, iconName);
}

void KTLocationRowStyle::showIcon(KTBaseThumbnailTableViewCell& cell, const QString& iconName)
{
    // Reads the hover state at the moment of the call, so it has to run again whenever that state
    // changes: "mapMarker" becomes "mapMarkerLight" on entry and goes back on exit.
    const QString name = cell.mouseEntered() ? iconName + kLightSuffix : iconName;
    cell.thumbnailView()->setImage(platform::ui::Image::named(name));
}
