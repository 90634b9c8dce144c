#include "platform/ui/text/Font.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>
#include <cmath>

namespace platform::ui {

QFont Font::systemFontOfSize(double size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    setSize(font, size);
    return font;
}

QFont Font::convert(const QFont& font, FontTrait trait)
{
    QFont converted = font;
    // A style name outranks weight and slant when the database matches, so
    // it would keep the face unchanged.
    converted.setStyleName(QString());
    switch (trait) {
    case FontTrait::Bold:
        converted.setWeight(QFont::Bold);
        break;
    case FontTrait::Italic:
        converted.setItalic(true);
        break;
    }
    return converted;
}

void Font::setSize(QFont& font, double size)
{
    const double effective = size > 0 ? size : kDefaultSize;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(effective))));
}

double Font::size(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

} // namespace platform::ui
