#pragma once

#include "platform/ui/view/View.h"

#include <QLabel>

// The count badge of the card screen: a label like KTTextField inside a
// white rounded outline, drawn beneath the text so it never covers it.
class KTItemCountTextField : public QLabel, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTItemCountTextField(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
