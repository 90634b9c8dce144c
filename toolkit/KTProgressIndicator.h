#pragma once

#include "platform/ui/view/View.h"

#include <QTimer>
#include <QWidget>

// The spinning indicator of work under way: twelve spokes whose shade turns
// round while it animates; nothing is drawn while it is stopped. Main thread only.
class KTProgressIndicator : public QWidget, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTProgressIndicator(QWidget* parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return _timer.isActive(); }

    QSizeF intrinsicContentSize() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer _timer;
    int _step = 0;
};
