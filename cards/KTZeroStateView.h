#pragma once

#include "platform/core/CallbackList.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTView.h"

#include <QPointer>
#include <QSizeF>
#include <QString>

#include <cstdint>

class KTSettingsObject;

// What the card screen shows in place of an empty stack: the "zeroState"
// picture with the all-caps title above it and the subtitle below it. Its
// fonts follow the window's width and its picture the window layout mode
// (again on every change of the setting and every repaint); each text keeps
// the height it needs to wrap within the view's width less 80 points. It
// starts hidden; hiding it makes its parts transparent, and animateIn() shows
// it and fades them in, the picture first. Main thread only; the layout mode
// may change on any thread.
class KTZeroStateView : public KTView {
    Q_OBJECT

public:
    explicit KTZeroStateView(QWidget* parent = nullptr);
    ~KTZeroStateView() override;

    KTTextView* titleLabel() const { return _titleLabel; }
    KTTextView* subtitleLabel() const { return _subtitleLabel; }
    KTImageView* illustration() const { return _illustration; }
    KTSettingsObject& userSettings() const { return *_userSettings; }

    // Shows the view; 0.1 s later the picture fades in over 0.4 s, 0.2 s
    // later both texts over 0.6 s. A fade already scheduled still runs when
    // the view has been hidden again meanwhile.
    void animateIn();
    // Hiding also makes the three parts transparent at once.
    void setVisible(bool visible) override;

    // "<title>, <subtitle>" from the accessibility texts.
    QString accessibilityLabel() const;

    // The picture's size for a window layout mode: 140 x 90, 160 x 103, and
    // 183 x 118 for the large modes.
    static QSizeF illustrationSizeForLayoutMode(std::uint64_t windowLayoutMode);

protected:
    // Takes the fonts of the window's width and the picture's size of the
    // layout mode, keeps the picture 30 points above the centre and the
    // texts' heights measured at the current width. A window resize asks for
    // a layout pass through the card screen.
    void layoutSubviews() override;

private:
    void _updateFontsAndSizing();
    void _updateTextHeights();
    void _resetAlpha();

    KTSettingsObject* _userSettings;
    QPointer<KTTextView> _titleLabel;
    QPointer<KTTextView> _subtitleLabel;
    QPointer<KTImageView> _illustration;
    platform::Registration _layoutModeObservation;
};
