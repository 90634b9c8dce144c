/*
 * Supplies the icon and the four texts of the card that asks for iCloud access, button title
 * included. Each accessor looks its value up again on every call and keeps nothing between calls.
 */
#include "sharing/KTiCloudAccessRequiredPrompt.h"

#include "platform/strings/Localized.h"

namespace {

// This is an image name, while the constants below it are keys for Localized; changing a value
// here needs the matching resource to change too.
const QString kIconName = QStringLiteral("iCloudIcon");
const QString kLabelKey = QStringLiteral("iCloud_Sharing_iCloud_Required_Label");
const QString kTitleKey = QStringLiteral("iCloud_Sharing_iCloud_Required_Title");
const QString kSubtitleKey = QStringLiteral("iCloud_Sharing_iCloud_Required_Subtitle");
const QString kButtonTitleKey = QStringLiteral("iCloud_Sharing_iCloud_Required_Request_Button");

} // namespace

platform::ui::Image KTiCloudAccessRequiredPrompt::accessIcon() const
{
    return platform::ui::Image::named(kIconName);
}

QString KTiCloudAccessRequiredPrompt::accessLabel() const
{
    return platform::Localized(kLabelKey);
}

QString KTiCloudAccessRequiredPrompt::accessTitle() const
{
    return platform::Localized(kTitleKey);
}

QString KTiCloudAccessRequiredPrompt::accessSubtitle() const
{
    return platform::Localized(kSubtitleKey);
}

QString KTiCloudAccessRequiredPrompt::accessButtonTitle() const
{
    return platform::Localized(kButtonTitleKey);
}
