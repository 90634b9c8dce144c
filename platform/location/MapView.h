#pragma once

#include "platform/location/Annotation.h"
#include "platform/location/Coordinate.h"
#include "platform/ui/view/View.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace platform::location {

class Gazetteer;
class MapViewDelegate;
class PinAnnotationView;

// A map drawn by the view layer, with no tiles: the land in one neutral
// colour, a graticule of meridians and parallels at a round step for the
// scale, the names of the gazetteer's most populous places in sight
// (never overlapping; the shared gazetteer is loaded off the main thread
// first, and the names come once it is), and the pins of its annotations. It shows a
// rectangle of Web-Mercator map points (MapProjection) at one scale both
// ways: the rectangle keeps the view's shape. Main thread only.
class MapView : public QWidget, public ui::View {
    Q_OBJECT

public:
    static const QColor landColor;
    static const QColor graticuleColor;
    static const QColor labelColor;

    // Labels from the shared gazetteer unless given another.
    explicit MapView(std::shared_ptr<const Gazetteer> gazetteer = nullptr, QWidget* parent = nullptr);
    ~MapView() override;

    // Not owned; must be a QObject too: it is dropped when that goes.
    MapViewDelegate* delegate() const;
    void setDelegate(MapViewDelegate* delegate);

    // The map points in sight (of the view's shape).
    QRectF visibleMapRect() const;
    // Shows the rectangle as large as fits inside the padding on every side
    // (points of the view), centred; kept as the view resizes.
    void setVisibleMapRect(const QRectF& mapRect, double edgePadding = 0);
    Coordinate centerCoordinate() const;
    // Moves the centre, keeping the scale.
    void setCenterCoordinate(const Coordinate& coordinate);
    // Map points per point of the view.
    double scale() const { return _scale; }

    // Point of the view ↔ coordinate, at the current rectangle.
    QPointF convertCoordinate(const Coordinate& coordinate) const;
    Coordinate convertPoint(const QPointF& point) const;

    const std::vector<Annotation>& annotations() const { return _annotations; }
    // Asks the delegate for the annotation's pin and shows it.
    void addAnnotation(const Annotation& annotation);
    // Every pin goes back to the reuse pool.
    void removeAnnotations();
    // The pin shown for the annotation at that index, or null.
    PinAnnotationView* viewForAnnotation(std::size_t index) const;
    // A pin of the identifier from the pool, or null; the caller sets its annotation.
    PinAnnotationView* dequeueReusableAnnotationView(const QString& identifier);

    // The names the map drew last, in the order drawn.
    const QStringList& drawnPlaceNames() const { return _drawnPlaceNames; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void layoutSubviews() override;

private:
    void refit();
    void placePins();
    void drawGraticule(QPainter& painter, const QRectF& mapRect);
    void drawPlaceNames(QPainter& painter, const QRectF& mapRect);

    std::shared_ptr<const Gazetteer> _gazetteer;
    MapViewDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;
    QPointF _center;
    double _scale;
    // What setVisibleMapRect asked for, fitted again on resize.
    std::optional<std::pair<QRectF, double>> _fit;
    std::vector<Annotation> _annotations;
    std::vector<QPointer<PinAnnotationView>> _pins;
    std::vector<QPointer<PinAnnotationView>> _pool;
    QStringList _drawnPlaceNames;
    bool _loadingGazetteer = false;
};

} // namespace platform::location
