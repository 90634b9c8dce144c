/*
 * Builds a horizontal slider and passes the widget to its View base.
 */
#include "toolkit/KTSlider.h"

KTSlider::KTSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , View(this)
{
}
