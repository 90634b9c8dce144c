#pragma once

#include "platform/ui/view/View.h"

#include <QWidget>

// The plain view of the cards and stacks: a widget carrying a view node whose
// layer paints `backgroundColor` (an invalid colour paints nothing). It takes
// the keyboard focus when clicked and draws nothing else.
class KTView : public QWidget, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTView(QWidget* parent = nullptr);

    QColor backgroundColor() const { return View::backgroundColor(); }
    // Stores the colour and repaints.
    void setBackgroundColor(const QColor& color) { View::setBackgroundColor(color); }
};
