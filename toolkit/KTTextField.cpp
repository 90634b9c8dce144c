/*
 * Fixes the label to plain text, so markup in it shows literally.
 */
#include "toolkit/KTTextField.h"

KTTextField::KTTextField(QWidget* parent)
    : QLabel(parent)
    , View(this)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAutoFillBackground(false);
}
