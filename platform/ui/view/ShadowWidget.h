#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

namespace platform::ui {

struct Shadow;

// Paints a view's drop shadow as the sibling right beneath the view's widget,
// since a widget paints only inside itself and holds one graphics effect,
// which the view's alpha may need. The shadow is the view's rounded bounds,
// blurred and offset (ShadowImage); moving or fading it reuses its picture.
// It takes no input. Owned by the parent widget; the view deletes it when
// its shadow goes.
class ShadowWidget : public QWidget {
public:
    explicit ShadowWidget(QWidget* parent);

    // Places the shadow for a view at the geometry (in the parent's
    // coordinates), painted at the view's opacity.
    void setShadow(const QRect& viewGeometry, double cornerRadius, const Shadow& shadow, double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize _viewSize;
    double _cornerRadius = 0;
    QColor _color;
    double _blurRadius = 0;
    int _margin = 0;
    double _opacity = 1;
    QImage _image;
};

} // namespace platform::ui
