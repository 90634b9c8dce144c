#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

namespace platform::ui {

// The picture of a drop shadow: a view's rounded bounds, blurred (a Gaussian
// of half the blur radius as its deviation, come close to by three box blurs)
// and filled with the shadow's colour, with the blur's spread as a margin on
// every side. Main thread only.
class ShadowImage {
public:
    // How far the blur spreads beyond the view's bounds on every side.
    static int margin(double blurRadius);

    // The shadow of a view of the size, margin() larger than it on every side.
    // Two rounded rectangles with the same corners differ only in how often
    // their straight middle repeats, and so do their blurs: the blur of the
    // smallest such rectangle is kept and reused for every size, which makes a
    // view that is resized on every frame of an animation cheap to follow.
    // The picture is the same, pixel for pixel, as renderUncached() gives.
    static QImage render(QSize viewSize, double cornerRadius, const QColor& color, double blurRadius);

    // The same picture, blurred in full at its own size, reusing nothing.
    static QImage renderUncached(QSize viewSize, double cornerRadius, const QColor& color, double blurRadius);

    // How many blurs render() has run in this process; a reused one adds nothing.
    static int blurCount();
};

} // namespace platform::ui
