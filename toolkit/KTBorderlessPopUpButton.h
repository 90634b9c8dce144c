#pragma once

#include "platform/ui/view/View.h"

#include <QComboBox>

// A pop-up button drawn as its title and a small chevron, with a rounded
// border shown only while the mouse is inside it.
class KTBorderlessPopUpButton : public QComboBox, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTBorderlessPopUpButton(QWidget* parent = nullptr);

    bool isBorderShown() const { return _mouseInside; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool _mouseInside = false;
};
