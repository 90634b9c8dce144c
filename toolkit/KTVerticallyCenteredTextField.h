#pragma once

#include "platform/ui/view/View.h"
#include "toolkit/KTVerticallyCenteredTextFieldCell.h"

#include <QLabel>

// A label whose text is centred vertically in it, drawn through its
// KTVerticallyCenteredTextFieldCell; plain text, clear background.
class KTVerticallyCenteredTextField : public QLabel, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTVerticallyCenteredTextField(QWidget* parent = nullptr);

    KTVerticallyCenteredTextFieldCell& cell() { return _cell; }
    const KTVerticallyCenteredTextFieldCell& cell() const { return _cell; }

    // Where the text is drawn in the field.
    QRectF titleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KTVerticallyCenteredTextFieldCell _cell;
};
