#pragma once

#include "platform/location/Annotation.h"
#include "platform/ui/view/View.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace platform::location {

// The pin a map shows for an annotation: a round head on a needle whose
// tip stands on the annotation's coordinate; with a callout, a click
// selects it and the annotation's title shows as its tool tip. Reused by the map by its identifier. Main thread only.
class PinAnnotationView : public QWidget, public ui::View {
    Q_OBJECT

public:
    static constexpr double width = 20;
    static constexpr double height = 34;

    explicit PinAnnotationView(const Annotation& annotation, const QString& reuseIdentifier = {},
                               QWidget* parent = nullptr);

    const QString& reuseIdentifier() const { return _reuseIdentifier; }
    const Annotation& annotation() const { return _annotation; }
    void setAnnotation(const Annotation& annotation);

    // Red unless set.
    QColor pinTintColor() const { return _pinTintColor; }
    void setPinTintColor(const QColor& color);
    bool canShowCallout() const { return _canShowCallout; }
    void setCanShowCallout(bool can) { _canShowCallout = can; }
    // Whether the pin falls into place when the map adds it.
    bool animatesDrop() const { return _animatesDrop; }
    void setAnimatesDrop(bool animates) { _animatesDrop = animates; }
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);

    // The point of the view's own coordinates that stands on the coordinate: the needle's tip.
    static QPointF tipOffset() { return {width / 2, height}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Annotation _annotation;
    QString _reuseIdentifier;
    QColor _pinTintColor;
    bool _canShowCallout = false;
    bool _animatesDrop = false;
    bool _selected = false;
};

} // namespace platform::location
