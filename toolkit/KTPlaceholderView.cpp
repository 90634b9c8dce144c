/*
 * Strips a text edit down to its bare characters, with no frame, scroll bars, background, margin
 * or interaction, so that what lies beneath shows through around them.
 */
#include "toolkit/KTPlaceholderView.h"

KTPlaceholderView::KTPlaceholderView(QWidget* parent)
    : QTextEdit(parent)
    , View(this)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAcceptRichText(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // The default document margin would push the text in from the view's top left corner.
    document()->setDocumentMargin(0);
    document()->setUseDesignMetrics(true);
}

void KTPlaceholderView::setString(const QString& string)
{
    setPlainText(string);
}

void KTPlaceholderView::setTextColor(const QColor& color)
{
    // Changing a copy of the palette keeps its other colours as they are.
    QPalette colours = palette();
    colours.setColor(QPalette::Text, color);
    setPalette(colours);
}
