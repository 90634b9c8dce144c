/*
 * Hands the parent to KTView and sets up nothing further itself.
 */
#include "shell/KTFlippedView.h"

KTFlippedView::KTFlippedView(QWidget* parent)
    : KTView(parent)
{
}
