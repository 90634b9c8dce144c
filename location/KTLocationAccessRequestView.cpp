/*
 * Supplies the icon and the texts that the base permission card asks for through its overridable
 * getters. Each call looks the image up by name or the string up by key, and nothing is kept here
 * between calls.
 */
#include "location/KTLocationAccessRequestView.h"

#include "platform/strings/Localized.h"

using platform::Localized;

platform::ui::Image KTLocationAccessRequestView::accessIcon() const
{
    return platform::ui::Image::named(QStringLiteral("locationPermissionIcon"));
}

QString KTLocationAccessRequestView::accessLabel() const
{
    return Localized(QStringLiteral("Permissions_Label"));
}

QString KTLocationAccessRequestView::accessTitle() const
{
    return Localized(QStringLiteral("Location_Zero_State_Title"));
}

QString KTLocationAccessRequestView::accessSubtitle() const
{
    return Localized(QStringLiteral("Location_Zero_State_Subtitle"));
}

QString KTLocationAccessRequestView::accessButtonTitle() const
{
    return Localized(QStringLiteral("Location_Zero_State_Button"));
}

// Answered even though the card starts without a dismiss button.
QString KTLocationAccessRequestView::accessDismissButtonTitle() const
{
    return Localized(QStringLiteral("Cancel_Action"));
}
