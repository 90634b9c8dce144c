#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class KTSettingsObject;

// Posted on the default notification centre, on the main thread, just before
// the main window enters full screen; object: the window, as a QWidget*.
inline const QString KTWindowWillEnterFullScreenNotification =
    QStringLiteral("NSWindowWillEnterFullScreenNotification");
// Posted once the main window has left full screen; object: the window, as a QWidget*.
inline const QString KTWindowDidExitFullScreenNotification = QStringLiteral("NSWindowDidExitFullScreenNotification");

// The main window of dock mode, the application's only one of this class;
// KTHelpers finds it by its class to size the layouts by it.
//
// Built at 400 x 450 content, centred on the primary screen, at least
// 400 x 450 and at most 980 x 720 (the window controller lifts the maximum
// while in full screen), with an 80-point dark band along the left edge of
// its content, under the tab container's toolbar. Closing it only hides it.
// Main thread only.
class KTWindow : public QMainWindow {
    Q_OBJECT

public:
    // The largest size outside full screen.
    static constexpr QSize kMaximumSize{980, 720};

    explicit KTWindow(QWidget* parent = nullptr);

    // The shared settings, taken at creation.
    KTSettingsObject& userSettings() const { return *_userSettings; }

    // The first content rectangle: x = _xOffset(), y = (screen height - 450) / 2,
    // 400 x 450; a missing screen counts as 0 x 0.
    static QRect _windowSize();
    // ceil((screen width - 400) / 2), in single precision.
    static int _xOffset();

    // The content view: the window's central widget, where the tab container goes.
    QWidget* contentView() const;
    // The dark band along the left edge: 80 wide, as tall as the content view.
    QWidget* windowEffectsView() const { return _effectsView; }

    // Enters full screen (posting KTWindowWillEnterFullScreenNotification
    // first, so the size cap is lifted before the window system is asked)
    // or leaves it (KTWindowDidExitFullScreenNotification after). F11 in the
    // window does the same.
    void toggleFullScreen();

protected:
    // Hides the window instead of closing it; the application delegate
    // decides when it shows again.
    void closeEvent(QCloseEvent* event) override;
    // F11 toggles full screen.
    void keyPressEvent(QKeyEvent* event) override;
    // Posts the full-screen notifications for changes made by the window
    // system itself too.
    void changeEvent(QEvent* event) override;

private:
    void _setVisualStyles();
    void _prepareWindowEffects();
    void _postFullScreenChange(bool fullScreen);

    KTSettingsObject* _userSettings;
    QPointer<QWidget> _effectsView;
    bool _fullScreenAnnounced = false;
};
