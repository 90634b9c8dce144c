#pragma once

#include "platform/core/CallbackList.h"
#include "platform/ui/image/Image.h"
#include "toolkit/KTRoundedCornerView.h"

#include <QFont>
#include <QPointer>
#include <QString>

#include <memory>
#include <type_traits>
#include <utility>

class KTBasePermissionsViewDelegate;
class KTImageView;
class KTLargeButton;
class KTSettingsObject;
class KTTextField;
class KTTextView;
class KTView;

// The white rounded card that asks for something or explains something: an
// icon, an all-caps label, a title, a short rule, a subtitle and up to two
// large buttons (the action on the right, dismiss on the left). Subclasses
// supply their texts and icon through the access… operations; the card lays
// itself out, sizes its fonts by the window size (again on every change of
// the window layout mode), hides its icon when it is too short for it, and
// reports its buttons to its delegate. Main thread only.
//
// Made in two phases by make<T>(): the card is built after the subclass's
// constructor has run, so the access… overrides are the subclass's. They are
// read once, then; later changes go through the onSet… setters.
class KTBasePermissionsView : public KTRoundedCornerView {
    Q_OBJECT

public:
    template <typename T, typename... Args> static std::unique_ptr<T> make(Args&&... args)
    {
        static_assert(std::is_base_of_v<KTBasePermissionsView, T>);
        std::unique_ptr<T> view(new T(std::forward<Args>(args)...));
        static_cast<KTBasePermissionsView&>(*view)._setUp();
        return view;
    }
    ~KTBasePermissionsView() override;

    KTImageView* icon() const { return _icon; }
    KTLargeButton* dismissButton() const { return _dismissButton; }
    KTView* rule() const { return _rule; }
    KTSettingsObject& userSettings() const { return *_userSettings; }
    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTBasePermissionsViewDelegate* delegate() const;
    void setDelegate(KTBasePermissionsViewDelegate* delegate);
    KTLargeButton* enableButton() const { return _enableButton; }
    KTTextField* viewLabel() const { return _viewLabel; }
    KTTextView* titleLabel() const { return _titleLabel; }
    KTTextView* subtitleLabel() const { return _subtitleLabel; }

    // Set from outside: shown in place of the current text, heights recomputed.
    const QString& titleString() const { return _titleString; }
    void onSetTitleString(const QString& title);
    const QString& subtitleString() const { return _subtitleString; }
    void onSetSubtitleString(const QString& subtitle);
    // Becomes the action button's label.
    const QString& enableButtonTitle() const { return _enableButtonTitle; }
    void onSetEnableButtonTitle(const QString& title);
    // NO at creation; re-lays the buttons.
    bool showDismissButton() const { return _showDismissButton; }
    void onSetShowDismissButton(bool show);
    // YES at creation; re-lays the buttons and the text block.
    bool showActionButton() const { return _showActionButton; }
    void onSetShowActionButton(bool show);

    // YES while the card is not hidden.
    bool isAccessibilityElement() const { return !isHidden(); }

    // The fonts for the current window size.
    static QFont _titleFont();
    static QFont _subtitleFont();
    static QFont _allCaps();

protected:
    KTBasePermissionsView();

    // What the card shows; the base has no icon, empty texts and "Cancel_Action" to dismiss.
    virtual platform::ui::Image accessIcon() const;
    virtual QString accessTitle() const;
    virtual QString accessLabel() const;
    virtual QString accessSubtitle() const;
    virtual QString accessButtonTitle() const;
    virtual QString accessDismissButtonTitle() const;

    void layoutSubviews() override;

private:
    void _setUp();
    void _addViews();
    void _setConstraints();
    void _updateFontsAndSizingForNewWindowSize();
    void _updateViewHeights();
    void _configureForButtons();
    void _setLabelText(const QString& text);
    void onEnableButtonTapped();
    void onDismissButtonTapped();

    QPointer<KTImageView> _icon;
    QPointer<KTLargeButton> _dismissButton;
    QPointer<KTView> _rule;
    KTSettingsObject* _userSettings;
    KTBasePermissionsViewDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;
    QPointer<KTLargeButton> _enableButton;
    QPointer<KTTextField> _viewLabel;
    QPointer<KTTextView> _titleLabel;
    QPointer<KTTextView> _subtitleLabel;
    QString _titleString;
    QString _subtitleString;
    QString _enableButtonTitle;
    bool _showDismissButton = false;
    bool _showActionButton = true;
    bool _laysOut = false;
    platform::Registration _layoutModeObservation;
};
