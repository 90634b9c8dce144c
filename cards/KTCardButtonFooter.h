#pragma once

#include "platform/ui/view/View.h"

#include <QWidget>

// The coloured plate the stack cards put behind their action buttons: a
// rounded rectangle of "#7A739A" over its whole area.
class KTCardButtonFooter : public QWidget, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTCardButtonFooter(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
