#pragma once

#include "platform/ui/text/AttributedString.h"
#include "platform/ui/view/View.h"

#include <QPointer>
#include <QPushButton>

#include <cstdint>
#include <memory>
#include <optional>

class KTButtonDelegate;
class QMouseEvent;

// How a button behaves and shows its state.
enum class KTButtonType {
    // Pressed while held, with no state of its own.
    MomentaryPushIn,
    // A check box with its title beside it; a click flips it.
    Switch,
    // On or off, showing the alternate title (when it has one) while on; a click flips it.
    Toggle,
};

// A button that reports its clicks and right clicks to a delegate; without
// one it behaves as a plain push button, right clicks included. It carries
// an integer tag for its target, a title and an alternate title, either
// plain or attributed (font, kerning, colour); the alternate one is shown
// while the button is on.
class KTButton : public QPushButton, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTButton(QWidget* parent = nullptr);
    ~KTButton() override;

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTButtonDelegate* ktDelegate() const;
    void setKtDelegate(KTButtonDelegate* delegate);

    // MomentaryPushIn at creation. Switch and Toggle make the button checkable.
    KTButtonType buttonType() const { return _buttonType; }
    void setButtonType(KTButtonType type);

    // 0 at creation.
    std::int64_t tag() const { return _tag; }
    void setTag(std::int64_t tag) { _tag = tag; }

    // The plain titles; setting one drops the attributed title of that kind.
    QString title() const { return _title.string(); }
    void setTitle(const QString& title);
    QString alternateTitle() const { return _alternateTitle ? _alternateTitle->string() : QString(); }
    void setAlternateTitle(const QString& title);
    // The button shows the string in the title's font (or its own), with its
    // kerning and colour (or its own text colour).
    const platform::ui::AttributedString& attributedTitle() const { return _title; }
    void setAttributedTitle(const platform::ui::AttributedString& title);
    std::optional<platform::ui::AttributedString> attributedAlternateTitle() const { return _alternateTitle; }
    void setAttributedAlternateTitle(const platform::ui::AttributedString& title);
    // The title the button shows now: the alternate one while on, when it has one.
    const platform::ui::AttributedString& shownTitle() const;

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _applyTitle();
    QRectF _switchBoxRect() const;

    KTButtonDelegate* _ktDelegate = nullptr;
    QPointer<QObject> _ktDelegateObject;
    // The press of the left button being tracked, handed to the delegate at its release.
    std::unique_ptr<QMouseEvent> _pressEvent;
    KTButtonType _buttonType = KTButtonType::MomentaryPushIn;
    std::int64_t _tag = 0;
    platform::ui::AttributedString _title;
    std::optional<platform::ui::AttributedString> _alternateTitle;
    // Whether the titles above are the button's: set once a title is given
    // through them, so that buttons titled with setText() keep their text.
    bool _hasTitles = false;
    // The button's own font and text colour while a shown title replaces them.
    std::optional<QFont> _plainFont;
    std::optional<QPalette> _plainPalette;
};
