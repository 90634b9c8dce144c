/*
 * Supplies the picture and texts of the iCloud card, including a title for its dismiss button,
 * through stateless lookups by name or key.
 */
#include "preferences/KTiCloudTourView.h"

#include "platform/strings/Localized.h"

namespace {

const QString kIconName = QStringLiteral("iCloudIcon");
const QString kLabelKey = QStringLiteral("Tour_Card_3_Label");
const QString kTitleKey = QStringLiteral("Tour_Card_3_Title");
// The subtitle and action here belong to the sync offer; without an account the tour controller
// replaces both.
const QString kSubtitleKey = QStringLiteral("Tour_Card_3_Subtitle");
const QString kButtonTitleKey = QStringLiteral("Tour_Card_3_Action");
const QString kDismissButtonTitleKey = QStringLiteral("No_Thanks_Action");

} // namespace

platform::ui::Image KTiCloudTourView::accessIcon() const
{
    return platform::ui::Image::named(kIconName);
}

QString KTiCloudTourView::accessTitle() const
{
    return platform::Localized(kTitleKey);
}

QString KTiCloudTourView::accessLabel() const
{
    return platform::Localized(kLabelKey);
}

QString KTiCloudTourView::accessSubtitle() const
{
    return platform::Localized(kSubtitleKey);
}

QString KTiCloudTourView::accessButtonTitle() const
{
    return platform::Localized(kButtonTitleKey);
}

// Matters only while sync is offered, since the controller turns the dismiss button off otherwise.
QString KTiCloudTourView::accessDismissButtonTitle() const
{
    return platform::Localized(kDismissButtonTitleKey);
}
