/*
 * Supplies the icon and the texts of the contacts request by overriding the hooks of
 * KTBasePermissionsView. The text constants are keys, looked up through Localized() whenever a
 * hook is called, so a changed wording belongs in the string tables and not here.
 * KTShareViewController makes the card, switches on its dismiss button and receives both answers
 * as its delegate.
 */
#include "sharing/KTContactsPermissionView.h"

#include "platform/strings/Localized.h"

namespace {

const QString kIconName = QStringLiteral("sharingPermissionsIcon");
const QString kLabelKey = QStringLiteral("Permissions_Label");
const QString kTitleKey = QStringLiteral("iCloud_Sharing_Contacts_Access_Title");
const QString kSubtitleKey = QStringLiteral("iCloud_Sharing_Contacts_Access_Subtitle");
const QString kButtonTitleKey = QStringLiteral("Enable_Action");
const QString kDismissButtonTitleKey = QStringLiteral("No_Thanks_Action");

} // namespace

platform::ui::Image KTContactsPermissionView::accessIcon() const
{
    return platform::ui::Image::named(kIconName);
}

QString KTContactsPermissionView::accessLabel() const
{
    return platform::Localized(kLabelKey);
}

QString KTContactsPermissionView::accessTitle() const
{
    return platform::Localized(kTitleKey);
}

QString KTContactsPermissionView::accessSubtitle() const
{
    return platform::Localized(kSubtitleKey);
}

QString KTContactsPermissionView::accessButtonTitle() const
{
    return platform::Localized(kButtonTitleKey);
}

QString KTContactsPermissionView::accessDismissButtonTitle() const
{
    return platform::Localized(kDismissButtonTitleKey);
}
