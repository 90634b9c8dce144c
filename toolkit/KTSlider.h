#pragma once

#include "platform/ui/view/View.h"

#include <QSlider>

// A horizontal slider with no behaviour of its own; its owner reads and sets its value.
class KTSlider : public QSlider, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTSlider(QWidget* parent = nullptr);
};
