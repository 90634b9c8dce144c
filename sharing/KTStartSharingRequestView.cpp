/*
 * Supplies the icon, label and subtitle of the start-sharing card, looking each one up from a
 * fixed key whenever it is asked for. It overrides neither title nor button title, so the base
 * class decides those.
 */
#include "sharing/KTStartSharingRequestView.h"

#include "platform/strings/Localized.h"

namespace {

const QString kIconName = QStringLiteral("sharingPromptIcon");
const QString kLabelKey = QStringLiteral("iCloud_Sharing_Start_Label");
const QString kSubtitleKey = QStringLiteral("iCloud_Sharing_Start_Subtitle");

} // namespace

platform::ui::Image KTStartSharingRequestView::accessIcon() const
{
    return platform::ui::Image::named(kIconName);
}

QString KTStartSharingRequestView::accessLabel() const
{
    return platform::Localized(kLabelKey);
}

QString KTStartSharingRequestView::accessSubtitle() const
{
    return platform::Localized(kSubtitleKey);
}
