#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;

namespace platform::ui {

// A picture: either vector (SVG, drawn afresh at whatever size it is asked
// for) or raster. A value with shared, immutable contents; copies are cheap
// and every operation leaves the picture as it was. Usable on any thread.
class Image {
public:
    // The null picture.
    Image();
    explicit Image(QImage raster);

    // The picture of that name among the main bundle's resources: the file
    // of that name, else the same name (its extension, if any, left out) as
    // SVG, PNG or JPEG. A missing or unreadable picture, or a name that is
    // not a plain file name, gives the null picture, logged once per name.
    static Image named(const QString& name);

    bool isNull() const;
    // The picture's own size: an SVG's declared size, a raster's pixel size.
    QSizeF size() const;

    // The picture at the size (in points, times the pixel ratio in pixels):
    // a vector drawn at it, a raster scaled smoothly; empty for the null
    // picture or an empty size.
    QImage rendered(const QSizeF& size, qreal devicePixelRatio = 1.0) const;
    // Draws the whole picture stretched over the rectangle.
    void draw(QPainter& painter, const QRectF& target) const;

    // A new raster picture of the size holding this one redrawn over all of
    // it with high-quality interpolation; the null picture when this one is
    // null or the size is empty.
    Image scaledToSize(const QSizeF& size) const;

private:
    struct Contents;

    explicit Image(std::shared_ptr<const Contents> contents);
    static Image fromFile(const QString& path);

    std::shared_ptr<const Contents> _contents;
};

} // namespace platform::ui
