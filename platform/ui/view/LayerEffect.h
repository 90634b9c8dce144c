#pragma once

#include <QGraphicsEffect>

namespace platform::ui {

// The graphics effect a view holds while it needs one: its alpha below 1,
// or a clip of the widget and its children to the bounds rounded by the
// corner radius, with smooth edges. Owned by the widget (QWidget::setGraphicsEffect).
class LayerEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    explicit LayerEffect(QObject* parent = nullptr);

    double opacity() const { return _opacity; }
    void setOpacity(double opacity);
    // 0 clips nothing.
    double clipRadius() const { return _clipRadius; }
    void setClipRadius(double radius);

protected:
    void draw(QPainter* painter) override;

private:
    double _opacity = 1;
    double _clipRadius = 0;
};

} // namespace platform::ui
