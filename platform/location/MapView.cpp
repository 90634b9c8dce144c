/*
 * Paints a graticule and place names, and keeps pin widgets on top at their coordinates. The
 * view's state is a centre in map points and a scale in map points per view point; the visible
 * rectangle and both conversions follow from these. A requested rectangle is remembered and fitted
 * again on every resize and layout, and the pins are placed anew whenever centre or scale may have
 * changed. Pins come from the delegate or are made here, and removed ones wait in a pool for the
 * delegate to reuse.
 */
#include "platform/location/MapView.h"

#include "platform/location/Gazetteer.h"
#include "platform/location/MapProjection.h"
#include "platform/location/MapViewDelegate.h"
#include "platform/location/PinAnnotationView.h"
#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/text/Font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace platform::location {

const QColor MapView::landColor(0xef, 0xec, 0xe6);
const QColor MapView::graticuleColor(0xd9, 0xd4, 0xcb);
const QColor MapView::labelColor(0x5e, 0x5a, 0x54);

namespace {

// The whole world across 512 points until a rectangle is set.
constexpr double kInitialScale = MapProjection::worldSize / 512;
// Graticule steps in degrees; the step shows between two and six lines across the view.
constexpr std::array<double, 16> kGraticuleSteps{0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2,
                                                 0.5,   1,     2,     5,    10,   15,   30,  60};
constexpr double kMostGraticuleLines = 6;
constexpr double kGraticuleWidth = 1;
constexpr double kDegreesAround = 360;
constexpr double kLabelFontSize = 10;
constexpr double kLabelDotRadius = 2;
constexpr double kLabelGap = 4;
constexpr std::size_t kLabelCandidates = 80;
constexpr std::size_t kMostLabels = 8;
constexpr double kDropHeight = 60;
constexpr double kDropDuration = 0.3;

} // namespace

MapView::MapView(std::shared_ptr<const Gazetteer> gazetteer, QWidget* parent)
    : QWidget(parent)
    , View(this)
    , _gazetteer(std::move(gazetteer))
    , _center(MapProjection::worldSize / 2, MapProjection::worldSize / 2)
    , _scale(kInitialScale)
{
    setBackgroundColor(landColor);
}

MapView::~MapView() = default;

MapViewDelegate* MapView::delegate() const
{
    return _delegateObject ? _delegate : nullptr;
}

void MapView::setDelegate(MapViewDelegate* delegate)
{
    _delegate = delegate;
    _delegateObject = dynamic_cast<QObject*>(delegate);
}

QRectF MapView::visibleMapRect() const
{
    const QSizeF shown(width() * _scale, height() * _scale);
    return {_center.x() - shown.width() / 2, _center.y() - shown.height() / 2, shown.width(), shown.height()};
}

void MapView::setVisibleMapRect(const QRectF& mapRect, double edgePadding)
{
    // Kept rather than applied once: a view with no size yet cannot fit it, and later sizes need
    // another fit.
    _fit = std::make_pair(mapRect, edgePadding);
    refit();
}

Coordinate MapView::centerCoordinate() const
{
    return MapProjection::coordinateForMapPoint(_center);
}

void MapView::setCenterCoordinate(const Coordinate& coordinate)
{
    _center = MapProjection::mapPointForCoordinate(coordinate);
    // The remembered rectangle moves along, or the next resize would jump back to the old centre.
    if (_fit) {
        _fit->first.moveCenter(_center);
    }
    placePins();
    update();
}

QPointF MapView::convertCoordinate(const Coordinate& coordinate) const
{
    const QRectF shown = visibleMapRect();
    // At the initial scale of 524288 in a view 512 points wide, longitude 0 is map x 134217728 and
    // lands at 256, the middle.
    return (MapProjection::mapPointForCoordinate(coordinate) - shown.topLeft()) / _scale;
}

Coordinate MapView::convertPoint(const QPointF& point) const
{
    return MapProjection::coordinateForMapPoint(visibleMapRect().topLeft() + point * _scale);
}

