/*
 * Supplies the picture and texts of the tour's opening card through stateless overrides, each
 * looking up an image name or a string key.
 */
#include "preferences/KTWelcomeView.h"

#include "platform/strings/Localized.h"

namespace {

const QString kIconName = QStringLiteral("tourIconTarn");
// These keys carry the number 0, as the cards are counted from there.
const QString kLabelKey = QStringLiteral("Tour_Card_0_Label");
const QString kTitleKey = QStringLiteral("Tour_Card_0_Title");
const QString kSubtitleKey = QStringLiteral("Tour_Card_0_Subtitle_Mac");
const QString kButtonTitleKey = QStringLiteral("Tour_Card_0_Action");

} // namespace

platform::ui::Image KTWelcomeView::accessIcon() const
{
    return platform::ui::Image::named(kIconName);
}

QString KTWelcomeView::accessTitle() const
{
    // Looked up when asked for, so no localized text is fetched during static initialisation.
    return platform::Localized(kTitleKey);
}

QString KTWelcomeView::accessLabel() const
{
    return platform::Localized(kLabelKey);
}

QString KTWelcomeView::accessSubtitle() const
{
    return platform::Localized(kSubtitleKey);
}

QString KTWelcomeView::accessButtonTitle() const
{
    return platform::Localized(kButtonTitleKey);
}
