/*
 * Checks the text, width, icon and click of a menu-bar item view against the platform item it
 * drives. The fixture builds a bundle, an item and a view on that item, so a setter called on the
 * view can be read back from the item. Highlighting is tested on separate items made under a light
 * and a dark application palette. A click travels the other way, from the item's signal to the
 * action set on the view.
 */
#include "app/KTStatusItemView.h"

#include "platform/application/StatusItem.h"

#include "tests/service/support/ApplicationBundleScope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include <cstdint>

namespace {

class KTStatusItemViewTest : public ::testing::Test {
protected:
    // Declared first, so the bundle stands before the view looks for its picture; the view comes
    // last because it is built on the item's address.
    tests::ApplicationBundleScope bundle;
    platform::StatusItem item{42};
    KTStatusItemView view{&item};
};

struct CountCase {
    std::uint64_t count;
    const char* text;
    // Width added besides the icon and the text: 10 without a text, 15 with one. A count of 100
    // thus gives image width + 15 + the width of "99+".
    double spacing;
};

TEST_F(KTStatusItemViewTest, CountShowsUpToNinetyNineAndSizesTheItem)
{
    const double imageWidth = view.image().size().width();
    ASSERT_GT(imageWidth, 0) << "the menu-bar icon is among the bundle's pictures";
    for (const CountCase& example :
         {CountCase{0, "", 10}, CountCase{1, "1", 15}, CountCase{9, "9", 15}, CountCase{10, "10", 15},
          CountCase{99, "99", 15}, CountCase{100, "99+", 15}, CountCase{1000, "99+", 15}}) {
        view.setCount(example.count);
        const QString text = QString::fromLatin1(example.text);
        EXPECT_EQ(view.countText(), text) << example.count;
        EXPECT_EQ(item.text(), text) << example.count;
        EXPECT_DOUBLE_EQ(item.length(), imageWidth + example.spacing + KTStatusItemView::textWidth(text))
            << example.count;
    }
    // A longer text makes a longer item.
    view.setCount(5);
    const double one = item.length();
    view.setCount(50);
    EXPECT_GT(item.length(), one);
}

TEST_F(KTStatusItemViewTest, HighlightFollowsTheSetterAndSwitchesToTheWhiteIconOnALightBar)
{
    const QPalette original = QApplication::palette();
    QPalette light = original;
    light.setColor(QPalette::Window, Qt::white);
    QApplication::setPalette(light);
    // Made after the palette is set, so that the icon is chosen with the light bar already in
    // place.
    platform::StatusItem lightItem(42);
    KTStatusItemView lightView(&lightItem);

    EXPECT_EQ(lightView.imageName(), QStringLiteral("menuBarIcon"));
    lightView.onSetHighlighted(true);
    EXPECT_TRUE(lightItem.isHighlighted());
    EXPECT_EQ(lightView.imageName(), QStringLiteral("menuBarIcon_white"));
    lightView.onSetHighlighted(false);
    EXPECT_FALSE(lightItem.isHighlighted());
    EXPECT_EQ(lightView.imageName(), QStringLiteral("menuBarIcon"));

    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QApplication::setPalette(dark);
    platform::StatusItem darkItem(42);
    KTStatusItemView darkView(&darkItem);
    EXPECT_EQ(darkView.imageName(), QStringLiteral("menuBarIcon_white"));
    // The palette belongs to the whole application, so later tests would run on the dark one
    // without this. The checks above are EXPECTs, which do not leave the test early.
    QApplication::setPalette(original);
}

TEST_F(KTStatusItemViewTest, AClickOnTheItemRunsTheAction)
{
    int presses = 0;
    view.setAction([&] { ++presses; });
    emit item.activated();
    EXPECT_EQ(presses, 1);
}

} // namespace
