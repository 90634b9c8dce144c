/*
 * Supplies one card's icon by resource name and its four texts by key, each looked up again on
 * every call, so the class stores nothing and a returned text is whatever the lookup gives at that
 * moment.
 */
#include "preferences/KTGTDView.h"

#include "platform/strings/Localized.h"

namespace {

const QString kIconName = QStringLiteral("workflowIcon");
const QString kLabelKey = QStringLiteral("Tour_Card_1_Label");
const QString kTitleKey = QStringLiteral("Tour_Card_1_Title");
const QString kSubtitleKey = QStringLiteral("Tour_Card_1_Subtitle");
const QString kButtonTitleKey = QStringLiteral("Tour_Card_1_Action");

} // namespace

platform::ui::Image KTGTDView::accessIcon() const
{
    return platform::ui::Image::named(kIconName);
}

QString KTGTDView::accessTitle() const
{
    return platform::Localized(kTitleKey);
}

QString KTGTDView::accessLabel() const
{
    return platform::Localized(kLabelKey);
}

QString KTGTDView::accessSubtitle() const
{
    return platform::Localized(kSubtitleKey);
}

QString KTGTDView::accessButtonTitle() const
{
    return platform::Localized(kButtonTitleKey);
}
