#pragma once

#include "model/KTDate.h"
#include "platform/ui/image/Image.h"
#include "platform/ui/text/ParagraphStyle.h"
#include "toolkit/KTFont.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// degrees * pi / 180, multiplied first.
constexpr double KTDegreesToRadians(double degrees)
{
    return degrees * 3.141592653589793 / 180;
}

// Process-wide interface utilities; class operations only, none keeps state.
class KTHelpers {
public:
    KTHelpers() = delete;

    // The size the layouts are made for: the main window's (the first
    // KTWindow among the top-level widgets) rounded up to whole points, or
    // 400 x 500 in menu-bar mode and for a missing or empty dimension.
    // Main thread only.
    static QSizeF windowSize();
    // The font-size class of the width (KTPreferredFontSize); the height is ignored.
    static KTPreferredFontSize preferredFontSizeForWindowSize(const QSizeF& size);
    // The width of the list's content: windowSize() less 80, at most 800. Main thread only.
    static double widthForListContainer();

    // Green for a date still ahead, yellow up to a day past, orange the day
    // after, red beyond; nothing for no date.
    static std::optional<QColor> colorForDate(const std::optional<KTDate>& date);

    // A new picture of the size holding the image redrawn over all of it with
    // high-quality interpolation; the caller's image stays as it was. The
    // null picture for a null image or an empty size. Any thread.
    static platform::ui::Image scaleImage(const platform::ui::Image& image, const QSizeF& size);

    // The bounds of the text laid out in the font (and the paragraph style)
    // at the width with unlimited height and no line padding, not rounded;
    // the zero rectangle for an empty text. Any thread.
    static QRectF _rectForText(const QString& text, const QFont& font, double width,
                               const std::optional<platform::ui::ParagraphStyle>& paragraphStyle);

    // The features these checks guard (shared cloud records, contacts,
    // live place completion) are all built into this application's own
    // platform layers, so every check answers YES on every system it runs on.
    static bool canSupportCKSharing();
    static bool canSupportContactsRequest();
    static bool canSupportLocationSearchCompleter();
};
