/*
 * Measures the main window for the layouts and supplies the size classes, date colours, image
 * scaling and text bounds that screens share. windowSize() is the base measure: the list width is
 * computed from it, and its result can be passed on to get the font-size class. It reads the live
 * widgets and the menu-bar setting on each call, so callers must ask again after a resize.
 * colorForDate likewise depends on the current time, so a colour goes stale as time passes.
 */
#include "toolkit/KTHelpers.h"

#include "platform/calendar/Calendar.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/TextLayout.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFallbackWidth = 400;
constexpr double kFallbackHeight = 500;

constexpr double kMediumFontWidth = 540;
constexpr double kLargeFontWidth = 640;
constexpr double kExtraLargeFontWidth = 800;
constexpr KTPreferredFontSize kPreferredFontSizeMedium = 2;
constexpr KTPreferredFontSize kPreferredFontSizeLarge = 3;
constexpr KTPreferredFontSize kPreferredFontSizeExtraLarge = 4;

constexpr double kListContainerInset = 80;
constexpr double kListContainerMaximumWidth = 800;

const QString kFutureDateColor = QStringLiteral("#99c16a");
const QString kSameDayColor = QStringLiteral("#fce57d");
const QString kNextDayColor = QStringLiteral("#ff955b");
const QString kOverdueColor = QStringLiteral("#e03b3b");

// With several KTWindows open, the first in Qt's list is taken, whether or not it is active. Null
// when there is none, which windowSize() turns into the fallback size.
QWidget* layoutWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (windows.isEmpty()) {
        return qobject_cast<KTWindow*>(QApplication::activeWindow());
    }
    for (QWidget* window : windows) {
        if (qobject_cast<KTWindow*>(window)) {
            return window;
        }
    }
    return nullptr;
}

// The menu bar stands inside the main window here, above the content the
// screens lay out in, so its height is no room of theirs.
double menuBarHeight(const QWidget* window)
{
    const auto* mainWindow = qobject_cast<const QMainWindow*>(window);
    // menuWidget() only looks, whereas menuBar() would create an empty bar in a window that has
    // none.
    const QWidget* bar = mainWindow ? mainWindow->menuWidget() : nullptr;
    return bar && bar->isVisible() ? bar->height() : 0;
}

// Rounded up in single precision, as the layouts were measured.
double roundedUp(double value)
{
    // The cast drops tiny excesses before rounding: 540.00000001 becomes 540 in single precision
    // and stays 540, where a double would go up to 541.
    return std::ceil(static_cast<float>(value));
}

} // namespace

QSizeF KTHelpers::windowSize()
{
    const bool showInMenubar = KTSettingsObject::sharedSettings().showInMenubar();
    // The window's content area: the main window's content runs under its
    // title bar, so the design's frame is the area the screens lay out in,
    // less the menu bar that stands inside the window.
    const QWidget* window = layoutWindow();
    const double width = window ? roundedUp(window->geometry().width()) : 0;
    const double height = window ? roundedUp(window->geometry().height() - menuBarHeight(window)) : 0;
    // Each dimension falls back separately: a window 700 wide with no content height gives 700 x
    // 500. In menu-bar mode the window's measures are ignored altogether.
    return {!showInMenubar && width > 0 ? width : kFallbackWidth,
            !showInMenubar && height > 0 ? height : kFallbackHeight};
}

KTPreferredFontSize KTHelpers::preferredFontSizeForWindowSize(const QSizeF& size)
{
    const double width = size.width();
    // Each lower bound belongs to the larger class, so 540 is already medium. A zero or negative
    // width fails all three tests and gets the largest class.
    if (width > 0 && width < kMediumFontWidth) {
        return KTPreferredFontSizeSmall;
    }
    if (width >= kMediumFontWidth && width < kLargeFontWidth) {
        return kPreferredFontSizeMedium;
    }
    if (width >= kLargeFontWidth && width < kExtraLargeFontWidth) {
        return kPreferredFontSizeLarge;
    }
    return kPreferredFontSizeExtraLarge;
}

double KTHelpers::widthForListContainer()
{
    // A width of 1000 leaves 920 and is cut to 800; the 400 of menu-bar mode leaves 320.
    return std::min(windowSize().width() - kListContainerInset, kListContainerMaximumWidth);
}

std::optional<QColor> KTHelpers::colorForDate(const std::optional<KTDate>& date)
{
    if (!date) {
        return std::nullopt;
    }
    const KTDate now = KTDate::now();
    // Future dates leave here, so the difference below runs from the date forward to now and is
    // not negative.
    if (*date > now) {
        return KTColor::colorFromHexString(kFutureDateColor);
    }
    // Days are counted as elapsed time, not as midnights passed: 23:00 yesterday seen at 01:00 is
    // 0 days and still yellow, while 30 hours is 1 day and 6 hours and turns orange. Only the day
    // part is read.
    const platform::DateComponents difference = platform::Calendar::current().components(
        {platform::CalendarUnit::Day, platform::CalendarUnit::Hour}, date->milliseconds(), now.milliseconds());
    // A difference without a day part counts as the same day.
    switch (difference.day.value_or(0)) {
    case 0:
        return KTColor::colorFromHexString(kSameDayColor);
    case 1:
        return KTColor::colorFromHexString(kNextDayColor);
    default:
        return KTColor::colorFromHexString(kOverdueColor);
    }
}

platform::ui::Image KTHelpers::scaleImage(const platform::ui::Image& image, const QSizeF& size)
{
    return image.scaledToSize(size);
}

QRectF KTHelpers::_rectForText(const QString& text, const QFont& font, double width,
                               const std::optional<platform::ui::ParagraphStyle>& paragraphStyle)
{
    if (text.isEmpty()) {
        return {};
    }
    platform::ui::AttributedString attributed(text);
    attributed.setFont(font);
    // Without a style the attribute is left unset, and the layout's own default applies.
    if (paragraphStyle) {
        attributed.setParagraphStyle(*paragraphStyle);
    }
    return platform::ui::TextLayout::boundingRect(attributed, width);
}

bool KTHelpers::canSupportCKSharing()
{
    return true;
}

// Tells only that the feature is built in. No permission is looked up, so true does not mean that
// the user has granted access.
bool KTHelpers::canSupportContactsRequest()
{
    return true;
}

bool KTHelpers::canSupportLocationSearchCompleter()
{
    return true;
}
