#pragma once

#include "platform/ui/view/View.h"

#include <QWidget>

namespace platform::ui {

// The line a table draws where dragged rows would land, with a ring at its
// leading end, in the highlight colour; or a frame around the row a drop
// lands on.
class TableDropIndicator : public QWidget, public View {
    Q_OBJECT

public:
    // How high the line stands, centred on the gap between two rows.
    static constexpr double lineHeight = 8;

    explicit TableDropIndicator(QWidget* parent = nullptr);
    ~TableDropIndicator() override;

    // Around a row rather than between rows.
    bool framesRow() const { return _framesRow; }
    void setFramesRow(bool frames);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _framesRow = false;
};

} // namespace platform::ui
