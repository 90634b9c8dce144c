/*
 * Checks the toolkit's free-standing helpers: window measurements, size classes, date colours,
 * image scaling and text measuring. The window tests depend on which windows exist at that moment,
 * so each window is held in a local variable and its lifetime is part of the test. Their fixture
 * also resets the shared menu-bar setting, which would otherwise change the measurements of later
 * tests. The remaining tests feed in fixed values, mostly at or around the limits.
 */
#include "toolkit/KTHelpers.h"

#include "service/KTSettingsObject.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTWindow.h"
#include "tests/support/ManualClockScope.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMenuBar>
#include <QWidget>

#include <cmath>
#include <memory>

namespace {

using platform::ui::Image;
using platform::ui::ParagraphStyle;

// Milliseconds, the unit addingMilliseconds takes; a day comes to 86,400,000, beyond the need for
// 32 bits but kept 64-bit like the offsets.
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

// Every test leaves the application without windows and in dock mode.
class KTHelpersWindowTest : public ::testing::Test {
protected:
    // Runs after the test body, whose local windows are gone by then.
    ~KTHelpersWindowTest() override { KTSettingsObject::sharedSettings().setShowInMenubar(false); }

    // Sizes the widget without showing it; the measurement works on a window that was never shown.
    static std::unique_ptr<QWidget> window(std::unique_ptr<QWidget> widget, QSize size)
    {
        widget->resize(size);
        return widget;
    }
};

TEST_F(KTHelpersWindowTest, measuresTheMainWindowAndFallsBackTo400By500)
{
    EXPECT_EQ(KTHelpers::windowSize(), QSizeF(400, 500)) << "no window at all";

    const auto other = window(std::make_unique<QWidget>(), {700, 650});
    // A plain widget is skipped even though it is the only window and has a usable size.
    EXPECT_EQ(KTHelpers::windowSize(), QSizeF(400, 500)) << "no KTWindow among the windows";

    const auto main = window(std::make_unique<KTWindow>(), {431, 540});
    EXPECT_EQ(KTHelpers::windowSize(), QSizeF(431, 540));

    auto* mainWindow = static_cast<KTWindow*>(main.get());
    mainWindow->menuBar()->addMenu(QStringLiteral("Tarn"));
    mainWindow->show();
    // Without a visible menu bar there would be no height to subtract, and the next check would
    // say nothing.
    ASSERT_TRUE(mainWindow->menuBar()->isVisible());
    EXPECT_EQ(KTHelpers::windowSize(), QSizeF(431, 540 - mainWindow->menuBar()->height()))
        << "the menu bar is no room of the screens";

    KTSettingsObject::sharedSettings().setShowInMenubar(true);
    // The KTWindow is still open at 431 by 540, so it is the mode alone that brings back the
    // fallback.
    EXPECT_EQ(KTHelpers::windowSize(), QSizeF(400, 500)) << "menu-bar mode";
}

TEST_F(KTHelpersWindowTest, listContainerIsTheWindowLess80UpTo800)
{
    {
        const auto main = window(std::make_unique<KTWindow>(), {1200, 600});
        // 1200 - 80 gives 1120, which is cut to 800. The block then destroys this window, so that
        // the next one is measured by itself.
        EXPECT_EQ(KTHelpers::widthForListContainer(), 800);
    }
    const auto main = window(std::make_unique<KTWindow>(), {400, 600});
    EXPECT_EQ(KTHelpers::widthForListContainer(), 320);
}

TEST(KTHelpersTest, fontSizeClassOfTheWidthAlone)
{
    struct Case {
        double width;
        KTPreferredFontSize expected;
    };
    // Each limit belongs to the class above it: 539.9 gives 1 and 540 gives 2. Zero, negative and
    // NaN widths land in class 4 together with the widest windows.
    for (const Case& c : {Case{539.9, 1}, Case{1, 1}, Case{540, 2}, Case{639.9, 2}, Case{640, 3}, Case{799, 3},
                          Case{800, 4}, Case{0, 4}, Case{-5, 4}, Case{std::nan(""), 4}}) {
        SCOPED_TRACE(c.width);
        // The height is far beyond any of the limits, so a helper that looked at it would give
        // itself away.
        EXPECT_EQ(KTHelpers::preferredFontSizeForWindowSize({c.width, 9999}), c.expected);
    }
}

TEST(KTHelpersTest, colorForDateByHowLongAgoItWas)
{
    tests::ManualClockScope clock(1'773'129'907'000);
    const KTDate now = KTDate::now();
    struct Case {
        std::int64_t offset;
        const char* color;
    };
    // The future is green, and now up to at least 23 hours ago is yellow. From 30 to 47 hours ago
    // is orange, and three days ago is red; the exact switching points between these samples are
    // not pinned down.
    for (const Case& c : {Case{kMinute, "#99c16a"}, Case{0, "#fce57d"}, Case{-23 * kHour, "#fce57d"},
                          Case{-30 * kHour, "#ff955b"}, Case{-47 * kHour, "#ff955b"}, Case{-3 * kDay, "#e03b3b"}}) {
        SCOPED_TRACE(c.offset);
        const std::optional<QColor> color = KTHelpers::colorForDate(now.addingMilliseconds(c.offset));
        // Ends the test before an empty optional is dereferenced.
        ASSERT_TRUE(color);
        EXPECT_EQ(color->name(), c.color);
    }
    EXPECT_FALSE(KTHelpers::colorForDate(std::nullopt));
}

TEST(KTHelpersTest, scalesACopyAndLeavesTheCallersImageAlone)
{
    QImage raster(40, 20, QImage::Format_ARGB32);
    raster.fill(Qt::red);
    const Image source(raster);

    // From 2:1 to 2:5, so the picture is stretched to the size asked for and its proportions are
    // not kept.
    const Image scaled = KTHelpers::scaleImage(source, {12, 30});
    EXPECT_EQ(scaled.size(), QSizeF(12, 30));
    // The middle of the 12 by 30 result, away from edges that scaling could blend.
    EXPECT_EQ(scaled.rendered({12, 30}).pixelColor(6, 15), QColor(Qt::red));
    EXPECT_EQ(source.size(), QSizeF(40, 20));

    EXPECT_TRUE(KTHelpers::scaleImage(Image(), {12, 30}).isNull());
}

TEST(KTHelpersTest, measuresTextAsTheTextLayoutDoes)
{
    const QFont font = KTFont::appFontOfSize(16);
    // Empty text gives an empty rectangle, not the height of one blank line.
    EXPECT_EQ(KTHelpers::_rectForText(QString(), font, 100, std::nullopt), QRectF());

    const QRectF oneLine = KTHelpers::_rectForText(QStringLiteral("Buy milk"), font, 400, std::nullopt);
    EXPECT_GT(oneLine.width(), 0);
    EXPECT_LT(oneLine.width(), 400);

    // A word wider than the width breaks between characters onto more lines.
    const QString word = QStringLiteral("Supercalifragilisticexpialidocious");
    const QRectF wrapped = KTHelpers::_rectForText(word, font, 60, std::nullopt);
    EXPECT_LE(wrapped.width(), 60);
    // At least three lines show that the word was really broken and not just cut off at the width.
    EXPECT_GE(wrapped.height(), 3 * oneLine.height());

    // The paragraph style is applied: a doubled line height doubles a line.
    const QRectF spaced =
        KTHelpers::_rectForText(QStringLiteral("Buy milk"), font, 400, ParagraphStyle{.lineHeightMultiple = 2});
    // One unit of slack allows for rounding in the text layout.
    EXPECT_NEAR(spaced.height(), 2 * oneLine.height(), 1);
}

TEST(KTHelpersTest, everyCapabilityIsAvailable)
{
    EXPECT_TRUE(KTHelpers::canSupportCKSharing());
    EXPECT_TRUE(KTHelpers::canSupportContactsRequest());
    EXPECT_TRUE(KTHelpers::canSupportLocationSearchCompleter());
    EXPECT_DOUBLE_EQ(KTDegreesToRadians(180), 3.141592653589793);
}

} // namespace
