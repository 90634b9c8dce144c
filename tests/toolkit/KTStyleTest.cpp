/*
 * Checks colour parsing and adjustment, the choice of font sizes and faces, and the constraint
 * slots of a view. Tables of cases feed the static functions of KTColor and KTFont. Font lookups
 * go to the system catalog unless a test passes its own, and a reduced or empty catalog forces the
 * fallback from one face to the next and at last to the system font.
 */
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"

#include "platform/ui/text/Font.h"
#include "platform/ui/view/View.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QWidget>

#include <memory>

namespace {

using platform::ui::FontCatalog;
using platform::ui::FontFace;

struct HexCase {
    const char* text;
    int red;
    int green;
    int blue;
};

class KTColorHexTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(KTColorHexTest, readsEverythingAfterTheFirstCharacterAsOneNumber)
{
    const HexCase& hex = GetParam();
    const QColor color = KTColor::colorFromHexString(QString::fromLatin1(hex.text));
    EXPECT_EQ(color.red(), hex.red);
    EXPECT_EQ(color.green(), hex.green);
    EXPECT_EQ(color.blue(), hex.blue);
    // The float component is compared as well, which ties it to n / 255: for 115 that is about
    // 0.451.
    EXPECT_NEAR(color.greenF(), hex.green / 255.0, 1e-6);
    EXPECT_EQ(color.alphaF(), 1.0);
}

// The digits form one number whose low three bytes are red, green and blue. In #FF00g0 reading
// ends at g with 0xFF00, which is 0x00FF00, so the value lands in green and not in red. Without a
// digit the number is 0, which gives black.
INSTANTIATE_TEST_SUITE_P(DesignCases, KTColorHexTest,
                         ::testing::Values(HexCase{"#7f73a1", 127, 115, 161},
                                           // Without a hash mark the first digit is lost: 0xf73a1.
                                           HexCase{"7f73a1", 15, 115, 161},
                                           // No short form: 0x000fff.
                                           HexCase{"#fff", 0, 15, 255}, HexCase{"#", 0, 0, 0}, HexCase{"#zz", 0, 0, 0},
                                           // Reading stops at the first character that is no digit.
                                           HexCase{"#FF00g0", 0, 0xff, 0x00}, HexCase{"", 0, 0, 0}));

TEST(KTColorTest, takesTheGivenAlpha)
{
    const QColor toolbar = KTColor::colorFromHexString(QStringLiteral("#28113F"), 0.65);
    EXPECT_EQ(toolbar.red(), 0x28);
    EXPECT_EQ(toolbar.green(), 0x11);
    EXPECT_EQ(toolbar.blue(), 0x3f);
    // QColor stores components in 16 bits, so 0.65 comes back with a small rounding error.
    EXPECT_NEAR(toolbar.alphaF(), 0.65, 1e-4);
}

TEST(KTColorTest, darkensEachComponentDownToZeroAndSaturatesTowardsFull)
{
    // The increment is subtracted from each component: 0.5 becomes 0.4, and 0.05 would fall to
    // -0.05 but stops at 0. Alpha is left alone.
    const QColor darker = KTColor::slightlyDarkerColorWithIncrement(QColor::fromRgbF(0.5f, 0.05f, 1.0f, 0.5f), 0.1);
    EXPECT_NEAR(darker.redF(), 0.4, 1e-4);
    EXPECT_DOUBLE_EQ(darker.greenF(), 0.0);
    EXPECT_NEAR(darker.blueF(), 0.9, 1e-4);
    EXPECT_NEAR(darker.alphaF(), 0.5, 1e-4);

    const QColor source = QColor::fromHsvF(0.6f, 0.5f, 0.8f);
    // An increment of 0.5 takes the saturation from 0.5 to 0.75, not to 1 as plain addition would.
    // Hue and value stay.
    const QColor saturated = KTColor::saturateColorWithIncrement(source, 0.5);
    EXPECT_NEAR(saturated.hsvSaturationF(), 0.75, 1e-3);
    EXPECT_NEAR(saturated.hsvHueF(), 0.6, 1e-3);
    EXPECT_NEAR(saturated.valueF(), 0.8, 1e-3);
}

TEST(KTFontTest, sizeStylesFollowTheSmallFontSizeClassOnly)
{
    struct Case {
        KTFontSizeStyle style;
        double small;
        double other;
    };
    // Size class 1 has its own column, and classes 2, 3 and 4 share the other. Styles 6 and 9 give
    // 13 in every class.
    for (const Case& c : {Case{0, 24, 26}, Case{1, 21, 22}, Case{2, 15, 16}, Case{3, 12, 13}, Case{4, 10, 11},
                          Case{5, 8, 9}, Case{6, 13, 13}, Case{9, 13, 13}}) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(KTFont::_sizeForStyle(c.style, 1), c.small);
        for (KTPreferredFontSize preferred : {2, 3, 4}) {
            EXPECT_EQ(KTFont::_sizeForStyle(c.style, preferred), c.other);
        }
    }
    EXPECT_EQ(platform::ui::Font::size(KTFont::appFontWithSizeStyle(2, 1)), 15);
    EXPECT_EQ(platform::ui::Font::size(KTFont::appFontWithSizeStyle(2, 3)), 16);
    EXPECT_EQ(platform::ui::Font::size(KTFont::appFontWithSizeStyle(9, 1)), 13);
}