void MapView::addAnnotation(const Annotation& annotation)
{
    PinAnnotationView* pin = nullptr;
    if (MapViewDelegate* owner = delegate()) {
        pin = owner->viewForAnnotation(*this, annotation);
    }
    if (!pin) {
        pin = new PinAnnotationView(annotation);
    }
    // A pin now in use must not be handed out again by dequeueReusableAnnotationView.
    std::erase(_pool, pin);
    // Changing the parent hides a widget, hence the show() once the pin is in place.
    pin->setParent(this);
    // Annotations and pins share their indices, so both lists grow and are cleared together.
    _annotations.push_back(annotation);
    _pins.emplace_back(pin);
    placePins();
    pin->show();
    if (pin->animatesDrop()) {
        // The frame is already the final one; the drop is a translation alone, from 60 points
        // above down to zero.
        pin->setTranslation({0, -kDropHeight});
        ui::AnimationContext::runAnimationGroup([pin](ui::AnimationContext& context) {
            context.setDuration(kDropDuration);
            pin->setTranslation({0, 0});
        });
    }
}

void MapView::removeAnnotations()
{
    for (const QPointer<PinAnnotationView>& pin : _pins) {
        if (pin) {
            pin->hide();
            // Deselected on the way into the pool, so that it does not come back selected for
            // another annotation.
            pin->setSelected(false);
            _pool.push_back(pin);
        }
    }
    _pins.clear();
    _annotations.clear();
}

PinAnnotationView* MapView::viewForAnnotation(std::size_t index) const
{
    // Null for an index out of range, and also when the pin at that index has been destroyed.
    return index < _pins.size() ? _pins[index].data() : nullptr;
}

PinAnnotationView* MapView::dequeueReusableAnnotationView(const QString& identifier)
{
    // Destroyed pins leave first, since the search below follows every pointer in the pool.
    std::erase_if(_pool, [](const QPointer<PinAnnotationView>& pin) { return pin.isNull(); });
    const auto found = std::find_if(_pool.begin(), _pool.end(), [&identifier](const QPointer<PinAnnotationView>& pin) {
        return pin->reuseIdentifier() == identifier;
    });
    if (found == _pool.end()) {
        return nullptr;
    }
    // Taken out before the erase, which invalidates the iterator.
    PinAnnotationView* pin = *found;
    _pool.erase(found);
    return pin;
}

void MapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
    // Keeps lines and labels inside the rounded corners.
    painter.setClipPath(outline);
    const QRectF shown = visibleMapRect();
    drawGraticule(painter, shown);
    drawPlaceNames(painter, shown);
}

void MapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refit();
}

void MapView::layoutSubviews()
{
    View::layoutSubviews();
    refit();
}

void MapView::refit()
{
    // Without a requested rectangle or a size, centre and scale stay as they are and only the pins
    // are placed again.
    if (_fit && width() > 0 && height() > 0) {
        const QRectF fitted = MapProjection::mapRectThatFits(_fit->first, size(), _fit->second);
        _center = fitted.center();
        _scale = fitted.width() / width();
    }
    placePins();
    update();
}

void MapView::placePins()
{
    for (std::size_t index = 0; index < _pins.size(); ++index) {
        if (PinAnnotationView* pin = _pins[index]) {
            // The tip of the pin, not its corner or middle, marks the coordinate.
            const QPointF tip = convertCoordinate(_annotations[index].coordinate);
            pin->setFrame(
                {tip - PinAnnotationView::tipOffset(), QSizeF(PinAnnotationView::width, PinAnnotationView::height)});
        }
    }
}

