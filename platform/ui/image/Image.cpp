/*
 * Loads, caches and draws pictures held either as SVG source or as a raster image. A lookup by
 * name checks the cache, then tries candidate files in order and stores the outcome. Drawing goes
 * through draw(), which renders the SVG or scales the raster; rendered() gives it a transparent
 * image to paint on, and scaledToSize() wraps that result as a new raster picture. Copies share
 * one contents object, including the SVG renderer.
 */
#include "platform/ui/image/Image.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <mutex>

namespace platform::ui {

namespace {

const QString kVectorExtension = QStringLiteral("svg");
// The order in which a name is tried: vector first, as it stays sharp.
const QStringList kExtensions = {kVectorExtension, QStringLiteral("png"), QStringLiteral("jpg"),
                                 QStringLiteral("jpeg")};
const QString kMissingMessage = QStringLiteral("Image \"%@\" not found in %@");
const QString kInvalidNameMessage = QStringLiteral("Image name \"%@\" is not a file name");

QSize pixelSize(const QSizeF& size, qreal devicePixelRatio)
{
    return QSize(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                 static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
}

// Separators and dot names are refused, as the name is joined to the resource folder's path as it
// stands.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u"..";
}

// The name as given comes first, then its base with each known extension, without repeats.
// "photo.png" gives photo.png, photo.svg, photo.jpg and photo.jpeg; "v1.2" stays whole as the
// base, since "2" is not a known extension.
QStringList candidateFiles(const QString& name)
{
    QStringList files{name};
    const QFileInfo info(name);
    const QString base = kExtensions.contains(info.suffix().toLower()) ? info.completeBaseName() : name;
    for (const QString& extension : kExtensions) {
        const QString file = base + u'.' + extension;
        if (!files.contains(file)) {
            files.append(file);
        }
    }
    return files;
}

} // namespace

// A null raster marks a vector picture; draw() chooses its path by that.
struct Image::Contents {
    QByteArray vector;
    QImage raster;
    QSizeF size;
    // The vector parsed once, on its first draw, for every draw after: cards
    // and buttons draw their pictures on every frame of an animation. Copies
    // of the picture may be drawn on several threads, one at a time.
    mutable std::mutex rendererLock;
    mutable std::unique_ptr<QSvgRenderer> renderer;
};

Image::Image() = default;

Image::Image(QImage raster)
{
    if (!raster.isNull()) {
        auto contents = std::make_shared<Contents>();
        // Read before the move below empties the raster.
        contents->size = raster.deviceIndependentSize();
        contents->raster = std::move(raster);
        _contents = std::move(contents);
    }
}

Image::Image(std::shared_ptr<const Contents> contents)
    : _contents(std::move(contents))
{
}

Image Image::named(const QString& name)
{
    static std::mutex mutex;
    static QHash<QString, Image> cache;

    const QString folder = Bundle::main().resourcePath();
    // The folder is part of the key, so a changed resource path does not bring back pictures from
    // the old one.
    const QString key = folder + u'/' + name;
    // Held through loading, so that threads asking for the same name at once load and log it once.
    std::lock_guard lock(mutex);
    if (const auto cached = cache.constFind(key); cached != cache.constEnd()) {
        return *cached;
    }
    Image image;
    if (!isPlainFileName(name)) {
        Log::write(kInvalidNameMessage, name);
    } else {
        const QDir directory(folder);
        for (const QString& file : candidateFiles(name)) {
            if (QFileInfo(directory.filePath(file)).isFile()) {
                image = fromFile(directory.filePath(file));
                break;
            }
        }
        if (image.isNull()) {
            Log::write(kMissingMessage, name, folder);
        }
    }
    // Null results are cached too, so a missing file is not searched for again, even if it appears
    // later.
    cache.insert(key, image);
    return image;
}

Image Image::fromFile(const QString& path)
{
    if (QFileInfo(path).suffix().toLower() != kVectorExtension) {
        return Image(QImage(path));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Image();
    }
    auto contents = std::make_shared<Contents>();
    contents->vector = file.readAll();
    // Parsed here just to check the data and read its size; draw() makes the renderer that is
    // kept.
    const QSvgRenderer renderer(contents->vector);
    if (!renderer.isValid()) {
        return Image();
    }
    contents->size = renderer.defaultSize();
    return Image(std::shared_ptr<const Contents>(std::move(contents)));
}

bool Image::isNull() const
{
    return _contents == nullptr;
}

QSizeF Image::size() const
{
    return _contents ? _contents->size : QSizeF();
}

QImage Image::rendered(const QSizeF& size, qreal devicePixelRatio) const
{
    const QSize pixels = pixelSize(size, devicePixelRatio);
    if (!_contents || pixels.isEmpty()) {
        return QImage();
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Set before painting, so that the painter works in points: a 10 point target covers 20 pixels
    // at ratio 2.
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    draw(painter, QRectF(QPointF(0, 0), size));
    return image;
}

void Image::draw(QPainter& painter, const QRectF& target) const
{
    if (!_contents) {
        return;
    }
    if (_contents->raster.isNull()) {
        // Held during rendering as well, since copies share the one renderer.
        std::lock_guard lock(_contents->rendererLock);
        if (!_contents->renderer) {
            _contents->renderer = std::make_unique<QSvgRenderer>(_contents->vector);
        }
        _contents->renderer->render(&painter, target);
        return;
    }
    // Keeps the smoothing hint from staying set on the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, _contents->raster);
    painter.restore();
}

Image Image::scaledToSize(const QSizeF& size) const
{
    return Image(rendered(size));
}

} // namespace platform::ui
