#include "platform/ui/image/Image.h"
#include "tests/service/support/ApplicationBundleScope.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <iterator>
#include <utility>

namespace {

// Every picture the toolkit, the tour cards, the cards, the editor, the list rows, the
// toolbar, the menu bar and the desktop entry ask for by name.
const char* const kPictureNames[] = {
    "checkmark",         "checkmark_selected",
    "tarn_logo",         "tourIconTarn",
    "workflowIcon",      "snoozeTourIcon",
    "iCloudIcon",        "acceptIcon",
    "snoozeIcon",        "skipIcon",
    "complete_glow",     "snooze_glow",
    "skip_glow",         "checklistIcon",
    "card_share_icon",   "white_gradient",
    "addIcon",           "addIconSelected",
    "cardsIcon",         "cardsIconSelected",
    "seeAllIcon",        "seeAllIconSelected",
    "settingsIcon",      "menuBarIcon",
    "menuBarIcon_white", "AppIcon",
    "closeIcon",         "moreIcon",
    "plusIcon",          "clearIcon",
    "optionsIcon",       "optionsIconPressed",
    "optionsIconToolbar",
};

constexpr double kSheetCell = 96;

TEST(KTPicturesTest, TheBuiltBundleHoldsEveryNamedPicture)
{
    tests::ApplicationBundleScope bundle;
    QImage sheet(static_cast<int>(kSheetCell * std::size(kPictureNames)), static_cast<int>(kSheetCell),
                 QImage::Format_ARGB32);
    sheet.fill(QColor(0x65, 0x5b, 0x7e));
    QPainter painter(&sheet);
    double left = 0;
    for (const char* name : kPictureNames) {
        SCOPED_TRACE(name);
        const platform::ui::Image image = platform::ui::Image::named(QString::fromLatin1(name));
        ASSERT_FALSE(image.isNull());
        ASSERT_FALSE(image.size().isEmpty());

        // A picture that draws nothing would pass as found yet show the user a hole. Toolbar
        // glyphs are thin lines on a padded square, so a few percent of the area is plenty.
        const QImage drawn = image.rendered(image.size()).convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                opaque += qAlpha(drawn.pixel(x, y)) > 0 ? 1 : 0;
            }
        }
        EXPECT_GT(opaque, drawn.width() * drawn.height() / 25);

        QSizeF size = image.size();
        size.scale(QSizeF(kSheetCell - 16, kSheetCell - 16), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(QPointF(left + kSheetCell / 2, kSheetCell / 2));
        image.draw(painter, target);
        left += kSheetCell;
    }
    painter.end();
    sheet.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pictures.png")));
}

TEST(KTPicturesTest, AlternatePicturesMatchTheirPlainOnesInSize)
{
    // A button swaps these on press, toggle or a dark bar; a different size would make its icon jump.
    const std::pair<const char*, const char*> pairs[] = {
        {"checkmark", "checkmark_selected"},  {"addIcon", "addIconSelected"},       {"cardsIcon", "cardsIconSelected"},
        {"seeAllIcon", "seeAllIconSelected"}, {"menuBarIcon", "menuBarIcon_white"},
        {"optionsIcon", "optionsIconPressed"},
    };
    tests::ApplicationBundleScope bundle;
    for (const auto& [plain, alternate] : pairs) {
        SCOPED_TRACE(alternate);
        EXPECT_EQ(platform::ui::Image::named(QString::fromLatin1(plain)).size(),
                  platform::ui::Image::named(QString::fromLatin1(alternate)).size());
    }
}

} // namespace
