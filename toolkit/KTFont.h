#pragma once

#include "platform/ui/text/FontCatalog.h"

#include <QFont>
#include <QStringList>

#include <cstdint>
#include <optional>

// The font-size class of a window width (KTHelpers::preferredFontSizeForWindowSize):
// 1 below 540 points, 2 up to 640, 3 up to 800, 4 above and for no width.
// Only 1 changes anything: it picks the smaller size of every style.
using KTPreferredFontSize = std::uint64_t;
inline constexpr KTPreferredFontSize KTPreferredFontSizeSmall = 1;

// A point size by role, 0 (largest) to 5 (smallest); any other value is 13 points.
using KTFontSizeStyle = std::uint64_t;

// The application font's weight; any value other than these is regular.
using KTFontWeight = std::uint64_t;
inline constexpr KTFontWeight KTFontWeightLight = 0;
inline constexpr KTFontWeight KTFontWeightRegular = 1;
inline constexpr KTFontWeight KTFontWeightDemiBold = 2;
inline constexpr KTFontWeight KTFontWeightBold = 3;

// The application's one font family, by weight and size style. Each weight
// names its faces in order of preference; when none of them loads, the
// system font is used, bold for demi-bold and bold. Any thread.
class KTFont {
public:
    KTFont() = delete;

    // The regular face.
    static QFont appFontOfSize(double size);
    static QFont appFontOfSize(double size, KTFontWeight weight,
                               const platform::ui::FontCatalog& catalog = platform::ui::FontCatalog::system());
    // The italic face of the weight; the system font made italic (and bold) without one.
    static QFont appItalicFontOfSize(double size, KTFontWeight weight,
                                     const platform::ui::FontCatalog& catalog = platform::ui::FontCatalog::system());

    static QFont appFontWithSizeStyle(KTFontSizeStyle style, KTPreferredFontSize preferredSize);
    static QFont appFontWithSizeStyle(KTFontSizeStyle style, KTFontWeight weight, KTPreferredFontSize preferredSize);
    static QFont appItalicFontWithSizeStyle(KTFontSizeStyle style, KTFontWeight weight,
                                            KTPreferredFontSize preferredSize);

    // The style's point size for the font-size class.
    static double _sizeForStyle(KTFontSizeStyle style, KTPreferredFontSize preferredSize);
    // The faces of the weight, first choice first.
    static QStringList _faceNamesForWeight(KTFontWeight weight);
    static QStringList _italicFaceNamesForWeight(KTFontWeight weight);
};
