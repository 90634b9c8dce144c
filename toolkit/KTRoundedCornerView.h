#pragma once

#include "platform/ui/view/View.h"

#include <QWidget>

// A white panel with rounded corners: the face of the cards and permission
// cards. It fills its bounds, rounded down to whole points, and nothing else.
class KTRoundedCornerView : public QWidget, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTRoundedCornerView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