void MapView::drawGraticule(QPainter& painter, const QRectF& mapRect)
{
    const double degreesAcross = mapRect.width() / MapProjection::worldSize * kDegreesAround;
    const auto fits = [degreesAcross](double step) { return degreesAcross / step <= kMostGraticuleLines; };
    // The steps ascend, so the first that fits is the finest. With 12 degrees across, a step of 1
    // would give 12 lines and 2 gives 6, so 2 is chosen; a view wider than 360 degrees falls back
    // to 60.
    const auto chosen = std::find_if(kGraticuleSteps.begin(), kGraticuleSteps.end(), fits);
    const double step = chosen != kGraticuleSteps.end() ? *chosen : kGraticuleSteps.back();
    painter.setPen(QPen(graticuleColor, kGraticuleWidth));
    const Coordinate topLeft = MapProjection::coordinateForMapPoint(mapRect.topLeft());
    const Coordinate bottomRight = MapProjection::coordinateForMapPoint(mapRect.bottomRight());
    // Starts at the first multiple of the step inside the view, so the lines stay on round degrees
    // as the map moves.
    for (double longitude = std::ceil(topLeft.longitude / step) * step; longitude <= bottomRight.longitude;
         longitude += step) {
        const double x = convertCoordinate({0, longitude}).x();
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
    // Latitude grows to the north while y grows to the south, so this runs from the bottom edge to
    // the top.
    for (double latitude = std::ceil(bottomRight.latitude / step) * step; latitude <= topLeft.latitude;
         latitude += step) {
        const double y = convertCoordinate({latitude, 0}).y();
        painter.drawLine(QPointF(0, y), QPointF(width(), y));
    }
}

void MapView::drawPlaceNames(QPainter& painter, const QRectF& mapRect)
{
    // Rebuilt by each paint and also the count of labels so far; it stays empty while no gazetteer
    // is loaded.
    _drawnPlaceNames.clear();
    const std::shared_ptr<const Gazetteer> gazetteer = _gazetteer ? _gazetteer : Gazetteer::sharedIfLoaded();
    if (!gazetteer) {
        // Loading takes too long for a paint: the names come once it is done.
        if (!_loadingGazetteer) {
            // Later paints then wait for the same load instead of asking for another. The callback
            // holds a QPointer because the map may be gone when the load ends.
            _loadingGazetteer = true;
            Gazetteer::loadSharedInBackground([map = QPointer<MapView>(this)] {
                if (map) {
                    map->update();
                }
            });
        }
        return;
    }
    const QFont font = ui::Font::systemFontOfSize(kLabelFontSize);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    // The areas labels must avoid, in view points: first the pins, then each label drawn. Earlier
    // candidates therefore win the space.
    std::vector<QRectF> taken;
    for (const QPointer<PinAnnotationView>& pin : _pins) {
        if (pin) {
            taken.push_back(pin->frame());
        }
    }
    const QRectF bounds(rect());
    for (const std::uint32_t index : gazetteer->placesInMapRect(mapRect, kLabelCandidates)) {
        if (static_cast<std::size_t>(_drawnPlaceNames.size()) >= kMostLabels) {
            break;
        }
        const QString& name = gazetteer->place(index).name;
        // Same arithmetic as convertCoordinate, but from the map point the gazetteer gives, with
        // no projection to work out.
        const QPointF point = (gazetteer->mapPoint(index) - mapRect.topLeft()) / _scale;
        const QSizeF textSize = metrics.size(Qt::TextSingleLine, name);
        const QRectF dot(point.x() - kLabelDotRadius, point.y() - kLabelDotRadius, 2 * kLabelDotRadius,
                         2 * kLabelDotRadius);
        // Below the dot, else beside it, clear of a pin standing on it.
        const double besideOffset = PinAnnotationView::width / 2 + kLabelGap + 1;
        // In order of preference: centred below with its top 4 points under the dot's centre, then
        // to the right, then to the left.
        const std::array<QRectF, 3> places{
            QRectF(QPointF(point.x() - textSize.width() / 2, point.y() + kLabelDotRadius + kLabelGap / 2), textSize),
            QRectF(QPointF(point.x() + besideOffset, point.y() - textSize.height() / 2), textSize),
            QRectF(QPointF(point.x() - besideOffset - textSize.width(), point.y() - textSize.height() / 2), textSize)};
        const auto free = [&](const QRectF& label) {
            // The margin is added to the candidate alone, which leaves at least 4 points between
            // it and what is already there.
            const QRectF room = label.adjusted(-kLabelGap, -kLabelGap, kLabelGap, kLabelGap);
            // A label that would be cut off at the view's edge is refused, and its dot counts as
            // part of it.
            return bounds.contains(label.united(dot)) &&
                   std::none_of(taken.begin(), taken.end(),
                                [&room](const QRectF& other) { return other.intersects(room); });
        };
        const auto label = std::find_if(places.begin(), places.end(), free);
        if (label == places.end()) {
            // With no free spot the dot is left out too, and the next candidate gets its chance.
            continue;
        }
        taken.push_back(label->united(dot));
        painter.setPen(Qt::NoPen);
        painter.setBrush(labelColor);
        painter.drawEllipse(point, kLabelDotRadius, kLabelDotRadius);
        painter.setPen(labelColor);
        painter.drawText(*label, Qt::AlignCenter, name);
        _drawnPlaceNames.append(name);
    }
}

} // namespace platform::location
