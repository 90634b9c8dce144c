/*
 * Chooses a font in two steps: a style and a window's size class give a point size, and a weight
 * gives a list of face names for the catalog to try at that size. The functions taking a style
 * only look up the size and hand over to those taking a size. If the catalog has none of the
 * faces, the system font is converted to carry the slant and boldness asked for. Unknown styles
 * and weights get defaults rather than errors.
 */
#include "toolkit/KTFont.h"

#include "platform/ui/text/Font.h"

#include <array>

using platform::ui::Font;
using platform::ui::FontCatalog;
using platform::ui::FontTrait;

namespace {

struct StyleSizes {
    double small;
    double large;
};

// Point sizes of styles 0 to 5: for the small font-size class, then for the others.
constexpr std::array<StyleSizes, 6> kStyleSizes{{{24, 26}, {21, 22}, {15, 16}, {12, 13}, {10, 11}, {8, 9}}};
constexpr double kUnknownStyleSize = 13;

// The face lists tell demi-bold from bold, but the system font has a single bold trait for both.
bool isBoldWeight(KTFontWeight weight)
{
    return weight == KTFontWeightDemiBold || weight == KTFontWeightBold;
}

} // namespace

QFont KTFont::appFontOfSize(double size)
{
    return appFontOfSize(size, KTFontWeightRegular);
}

QFont KTFont::appFontOfSize(double size, KTFontWeight weight, const FontCatalog& catalog)
{
    if (auto font = catalog.firstFont(_faceNamesForWeight(weight), size)) {
        return *font;
    }
    const QFont system = Font::systemFontOfSize(size);
    // Light has no trait to convert to, so it falls back to the plain system font, as regular
    // does.
    return isBoldWeight(weight) ? Font::convert(system, FontTrait::Bold) : system;
}

QFont KTFont::appItalicFontOfSize(double size, KTFontWeight weight, const FontCatalog& catalog)
{
    if (auto font = catalog.firstFont(_italicFaceNamesForWeight(weight), size)) {
        return *font;
    }
    // Bold is added to the already italic font, so the bold weights end up with both traits.
    const QFont italic = Font::convert(Font::systemFontOfSize(size), FontTrait::Italic);
    return isBoldWeight(weight) ? Font::convert(italic, FontTrait::Bold) : italic;
}

QFont KTFont::appFontWithSizeStyle(KTFontSizeStyle style, KTPreferredFontSize preferredSize)
{
    return appFontWithSizeStyle(style, KTFontWeightRegular, preferredSize);
}

QFont KTFont::appFontWithSizeStyle(KTFontSizeStyle style, KTFontWeight weight, KTPreferredFontSize preferredSize)
{
    return appFontOfSize(_sizeForStyle(style, preferredSize), weight);
}

QFont KTFont::appItalicFontWithSizeStyle(KTFontSizeStyle style, KTFontWeight weight, KTPreferredFontSize preferredSize)
{
    return appItalicFontOfSize(_sizeForStyle(style, preferredSize), weight);
}

double KTFont::_sizeForStyle(KTFontSizeStyle style, KTPreferredFontSize preferredSize)
{
    // The style is unsigned, so this one test guards the array index from both sides: a negative
    // number converted to it becomes huge and lands here too.
    if (style >= kStyleSizes.size()) {
        return kUnknownStyleSize;
    }
    const StyleSizes& sizes = kStyleSizes[style];
    // Style 2 is 15 points for class 1 and 16 for any other class value.
    return preferredSize == KTPreferredFontSizeSmall ? sizes.small : sizes.large;
}

// Order matters, as the first face that loads is used. Each list ends with the regular face, so
// the family is kept even when the weight is missing, and the bold conversion applies only once
// the whole list has failed.
QStringList KTFont::_faceNamesForWeight(KTFontWeight weight)
{
    switch (weight) {
    case KTFontWeightLight:
        return {QStringLiteral("AvenirNext-Light"), QStringLiteral("AvenirNext-UltraLight"),
                QStringLiteral("AvenirNext-Regular")};
    case KTFontWeightDemiBold:
        return {QStringLiteral("AvenirNext-DemiBold"), QStringLiteral("AvenirNext-Medium"),
                QStringLiteral("AvenirNext-Regular")};
    case KTFontWeightBold:
        return {QStringLiteral("AvenirNext-Bold"), QStringLiteral("AvenirNext-Regular")};
    // Covers the regular weight as well as undefined values.
    default:
        return {QStringLiteral("AvenirNext-Regular")};
    }
}

QStringList KTFont::_italicFaceNamesForWeight(KTFontWeight weight)
{
    switch (weight) {
    case KTFontWeightLight:
        return {QStringLiteral("AvenirNext-LightItalic"), QStringLiteral("AvenirNext-Italic")};
    case KTFontWeightDemiBold:
        return {QStringLiteral("AvenirNext-DemiBoldItalic"), QStringLiteral("AvenirNext-Italic")};
    case KTFontWeightBold:
        return {QStringLiteral("AvenirNext-BoldItalic"), QStringLiteral("AvenirNext-Italic")};
    default:
        return {QStringLiteral("AvenirNext-Italic")};
    }
}
