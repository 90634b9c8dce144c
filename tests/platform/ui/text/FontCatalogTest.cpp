/*
 * Checks how interface face names become usable fonts. A catalog maps an exact name to a family,
 * style and weight, and yields nothing when the name is unknown or the face cannot load, while a
 * list of names yields the first that works. Further tests add bold and italic traits to the
 * system font and to named faces, and check how sizes become whole pixels. Many checks go through
 * QFontInfo, which reports the font Qt really matched, where QFont only repeats what was asked
 * for.
 */
#include "platform/ui/text/Font.h"
#include "platform/ui/text/FontCatalog.h"

#include <gtest/gtest.h>

#include <QFontInfo>

namespace {

using namespace platform::ui;

constexpr double kSize = 13;

// One interface name with the Lato style it must resolve to, and the weight and slant the returned
// font must carry.
struct FaceCase {
    const char* faceName;
    const char* latoStyle;
    QFont::Weight weight;
    bool italic;
};

// Every face name the interface asks for resolves to the Lato face of its
// weight and slant, not to whatever the database would substitute.
TEST(FontCatalogTest, InterfaceFacesMapToLatoOfTheSameWeight)
{
    // Style names and weights do not always share a word: the UltraLight name gets the style
    // called Thin, but with the weight ExtraLight.
    const FaceCase cases[] = {
        {"AvenirNext-UltraLight", "Thin", QFont::ExtraLight, false},
        {"AvenirNext-Light", "Light", QFont::Light, false},
        {"AvenirNext-Regular", "Regular", QFont::Normal, false},
        {"AvenirNext-Medium", "Medium", QFont::Medium, false},
        {"AvenirNext-DemiBold", "Semibold", QFont::DemiBold, false},
        {"AvenirNext-Bold", "Bold", QFont::Bold, false},
        {"AvenirNext-LightItalic", "Light Italic", QFont::Light, true},
        {"AvenirNext-Italic", "Italic", QFont::Normal, true},
        {"AvenirNext-DemiBoldItalic", "Semibold Italic", QFont::DemiBold, true},
        {"AvenirNext-BoldItalic", "Bold Italic", QFont::Bold, true},
    };
    for (const FaceCase& face : cases) {
        SCOPED_TRACE(face.faceName);
        const std::optional<QFont> font = FontCatalog::system().font(QString::fromLatin1(face.faceName), kSize);
        // Stops the test here if there is no font, since the lines below read the value.
        ASSERT_TRUE(font.has_value());
        const QFontInfo resolved(*font);
        // A substituted font would still carry the requested weight and slant, so the family and
        // style are checked on the match and the other two on the request.
        EXPECT_EQ(resolved.family(), QStringLiteral("Lato"));
        EXPECT_EQ(resolved.styleName(), QString::fromLatin1(face.latoStyle));
        EXPECT_EQ(resolved.pixelSize(), kSize);
        EXPECT_EQ(font->weight(), face.weight);
        EXPECT_EQ(font->italic(), face.italic);
    }
}

TEST(FontCatalogTest, UnknownFaceIsNothing)
{
    EXPECT_FALSE(FontCatalog::system().font(QStringLiteral("AvenirNext-Heavy"), kSize));
    EXPECT_FALSE(FontCatalog::system().font(QStringLiteral("avenirnext-regular"), kSize)) << "names are exact";
}

// A system without the demi-bold face: the weight's list falls back to
// the medium face, and a list of faces none of which loads gives nothing.
TEST(FontCatalogTest, FaceThatCannotLoadFallsBackToTheNextInTheList)
{
    // A catalog of its own, so that the face made to fail does not get into the shared system one.
    FontCatalog catalog;
    catalog.addFace(QStringLiteral("AvenirNext-DemiBold"),
                    FontFace{QStringLiteral("No Such Family"), QStringLiteral("Semibold"), QFont::DemiBold, false,
                             QStringLiteral("/nonexistent/NoSuchFamily-Semibold.ttf")});
    catalog.addFace(QStringLiteral("AvenirNext-Medium"),
                    FontFace{QStringLiteral("Lato"), QStringLiteral("Medium"), QFont::Medium, false, QString()});
    const QStringList demiBoldFaces{QStringLiteral("AvenirNext-DemiBold"), QStringLiteral("AvenirNext-Medium"),
                                    QStringLiteral("AvenirNext-Regular")};

    // Asked for by name alone, the face gives nothing. Falling back is left to the list lookup.
    EXPECT_FALSE(catalog.font(QStringLiteral("AvenirNext-DemiBold"), kSize));
    const std::optional<QFont> fallback = catalog.firstFont(demiBoldFaces, kSize);
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(QFontInfo(*fallback).styleName(), QStringLiteral("Medium"));

    // The two names fail in different ways: the first is registered but cannot load, the second
    // was never added to this catalog. Both are passed over, and the list runs out.
    EXPECT_FALSE(
        catalog.firstFont({QStringLiteral("AvenirNext-DemiBold"), QStringLiteral("AvenirNext-Regular")}, kSize));
}

// The last step of every fallback: the system font, given the weight's
// traits the way the font manager converts a font.
TEST(FontCatalogTest, SystemFontTakesTraits)
{
    const QFont system = Font::systemFontOfSize(kSize);
    EXPECT_EQ(QFontInfo(system).pixelSize(), kSize);
    EXPECT_FALSE(QFontInfo(system).bold());

    const QFont bold = Font::convert(system, FontTrait::Bold);
    EXPECT_EQ(QFontInfo(bold).family(), QFontInfo(system).family());
    EXPECT_TRUE(QFontInfo(bold).bold());
    EXPECT_FALSE(QFontInfo(bold).italic());

    // The traits are added one after the other, so the second conversion must keep what the first
    // one set.
    const QFont boldItalic = Font::convert(Font::convert(system, FontTrait::Italic), FontTrait::Bold);
    EXPECT_TRUE(QFontInfo(boldItalic).bold());
    EXPECT_TRUE(QFontInfo(boldItalic).italic());
    EXPECT_EQ(QFontInfo(boldItalic).pixelSize(), kSize);
}

// A named face carries its style name, which would otherwise outrank the
// trait and keep the upright face.
TEST(FontCatalogTest, NamedFaceTakesTraitsInItsOwnWeight)
{
    const QFont demiBold = *FontCatalog::system().font(QStringLiteral("AvenirNext-DemiBold"), kSize);
    // The style name has to change along with the slant. The weight stays Semibold and does not
    // drop to the plain Italic face.
    EXPECT_EQ(QFontInfo(Font::convert(demiBold, FontTrait::Italic)).styleName(), QStringLiteral("Semibold Italic"));
    const QFont light = *FontCatalog::system().font(QStringLiteral("AvenirNext-Light"), kSize);
    // Bold is a fixed weight here, not a step up from the current one: Light goes straight to
    // Bold.
    EXPECT_EQ(QFontInfo(Font::convert(light, FontTrait::Bold)).styleName(), QStringLiteral("Bold"));
}

TEST(FontCatalogTest, SizesArePixelsRoundedToWholeOnes)
{
    // Halves round up, so 10.5 becomes 11 while 10.4 becomes 10. Zero and negative sizes fall back
    // to 12, and a small positive size such as 0.2 is kept at 1 where rounding would give 0.
    const struct {
        double asked;
        int pixels;
    } cases[] = {{13, 13}, {26, 26}, {10.4, 10}, {10.5, 11}, {0, 12}, {-3, 12}, {0.2, 1}};
    for (const auto& size : cases) {
        SCOPED_TRACE(size.asked);
        QFont font;
        Font::setSize(font, size.asked);
        EXPECT_EQ(font.pixelSize(), size.pixels);
        // Reading the size back gives the whole pixels that were stored, not the fraction that was
        // asked for.
        EXPECT_EQ(Font::size(font), size.pixels);
    }
}

} // namespace
