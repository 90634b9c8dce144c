#include "toolkit/KTScroller.h"

namespace {

// A light knob reads on the dark purple backgrounds it is shown over; the
// track and arrows are left out, as an overlay scroller has none.
const char* const kOverlayStyleSheet = "QScrollBar:vertical { background: transparent; width: 11px; margin: 0; }"
                                       "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 140);"
                                       " border-radius: 3px; min-height: 18px; margin: 2px; }"
                                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
                                       " { height: 0; border: none; background: transparent; }"
                                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                                       " { background: transparent; }";

} // namespace

KTScroller::KTScroller(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent)
    , View(this)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setStyleSheet(QString::fromLatin1(kOverlayStyleSheet));
}
