/*
 * Supplies the icon, title, subtitle and button title of the iCloud error card, each looked up
 * from a fixed key on every call. It overrides no label, so that part stays with the base class,
 * and the button's action is not handled here.
 */
#include "sharing/KTiCloudErrorRestartRequestView.h"

#include "platform/strings/Localized.h"

namespace {

const QString kIconName = QStringLiteral("icloudErrorIcon");
const QString kTitleKey = QStringLiteral("iCloud_Sharing_Fetch_Error");
const QString kSubtitleKey = QStringLiteral("iCloud_Sharing_Fetch_Error_Subtitle");
const QString kButtonTitleKey = QStringLiteral("iCloud_Sharing_Fetch_Error_Button");

} // namespace

platform::ui::Image KTiCloudErrorRestartRequestView::accessIcon() const
{
    return platform::ui::Image::named(kIconName);
}

QString KTiCloudErrorRestartRequestView::accessTitle() const
{
    return platform::Localized(kTitleKey);
}

QString KTiCloudErrorRestartRequestView::accessSubtitle() const
{
    return platform::Localized(kSubtitleKey);
}

QString KTiCloudErrorRestartRequestView::accessButtonTitle() const
{
    return platform::Localized(kButtonTitleKey);
}
