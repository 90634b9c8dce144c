#pragma once

#include "platform/ui/view/View.h"

#include <QWidget>

#include <functional>

namespace tests {

// A widget carrying a view node, the way the application's views do, with
// a content size and a layout hook that a test sets.
class TestView : public QWidget, public platform::ui::View {
public:
    explicit TestView(QWidget* parent = nullptr)
        : QWidget(parent)
        , View(this)
    {
    }

    void setContentSize(const QSizeF& size)
    {
        _contentSize = size;
        invalidateIntrinsicContentSize();
    }
    QSizeF intrinsicContentSize() const override { return _contentSize; }

    std::function<void(TestView&)> onLayout;
    int layoutCount = 0;

protected:
    void layoutSubviews() override
    {
        ++layoutCount;
        if (onLayout) {
            onLayout(*this);
        }
    }

private:
    QSizeF _contentSize{noIntrinsicMetric, noIntrinsicMetric};
};

} // namespace tests
