/*
 * Builds a ready-styled heading label in its constructor, so that callers choose only the key and
 * the horizontal alignment.
 */
#include "editor/KTPopoverHeading.h"

#include "platform/strings/Localized.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"

namespace {

constexpr double kFontSize = 11;
const QString kColor = QStringLiteral("#8269A8");

} // namespace

KTPopoverHeading::KTPopoverHeading(const QString& key, Qt::Alignment alignment, QWidget* parent)
    : KTTextField(parent)
{
    // Upper-casing follows the lookup, so the key reaches Localized unchanged.
    setText(platform::Localized(key).toUpper());
    setFont(KTFont::appFontOfSize(kFontSize, KTFontWeightDemiBold));
    KTColor::setTextColor(*this, KTColor::colorFromHexString(kColor));
    setAlignment(alignment | Qt::AlignVCenter);
    setWordWrap(true);
}