TEST(KTFontTest, loadsTheLatoFaceOfEachWeight)
{
    struct Case {
        KTFontWeight weight;
        QString style;
        QString italicStyle;
    };
    // The last row uses a weight of 7 and expects the regular faces.
    for (const Case& c :
         {Case{KTFontWeightLight, "Light", "Light Italic"}, Case{KTFontWeightRegular, "Regular", "Italic"},
          Case{KTFontWeightDemiBold, "Semibold", "Semibold Italic"}, Case{KTFontWeightBold, "Bold", "Bold Italic"},
          Case{7, "Regular", "Italic"}}) {
        SCOPED_TRACE(c.weight);
        // QFontInfo describes the face that was really matched, while QFont would just repeat the
        // request, so a missing face is noticed here.
        const QFontInfo face(KTFont::appFontOfSize(14, c.weight));
        EXPECT_EQ(face.family(), "Lato");
        EXPECT_EQ(face.styleName(), c.style);
        EXPECT_EQ(face.pixelSize(), 14);
        EXPECT_EQ(QFontInfo(KTFont::appItalicFontOfSize(14, c.weight)).styleName(), c.italicStyle);
    }
}

TEST(KTFontTest, fallsBackAlongTheWeightsFacesThenToTheSystemFont)
{
    // A system without "AvenirNext-DemiBold": the catalog knows only Medium and Regular.
    const FontCatalog& system = FontCatalog::system();
    ASSERT_TRUE(system.font(QStringLiteral("AvenirNext-Medium"), 12));
    FontCatalog withoutDemiBold;
    withoutDemiBold.addFace(QStringLiteral("AvenirNext-Medium"), FontFace{"Lato", "Medium", QFont::Medium, false, {}});
    withoutDemiBold.addFace(QStringLiteral("AvenirNext-Regular"),
                            FontFace{"Lato", "Regular", QFont::Normal, false, {}});
    // Demi-bold, without a face of its own name, moves on to Medium; light ends at Regular.
    EXPECT_EQ(QFontInfo(KTFont::appFontOfSize(12, KTFontWeightDemiBold, withoutDemiBold)).styleName(), "Medium");
    EXPECT_EQ(QFontInfo(KTFont::appFontOfSize(12, KTFontWeightLight, withoutDemiBold)).styleName(), "Regular");

    const FontCatalog empty;
    const QFont systemFont = platform::ui::Font::systemFontOfSize(12);
    const QFont regular = KTFont::appFontOfSize(12, KTFontWeightRegular, empty);
    EXPECT_EQ(regular.family(), systemFont.family());
    // The system font may have a weight of its own, so the test asks only that it is lighter than
    // demi-bold.
    EXPECT_LT(regular.weight(), QFont::DemiBold);
    // With no face to be found, demi-bold is expressed as a bold system font.
    EXPECT_EQ(KTFont::appFontOfSize(12, KTFontWeightDemiBold, empty).weight(), QFont::Bold);
    const QFont boldItalic = KTFont::appItalicFontOfSize(12, KTFontWeightBold, empty);
    EXPECT_TRUE(boldItalic.italic());
    EXPECT_EQ(boldItalic.weight(), QFont::Bold);
    const QFont lightItalic = KTFont::appItalicFontOfSize(12, KTFontWeightLight, empty);
    EXPECT_TRUE(lightItalic.italic());
    EXPECT_LT(lightItalic.weight(), QFont::DemiBold);
}

TEST(KTConstraintReferencesTest, startEmptyAndReleaseAReplacedConstraintWithoutDeactivatingIt)
{
    // The container owns the child through Qt's parent link, and View::of supplies the layout
    // interface of this plain widget.
    QWidget container;
    auto* child = new QWidget(&container);
    platform::ui::View& view = platform::ui::View::of(*child);
    EXPECT_FALSE(view.widthConstraint());
    EXPECT_FALSE(view.heightConstraint());
    EXPECT_FALSE(view.topConstraint());
    EXPECT_FALSE(view.bottomConstraint());
    EXPECT_FALSE(view.leadingConstraint());
    EXPECT_FALSE(view.trailingConstraint());
    EXPECT_FALSE(view.centerXConstraint());
    EXPECT_FALSE(view.centerYConstraint());

    auto first = view.pinWidth(40);
    // A weak reference watches the constraint without keeping it alive.
    std::weak_ptr<platform::ui::LayoutConstraint> stored = first;
    view.setWidthConstraint(first);
    view.setWidthConstraint(view.pinWidth(60));
    EXPECT_TRUE(first->isActive());
    // Drops the test's own reference; otherwise the constraint would survive because of the test
    // and the next check would prove nothing.
    first.reset();
    // The constraint lives on only as long as the layout holds it, not the slot.
    ASSERT_FALSE(stored.expired());
    EXPECT_TRUE(stored.lock()->isActive());
    EXPECT_EQ(view.widthConstraint()->constant(), 60);
}

} // namespace
