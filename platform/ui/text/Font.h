#pragma once

#include <QFont>

namespace platform::ui {

enum class FontTrait { Bold, Italic };

// Font sizes in points are pixel sizes here, so that text measures as the
// design's numbers say whatever the screen's resolution.
class Font {
public:
    // The size of a font that was given none, or a size of zero or less.
    static constexpr double kDefaultSize = 12;

    // The system's interface font at the size.
    static QFont systemFontOfSize(double size);

    // The font with the trait added: the same family and size, in the face
    // the font database picks for the trait (synthesised when it has none).
    static QFont convert(const QFont& font, FontTrait trait);

    // Rounds to whole pixels, as text is laid out on them.
    static void setSize(QFont& font, double size);
    static double size(const QFont& font);
};

} // namespace platform::ui
