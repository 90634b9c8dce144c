/*
 * Turns a plain two-part segment control into the editor's switch by styling it once, during
 * construction. Each side gets the same localised word twice, in the normal and in the selected
 * colour, so a change of segment needs no restyling here. The indicator takes the selected colour
 * too, which ties the bar to the active title.
 */
#include "editor/KTEditSegmentControl.h"

#include "platform/strings/Localized.h"
#include "platform/ui/text/AttributedString.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"

namespace {

constexpr double kTitleFontSize = 11;
constexpr std::uint64_t kIndicatorHeight = 1;
const QString kNormalColor = QStringLiteral("#333333");
const QString kSelectedColor = QStringLiteral("#8269A8");
const QString kLeftTitleKey = QStringLiteral("Card_Notes_Label");
const QString kRightTitleKey = QStringLiteral("Card_Checklist_Label");
const QString kLeftAlignedButtonStyle =
    QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; padding: 0; }");

platform::ui::AttributedString segmentTitle(const QString& key, const QString& color)
{
    // Capitals are made after the lookup, so the translations can keep their normal case.
    platform::ui::AttributedString title = platform::ui::AttributedString::withKerning(
        platform::Localized(key).toUpper(), platform::ui::AttributedString::kAllCapsKerning);
    title.setFont(KTFont::appFontOfSize(kTitleFontSize));
    title.setForegroundColor(KTColor::colorFromHexString(color));
    return title;
}

void titleButton(KTButton& button, const QString& key)
{
    // The style sheet strips the button's border and padding, which lets the title start at the
    // control's left edge.
    button.setStyleSheet(kLeftAlignedButtonStyle);
    button.setAttributedTitle(segmentTitle(key, kNormalColor));
    button.setAttributedAlternateTitle(segmentTitle(key, kSelectedColor));
}

} // namespace

KTEditSegmentControl::KTEditSegmentControl(QWidget* parent)
    : KTSegmentControl(parent)
{
    _customize();
}

void KTEditSegmentControl::_customize()
{
    titleButton(leftButton(), kLeftTitleKey);
    titleButton(rightButton(), kRightTitleKey);
    onSetIndicatorColor(KTColor::colorFromHexString(kSelectedColor));
    setShouldAnimateSegmentChange(false);
    onSetIndicatorHeight(kIndicatorHeight);
}
