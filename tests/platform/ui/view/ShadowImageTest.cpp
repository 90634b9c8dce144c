#include "platform/ui/view/ShadowImage.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSize>

#include <ostream>

// Failures name the picture's size rather than dumping its bytes.
void PrintTo(const QImage& image, std::ostream* out)
{
    *out << "a " << image.width() << "x" << image.height() << " picture";
}

namespace {

using platform::ui::ShadowImage;

const QColor kCardShadow(0, 0, 0, 89);

struct ShadowCase {
    QSize size;
    double cornerRadius;
    double blurRadius;
};

// Views far larger than the blur, views smaller than it, pills whose corners
// meet, fractional radii and no blur at all.
const ShadowCase kCases[] = {
    {{281, 347}, 0, 6}, {{233, 347}, 12, 6}, {{160, 90}, 12.5, 7.5}, {{60, 20}, 30, 6},  {{40, 40}, 20, 10},
    {{3, 40}, 1, 6},    {{1, 1}, 0, 6},      {{17, 9}, 2.5, 20},     {{200, 120}, 8, 0}, {{400, 300}, 100, 3},
};

TEST(ShadowImageTest, TheKeptBlurDrawsTheSamePixelsAsAFullBlur)
{
    for (const ShadowCase& shadow : kCases) {
        SCOPED_TRACE(testing::Message() << shadow.size.width() << "x" << shadow.size.height() << " corner "
                                        << shadow.cornerRadius << " blur " << shadow.blurRadius);
        const QImage expected =
            ShadowImage::renderUncached(shadow.size, shadow.cornerRadius, kCardShadow, shadow.blurRadius);
        const int margin = ShadowImage::margin(shadow.blurRadius);
        ASSERT_EQ(expected.size(), shadow.size + QSize(2 * margin, 2 * margin));
        // Twice: once blurring afresh, once reusing what the first one kept.
        EXPECT_EQ(ShadowImage::render(shadow.size, shadow.cornerRadius, kCardShadow, shadow.blurRadius), expected);
        EXPECT_EQ(ShadowImage::render(shadow.size, shadow.cornerRadius, kCardShadow, shadow.blurRadius), expected);
    }
}

TEST(ShadowImageTest, ResizingReusesTheBlurWhileCornersAndBlurMakeANewOne)
{
    // A corner radius no other test uses, so that nothing is kept from before.
    constexpr double kCorner = 9.25;
    constexpr double kBlur = 6;
    const QImage first = ShadowImage::render({240, 300}, kCorner, kCardShadow, kBlur);
    const int blurs = ShadowImage::blurCount();

    // Every frame of a card widening as it moves up the stack.
    for (int width = 241; width <= 281; width += 4) {
        SCOPED_TRACE(width);
        const QImage wider = ShadowImage::render({width, 300}, kCorner, kCardShadow, kBlur);
        EXPECT_EQ(wider, ShadowImage::renderUncached({width, 300}, kCorner, kCardShadow, kBlur));
    }
    EXPECT_EQ(ShadowImage::render({240, 180}, kCorner, kCardShadow, kBlur),
              ShadowImage::renderUncached({240, 180}, kCorner, kCardShadow, kBlur));
    EXPECT_EQ(ShadowImage::blurCount(), blurs);
    // The colour goes on after the blur.
    const QColor red(200, 30, 60, 120);
    const QImage reddened = ShadowImage::render({240, 300}, kCorner, red, kBlur);
    EXPECT_EQ(reddened, ShadowImage::renderUncached({240, 300}, kCorner, red, kBlur));
    EXPECT_NE(reddened, first);
    EXPECT_EQ(ShadowImage::blurCount(), blurs);

    // Corners that differ by a fraction of a pixel cover as many pixels, and still blur anew.
    int made = 0;
    for (const double corner : {kCorner * 2, kCorner - 0.25}) {
        SCOPED_TRACE(corner);
        const QImage rounder = ShadowImage::render({240, 300}, corner, kCardShadow, kBlur);
        EXPECT_EQ(rounder, ShadowImage::renderUncached({240, 300}, corner, kCardShadow, kBlur));
        EXPECT_NE(rounder, first);
        EXPECT_EQ(ShadowImage::blurCount(), blurs + ++made);
    }
    // So do blurs, also one that spreads as far as the first.
    for (const double blur : {kBlur + 4, kBlur - 0.5}) {
        SCOPED_TRACE(blur);
        const QImage softer = ShadowImage::render({240, 300}, kCorner, kCardShadow, blur);
        EXPECT_EQ(softer, ShadowImage::renderUncached({240, 300}, kCorner, kCardShadow, blur));
        EXPECT_EQ(ShadowImage::blurCount(), blurs + ++made);
    }
    EXPECT_EQ(ShadowImage::margin(kBlur - 0.5), ShadowImage::margin(kBlur));

    // Back to the first shape: still kept.
    EXPECT_EQ(ShadowImage::render({240, 300}, kCorner, kCardShadow, kBlur), first);
    EXPECT_EQ(ShadowImage::blurCount(), blurs + made);
}

TEST(ShadowImageTest, AnEmptyViewCastsNoShadow)
{
    EXPECT_TRUE(ShadowImage::render({0, 40}, 4, kCardShadow, 6).isNull());
    EXPECT_TRUE(ShadowImage::render({40, 0}, 4, kCardShadow, 6).isNull());
}

} // namespace
