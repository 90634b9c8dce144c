/*
 * Draws an image and a short text into one icon and shows it in the system tray. The setters only
 * change the stored state and request an update; requests made in the same turn of the event loop
 * merge into one queued redraw through renderedIcon(). Clicks come back from the tray icon as
 * activated(). After remove() the state can still be set and drawn, but the tray is no longer
 * touched.
 */
#include "platform/application/StatusItem.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kThickness = 22;
// Trays scale icons for their own density; twice the points keeps the count
// sharp where they scale up.
constexpr double kRenderScale = 2;
constexpr double kTextPixelSize = 13;
constexpr double kTextRightInset = 5;
constexpr double kImageInset = 2;
constexpr double kHighlightRadius = 4;
// A halo in the panel's own colour around the count keeps it readable on
// light and dark panels alike.
constexpr double kHaloWidth = 2.5;

} // namespace

StatusItem::StatusItem(double length, QObject* parent)
    : QObject(parent)
    , _length(length)
    , _trayIcon(new QSystemTrayIcon(this))
{
    // Only a plain click is passed on; double clicks, middle clicks and context menu requests are
    // not.
    connect(_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            emit activated();
        }
    });
    // Drawn directly rather than queued, so the tray icon has its picture before it is shown.
    updateTrayIcon();
    _trayIcon->show();
}

StatusItem::~StatusItem() = default;

double StatusItem::length() const
{
    return _length;
}

void StatusItem::setLength(double length)
{
    _length = length;
    _scheduleTrayIconUpdate();
}

QString StatusItem::text() const
{
    return _text;
}

void StatusItem::setText(const QString& text)
{
    _text = text;
    _scheduleTrayIconUpdate();
}

bool StatusItem::isHighlighted() const
{
    return _highlighted;
}

void StatusItem::setHighlighted(bool highlighted)
{
    _highlighted = highlighted;
    _scheduleTrayIconUpdate();
}

QImage StatusItem::image() const
{
    return _image;
}

void StatusItem::setImage(const QImage& image)
{
    _image = image;
    _scheduleTrayIconUpdate();
}

QFont StatusItem::textFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(static_cast<int>(kTextPixelSize));
    font.setWeight(QFont::DemiBold);
    return font;
}

QImage StatusItem::renderedIcon() const
{
    // A length of zero or less would give an image that cannot be painted on. The minimum of 1
    // yields 2 by 44 pixels.
    const double width = std::max(_length, 1.0);
    const double height = kThickness;
    QImage icon(static_cast<int>(std::ceil(width * kRenderScale)), static_cast<int>(std::ceil(height * kRenderScale)),
                QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so all drawing below is in points and not in pixels.
    icon.setDevicePixelRatio(kRenderScale);
    icon.fill(Qt::transparent);

    const QPalette palette = QGuiApplication::palette();
    QPainter painter(&icon);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    if (_highlighted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.color(QPalette::Highlight));
        painter.drawRoundedRect(QRectF(0, 0, width, height), kHighlightRadius, kHighlightRadius);
    }

    const QFont font = textFont();
    const double textWidth = _text.isEmpty() ? 0 : std::ceil(QFontMetricsF(font).horizontalAdvance(_text));
    if (!_image.isNull()) {
        QSizeF imageSize = _image.deviceIndependentSize();
        // This leaves 22 - 2*2 = 18 points. A 36 by 36 image shrinks to 18 by 18; smaller ones are
        // not enlarged.
        const double maximumHeight = height - 2 * kImageInset;
        if (imageSize.height() > maximumHeight) {
            imageSize.scale(imageSize.width(), maximumHeight, Qt::KeepAspectRatio);
        }
        // The picture moves left by half the count's width, so that the two
        // stand together in the middle.
        const double x = std::round((width - imageSize.width()) / 2) - std::round(textWidth / 2);
        // With a length of 40, an image 18 wide and a text 9 wide, x is 11 - 5 = 6, and the text
        // below starts at 40 - 5 - 9 = 26.
        const double y = std::round((height - imageSize.height()) / 2);
        painter.drawImage(QRectF(QPointF(x, y), imageSize), _image);
    }

    if (!_text.isEmpty()) {
        const QFontMetricsF metrics(font);
        // Centres the span from ascent to descent: with 12 and 3 the baseline is (22 + 12 - 3) / 2
        // = 15.5, rounded to 16.
        const double baseline = std::round((height + metrics.ascent() - metrics.descent()) / 2);
        const double x = width - kTextRightInset - textWidth;
        QPainterPath path;
        path.addText(QPointF(x, baseline), font, _text);
        // Stroked before the fill, which then covers the half of the halo that lies inside the
        // letters. On the highlight there is no halo, as the panel colour would stand out there.
        if (!_highlighted) {
            painter.strokePath(
                path, QPen(palette.color(QPalette::Window), kHaloWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        painter.fillPath(path, palette.color(_highlighted ? QPalette::HighlightedText : QPalette::WindowText));
    }
    painter.end();
    return icon;
}

QRect StatusItem::globalRect() const
{
    return _removed ? QRect() : _trayIcon->geometry();
}

void StatusItem::setMenu(QMenu* menu)
{
    _trayIcon->setContextMenu(menu);
}

// The flag also stops an update that is already queued, since updateTrayIcon() checks it.
void StatusItem::remove()
{
    _removed = true;
    _trayIcon->hide();
}

bool StatusItem::isRemoved() const
{
    return _removed;
}

double StatusItem::thickness()
{
    return kThickness;
}

void StatusItem::_scheduleTrayIconUpdate()
{
    // Callers change several parts at once (a count's text and the length
    // it needs): the tray gets one icon of the finished state.
    if (_trayIconUpdatePending) {
        return;
    }
    _trayIconUpdatePending = true;
    // With this object as context, the queued call is dropped if the item is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before drawing, so a change made from then on queues an update of its own.
            _trayIconUpdatePending = false;
            updateTrayIcon();
        },
        Qt::QueuedConnection);
}

void StatusItem::updateTrayIcon()
{
    if (!_removed) {
        _trayIcon->setIcon(QIcon(QPixmap::fromImage(renderedIcon())));
    }
}

} // namespace platform
