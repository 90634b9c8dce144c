/*
 * Checks how pictures are found by name, drawn and scaled. The fixture writes small files into a
 * temporary bundle and makes that the main bundle, so Image::named() finds them there. Vector and
 * raster pictures are both covered because they scale differently: the SVG is drawn afresh at the
 * asked size, while the bitmap is stretched. Results are judged by size and by single pixels.
 */
#include "platform/ui/image/Image.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

namespace {

using namespace platform;
using platform::ui::Image;

// Must match the fill in the SVG below, where a0 is 160, since pixels are compared with it
// exactly.
const QColor kGreen(0, 160, 0);
const QColor kRed(200, 0, 0);

// A vector picture 20 x 10: green on the left half, transparent on the right.
const QByteArray kCheckmarkSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">
<rect x="0" y="0" width="10" height="10" fill="#00a000"/></svg>)";

// A bundle of our own whose resources hold the pictures the tests ask for.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(resources()));
        QFile svg(QDir(resources()).filePath(QStringLiteral("checkmark.svg")));
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write(kCheckmarkSvg);
        svg.close();
        QImage photo(8, 6, QImage::Format_RGB32);
        photo.fill(kRed);
        ASSERT_TRUE(photo.save(QDir(resources()).filePath(QStringLiteral("mailImage.jpg"))));
        ASSERT_TRUE(photo.save(QDir(resources()).filePath(QStringLiteral("photo.png"))));
        QFile broken(QDir(resources()).filePath(QStringLiteral("broken.svg")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // Cut off on purpose: the file is found but cannot be read as a picture. It is closed and
        // flushed when the QFile goes out of scope, before a test looks for it.
        broken.write("<svg");
        Bundle::overrideMainBundlePath(bundle.path());
    }

    // Runs before the members are destroyed, so the main bundle no longer points at the temporary
    // directory when that is deleted.
    void TearDown() override { Bundle::overrideMainBundlePath(QString()); }

    QString resources() const { return Bundle(bundle.path()).resourcePath(); }

    QTemporaryDir bundle;
};

TEST_F(ImageTest, FindsPicturesWithOrWithoutTheirExtension)
{
    const struct {
        const char* name;
        QSizeF size;
    } cases[] = {
        {"checkmark", QSizeF(20, 10)},     {"checkmark.svg", QSizeF(20, 10)},
        {"checkmark.png", QSizeF(20, 10)}, // another extension of the same picture
        {"mailImage.jpg", QSizeF(8, 6)},   {"mailImage", QSizeF(8, 6)},
        {"photo", QSizeF(8, 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = Image::named(QString::fromLatin1(c.name));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.size);
    }
}

TEST_F(ImageTest, MissingPictureIsNullAndLoggedOnce)
{
    const Log::Capture log;
    // Five lookups give four messages: the repeated name is silent the second time, and the empty
    // name accounts for the one message not matched by name below.
    for (const char* name : {"noSuchPicture", "noSuchPicture", "broken", "../Resources/checkmark", ""}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Image::named(QString::fromLatin1(name)).isNull());
    }
    const QStringList messages = log.messages();
    EXPECT_EQ(messages.filter(QStringLiteral("\"noSuchPicture\"")).size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_EQ(messages.filter(QStringLiteral("\"broken\"")).size(), 1);
    EXPECT_EQ(messages.filter(QStringLiteral("\"../Resources/checkmark\"")).size(), 1)
        << "a path is not a picture name";
    EXPECT_EQ(messages.size(), 4);
}

TEST_F(ImageTest, VectorIsDrawnAtTheAskedSize)
{
    const Image checkmark = Image::named(QStringLiteral("checkmark"));
    // 40 x 20 at a ratio of 2 makes 80 x 40 pixels, four times the picture's own size. The green
    // half then ends at 10 * 4 = 40, so column 39 is the last green one and column 40 is
    // transparent.
    const QImage large = checkmark.rendered(QSizeF(40, 20), 2.0);
    ASSERT_EQ(large.size(), QSize(80, 40));
    EXPECT_EQ(large.devicePixelRatio(), 2.0);
    // Crisp at the new size: the edge of the green half falls between two
    // pixels instead of being smeared over several, as a scaled bitmap's is.
    EXPECT_EQ(large.pixelColor(39, 20), kGreen);
    EXPECT_EQ(large.pixelColor(40, 20).alpha(), 0);
    EXPECT_EQ(large.pixelColor(0, 0), kGreen);

    // An empty target size or an empty picture gives a null image rather than one without pixels.
    EXPECT_TRUE(checkmark.rendered(QSizeF(0, 10)).isNull());
    EXPECT_TRUE(Image().rendered(QSizeF(10, 10)).isNull());
}

TEST_F(ImageTest, ScalingMakesANewPictureAndLeavesTheOriginal)
{
    const Image photo = Image::named(QStringLiteral("mailImage.jpg"));
    // The proportions are not kept: the width grows 4.75 times and the height about 6.3 times.
    const Image scaled = photo.scaledToSize(QSizeF(38, 38));
    ASSERT_FALSE(scaled.isNull());
    EXPECT_EQ(scaled.size(), QSizeF(38, 38)) << "stretched over the whole size";
    EXPECT_EQ(photo.size(), QSizeF(8, 6)) << "the caller's picture keeps its size";
    EXPECT_EQ(Image::named(QStringLiteral("mailImage.jpg")).size(), QSizeF(8, 6));
    const QColor centre = scaled.rendered(QSizeF(38, 38)).pixelColor(19, 19);
    // JPEG is lossy, so the red is compared with a tolerance instead of exactly.
    EXPECT_NEAR(centre.red(), kRed.red(), 8);
    EXPECT_LT(centre.green(), 8);

    const Image vector = Image::named(QStringLiteral("checkmark")).scaledToSize(QSizeF(4, 2));
    EXPECT_EQ(vector.size(), QSizeF(4, 2));
    // The green half is two of the four pixels wide here, so the corner lies well inside it.
    EXPECT_EQ(vector.rendered(QSizeF(4, 2)).pixelColor(0, 0), kGreen);

    EXPECT_TRUE(Image().scaledToSize(QSizeF(38, 38)).isNull()) << "nothing to scale";
    EXPECT_TRUE(photo.scaledToSize(QSizeF(0, 38)).isNull());
}

TEST_F(ImageTest, RasterDrawsStretchedOverTheTarget)
{
    QImage halves(2, 1, QImage::Format_RGB32);
    halves.setPixelColor(0, 0, kRed);
    halves.setPixelColor(1, 0, kGreen);
    const Image image(halves);
    QImage target(20, 10, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    image.draw(painter, QRectF(0, 0, 20, 10));
    painter.end();
    // Each source pixel covers ten columns. Columns 1 and 18 lie near the outer edges, away from
    // the middle where smoothing could mix the colours.
    EXPECT_EQ(target.pixelColor(1, 5), kRed);
    EXPECT_EQ(target.pixelColor(18, 5), kGreen);
}

} // namespace
