#pragma once

#include "platform/ui/view/View.h"

#include <QPointer>
#include <QPushButton>

#include <memory>

class KTButtonDelegate;
class QMouseEvent;

// A button that reports its clicks and right clicks to a delegate; without
// one it behaves as a plain push button, right clicks included.
class KTButton : public QPushButton, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTButton(QWidget* parent = nullptr);
    ~KTButton() override;

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTButtonDelegate* ktDelegate() const;
    void setKtDelegate(KTButtonDelegate* delegate);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    KTButtonDelegate* _ktDelegate = nullptr;
    QPointer<QObject> _ktDelegateObject;
    // The press of the left button being tracked, handed to the delegate at its release.
    std::unique_ptr<QMouseEvent> _pressEvent;
};
