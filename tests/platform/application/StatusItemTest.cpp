/*
 * Draws status items and inspects the resulting pixels, and checks how an item drives the
 * QSystemTrayIcon it holds as a child. The pictures come straight from renderedIcon, so layout and
 * colours are checked without a visible tray. Lengths are in points while images are in pixels,
 * with kScale converting between the two. Click and menu tests reach the tray icon through
 * findChild and emit its signals themselves.
 */
#include "platform/application/StatusItem.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::StatusItem;

// In points. At a scale of 2 and a height of 22 points, an item of this length is drawn as 84 by
// 44 pixels.
constexpr double kLength = 42;
constexpr int kScale = 2;

QImage solidImage(QColor color, int size = 16)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The columns (in points) holding pixels that satisfy the predicate.
template <typename Predicate> std::pair<int, int> columnsWhere(const QImage& icon, Predicate predicate)
{
    // Both stay at -1 when no pixel matches.
    int first = -1;
    int last = -1;
    for (int x = 0; x < icon.width(); ++x) {
        for (int y = 0; y < icon.height(); ++y) {
            if (predicate(icon.pixelColor(x, y))) {
                first = first < 0 ? x : first;
                last = x;
                // One matching pixel is enough for a column, so the rest of it need not be read.
                break;
            }
        }
    }
    // Turns pixels into points by whole division: pixel columns 26 to 57 give 13 and 28.
    return {first < 0 ? -1 : first / kScale, last < 0 ? -1 : last / kScale};
}

// Allows for small colour shifts but demands full opacity, so pixels blended with a transparent
// edge do not count.
bool isRed(const QColor& color)
{
    return color.alpha() == 255 && color.red() > 200 && color.green() < 50 && color.blue() < 50;
}

// Enlarged, for a look at how legible the icon is.
void saveShot(const QImage& image, const QString& name)
{
    EXPECT_TRUE(image.scaled(image.size() * 4).save(QStringLiteral(TARN_SCREENSHOT_DIR "/") + name));
}

TEST(StatusItemTest, ARemovedItemKeepsItsModelButHasNoGeometry)
{
    StatusItem item(kLength);
    item.remove();
    // Changes made after removal must still reach the model: the icon below has the new length of
    // 60 points, not 42.
    item.setLength(60);
    item.setText(QStringLiteral("13"));

    EXPECT_TRUE(item.isRemoved());
    EXPECT_EQ(item.text(), QStringLiteral("13"));
    EXPECT_TRUE(item.globalRect().isEmpty());
    EXPECT_EQ(item.renderedIcon().size(), QSize(60 * kScale, 22 * kScale));
}

TEST(StatusItemTest, TheTrayGetsOneIconForChangesMadeTogether)
{
    StatusItem item(kLength);
    const QSystemTrayIcon* tray = item.findChild<QSystemTrayIcon*>();
    // The cache key changes when the icon is replaced, which makes it a cheap way to see whether
    // the tray was given a new one.
    const qint64 before = tray->icon().cacheKey();

    item.setText(QStringLiteral("12"));
    item.setLength(60);
    EXPECT_EQ(tray->icon().cacheKey(), before) << "not before the next turn of the event loop";

    QCoreApplication::processEvents();
    const qint64 after = tray->icon().cacheKey();
    EXPECT_NE(after, before);
    EXPECT_EQ(tray->icon().pixmap(QSize(60, 22) * kScale).size(), QSize(60, 22) * kScale);
    // A second turn must change nothing: both setters share one update and leave none behind.
    QCoreApplication::processEvents();
    EXPECT_EQ(tray->icon().cacheKey(), after);
}

