#pragma once

#include "platform/ui/image/Image.h"
#include "platform/ui/view/View.h"

#include <QWidget>

// An image view: the picture scaled proportionally up or down to fit the
// bounds and centred in them, clipped to the bounds rounded by the view's
// corner radius.
class KTImageView : public QWidget, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTImageView(QWidget* parent = nullptr);

    const platform::ui::Image& image() const { return _image; }
    void setImage(const platform::ui::Image& image);

    // The picture's own size; none without a picture.
    QSizeF intrinsicContentSize() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::ui::Image _image;
};
