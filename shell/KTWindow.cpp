/*
 * Hands the parent to QWidget; a null parent makes it a top-level window.
 */
#include "shell/KTWindow.h"

KTWindow::KTWindow(QWidget* parent)
    : QWidget(parent)
{
}