TEST(StatusItemTest, IconCentresTheImageAndMovesItLeftForTheCount)
{
    StatusItem item(kLength);
    item.setImage(solidImage(Qt::red));

    const QImage alone = item.renderedIcon();
    EXPECT_EQ(alone.size(), QSize(int(kLength) * kScale, 22 * kScale));
    EXPECT_EQ(alone.devicePixelRatio(), kScale);
    // (42 - 16) / 2 = 13 points of space on the left, so the image covers columns 13 to 28.
    EXPECT_EQ(columnsWhere(alone, isRed), std::make_pair(13, 28));
    EXPECT_EQ(alone.pixelColor(0, 0).alpha(), 0);

    // Sized as its owner sizes it for a count: image, spacing, text.
    const double textWidth = std::ceil(QFontMetricsF(StatusItem::textFont()).horizontalAdvance(QStringLiteral("12")));
    // 16 for the image and 15 for the spacing, which includes the 5 points right of the text. A
    // text 14 points wide gives a length of 45.
    const int length = 16 + 15 + int(textWidth);
    item.setLength(length);
    item.setText(QStringLiteral("12"));
    const QImage counted = item.renderedIcon();
    saveShot(counted, QStringLiteral("status-item-count.png"));
    // Centred, then moved left by half the text width. For a text of 14 points and a length of 45,
    // 14.5 rounds to 15, and 15 - 7 = 8.
    const int imageLeft = int(std::round((length - 16) / 2.0)) - int(std::round(textWidth / 2));
    EXPECT_EQ(columnsWhere(counted, isRed), std::make_pair(imageLeft, imageLeft + 15));

    // The count stands clear right of the image, its right edge 5 points in
    // (its halo a little beyond).
    const auto text = columnsWhere(counted, [](const QColor& color) { return color.alpha() > 0 && !isRed(color); });
    EXPECT_GT(text.first, imageLeft + 15);
    // Allows from 2 points short of the nominal edge, for a glyph narrower than its advance, to 1
    // point beyond it for the halo.
    EXPECT_GE(text.second, length - 5 - 2);
    EXPECT_LE(text.second, length - 5 + 1);
}

TEST(StatusItemTest, CountIsDrawnInTheTextColourWithAHaloOfThePanelColour)
{
    StatusItem item(kLength);
    item.setText(QStringLiteral("8"));
    const QImage icon = item.renderedIcon();
    const QPalette palette = QGuiApplication::palette();

    int text = 0;
    int halo = 0;
    for (int x = 0; x < icon.width(); ++x) {
        for (int y = 0; y < icon.height(); ++y) {
            const QColor color = icon.pixelColor(x, y);
            // Compares exactly, so only fully covered pixels count and the blended ones at glyph
            // edges do not. The threshold of 20 asks for a real area of each colour, not a chance
            // match.
            text += color == palette.color(QPalette::WindowText) ? 1 : 0;
            halo += color == palette.color(QPalette::Window) ? 1 : 0;
        }
    }
    EXPECT_GT(text, 20);
    EXPECT_GT(halo, 20);
}

TEST(StatusItemTest, HighlightFillsTheItemAndChangesTheCountColour)
{
    StatusItem item(kLength);
    item.setText(QStringLiteral("3"));
    const QImage plain = item.renderedIcon();

    item.setHighlighted(true);
    const QImage highlighted = item.renderedIcon();
    saveShot(highlighted, QStringLiteral("status-item-highlighted.png"));

    const QPalette palette = QGuiApplication::palette();
    // The count is drawn near the right edge, so the centre shows the background alone:
    // transparent at first, then the highlight colour.
    const QPoint middle(int(kLength) * kScale / 2, 22 * kScale / 2);
    EXPECT_EQ(plain.pixelColor(middle).alpha(), 0);
    EXPECT_EQ(highlighted.pixelColor(middle), palette.color(QPalette::Highlight));
    EXPECT_NE(plain, highlighted);

    bool highlightedText = false;
    for (int x = 0; x < highlighted.width() && !highlightedText; ++x) {
        for (int y = 0; y < highlighted.height() && !highlightedText; ++y) {
            highlightedText = highlighted.pixelColor(x, y) == palette.color(QPalette::HighlightedText);
        }
    }
    EXPECT_TRUE(highlightedText);
}

TEST(StatusItemTest, OnlyAPrimaryClickActivates)
{
    StatusItem item(kLength);
    int activated = 0;
    QObject::connect(&item, &StatusItem::activated, [&activated] { ++activated; });
    QSystemTrayIcon* tray = item.findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);

    // Signals of a QObject can be emitted from outside, which lets the test play the part of the
    // tray. Other reasons come first, so that the count of 0 shows each of them is ignored.
    emit tray->activated(QSystemTrayIcon::Context);
    emit tray->activated(QSystemTrayIcon::DoubleClick);
    emit tray->activated(QSystemTrayIcon::MiddleClick);
    EXPECT_EQ(activated, 0);

    emit tray->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(activated, 1);
}

TEST(StatusItemTest, TheContextMenuIsTheCallers)
{
    // Declared before the item, so that it outlives it. The tray must refer to this very menu, not
    // a copy.
    QMenu menu;
    StatusItem item(kLength);
    item.setMenu(&menu);
    EXPECT_EQ(item.findChild<QSystemTrayIcon*>()->contextMenu(), &menu);
}

} // namespace
