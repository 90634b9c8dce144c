#pragma once

#include "app/KTPopoverRootView.h"

#include "platform/ui/view/View.h"

#include <QPointer>
#include <QWidget>

// The window that drops down from the status item in menu-bar mode: a
// frameless, translucent tool window that floats above the others and
// takes keyboard input. Its content view is the arrowed background, which
// fills it. Closing it only hides it. Main thread only.
class KTPanel : public QWidget, public platform::ui::View {
    Q_OBJECT

public:
    // The panel's size, in points.
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 500;

    explicit KTPanel(QWidget* parent = nullptr);
    ~KTPanel() override;

    KTPopoverRootView* contentView() const { return _contentView; }

signals:
    // The panel stopped being the active window (a click elsewhere).
    void didResignKey();
    // The panel is about to close (it is hidden instead).
    void willClose();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<KTPopoverRootView> _contentView;
};
