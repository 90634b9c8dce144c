#pragma once

#include "toolkit/KTGradientView.h"

#include <QPainterPath>
#include <QWidget>

// The background of the menu-bar panel: the screens' purple gradient in a
// rounded rectangle below a 10-point arrow whose tip points up at the status
// item. Main thread only.
class KTPopoverRootView : public KTGradientView {
    Q_OBJECT

public:
    // The arrow's height above the body, in points.
    static constexpr double kArrowHeight = 10;

    explicit KTPopoverRootView(QWidget* parent = nullptr);

    // The arrow tip's x in the view's coordinates; setting it repaints.
    int arrowX() const { return _arrowX; }
    void setArrowX(int arrowX);
    // Without the arrow (the panel opened above the item) the body keeps its
    // place below the arrow's height; setting it repaints.
    bool isArrowVisible() const { return _arrowVisible; }
    void setArrowVisible(bool visible);

    // The outline filled: from the tip at the top edge down the arrow's
    // sides, round the body's corners (radius 8) below the arrow's height.
    QPainterPath backgroundPath() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _arrowX = 0;
    bool _arrowVisible = true;
};
