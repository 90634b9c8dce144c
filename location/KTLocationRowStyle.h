#pragma once

#include <QString>

class KTBaseThumbnailTableViewCell;

// What the three rows of the location picker share: a 16-point square icon
// (its light variant while hovered) 20 points from the leading edge, the
// title 3 points after it in the application font at 13 points, and no
// bottom rule. Main thread only.
class KTLocationRowStyle {
public:
    KTLocationRowStyle() = delete;

    static constexpr double iconSize = 16;
    static constexpr double titleFontSize = 13;

    // Applies the shared look, with the icon of that name.
    static void apply(KTBaseThumbnailTableViewCell& cell, const QString& iconName);
    // The icon, or its light variant ("<name>Light") while the row is hovered.
    static void showIcon(KTBaseThumbnailTableViewCell& cell, const QString& iconName);
};
