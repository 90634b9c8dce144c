/*
 * Supplies the picture and texts of the tour's snooze card through stateless overrides, each
 * looking up an image name or a string key.
 */
#include "preferences/KTTackleStressView.h"

#include "platform/strings/Localized.h"

namespace {

const QString kIconName = QStringLiteral("snoozeTourIcon");
// The number in these keys counts the cards from 0, so 2 is the third card.
const QString kLabelKey = QStringLiteral("Tour_Card_2_Label");
const QString kTitleKey = QStringLiteral("Tour_Card_2_Title");
const QString kSubtitleKey = QStringLiteral("Tour_Card_2_Subtitle");
const QString kButtonTitleKey = QStringLiteral("Tour_Card_2_Action");

} // namespace

platform::ui::Image KTTackleStressView::accessIcon() const
{
    return platform::ui::Image::named(kIconName);
}

QString KTTackleStressView::accessTitle() const
{
    // The lookup runs at each call; the constant holds only the key.
    return platform::Localized(kTitleKey);
}

QString KTTackleStressView::accessLabel() const
{
    return platform::Localized(kLabelKey);
}

QString KTTackleStressView::accessSubtitle() const
{
    return platform::Localized(kSubtitleKey);
}

QString KTTackleStressView::accessButtonTitle() const
{
    return platform::Localized(kButtonTitleKey);
}
