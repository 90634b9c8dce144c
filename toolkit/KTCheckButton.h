#pragma once

#include "toolkit/KTButton.h"

// The check box of a checklist line: a two-state button that shows only its
// picture, "checkmark" when off and "checkmark_selected" when on, with no
// bezel, highlight or focus ring of its own.
class KTCheckButton : public KTButton {
    Q_OBJECT

public:
    explicit KTCheckButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
