#pragma once

#include "platform/ui/view/View.h"

#include <QColor>
#include <QWidget>

#include <optional>

// The purple background of every screen: a vertical gradient from the top
// colour at its top edge to the bottom colour at its bottom edge.
class KTGradientView : public QWidget, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTGradientView(QWidget* parent = nullptr);

    // The stored colour, or "#7f73a1" when none is stored.
    QColor onGetTopColor() const;
    // The stored colour, or "#655b7e" when none is stored.
    QColor onGetBottomColor() const;
    // Only store the colour; the view shows it when it next repaints.
    void setTopGradientColor(const std::optional<QColor>& color) { _topGradientColor = color; }
    void setBottomGradientColor(const std::optional<QColor>& color) { _bottomGradientColor = color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> _topGradientColor;
    std::optional<QColor> _bottomGradientColor;
};
