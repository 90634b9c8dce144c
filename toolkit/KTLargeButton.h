#pragma once

#include "platform/ui/text/AttributedString.h"
#include "platform/ui/view/View.h"

#include <QPushButton>
#include <QString>

#include <cstdint>

// The look of a KTLargeButton: 0 (and any value other than 1 and 2) a
// "#f2f2f2" fill with a grey title, 1 white with a "#f2f2f2" outline and a
// grey title, 2 a "#595572" fill with a white title.
using KTLargeButtonType = std::uint64_t;

// The large rounded action button of the permission cards and prompts: a
// rounded rectangle under an all-caps, letter-spaced, centred title.
class KTLargeButton : public QPushButton, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTLargeButton(QWidget* parent = nullptr);

    const QString& buttonLabel() const { return _buttonLabel; }
    // Stores the label and builds the title from it in the type's colour.
    void onSetButtonLabel(const QString& label);

    KTLargeButtonType largeButtonType() const { return _largeButtonType; }
    // Stores the type and lays the button out at once; a title already built
    // is built again in the new type's colour, whichever was set first.
    void onSetButtonType(KTLargeButtonType type);

    // The title as drawn: empty until a label is set.
    const platform::ui::AttributedString& attributedTitle() const { return _attributedTitle; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _rebuildTitle();
    void _layoutNow();

    QString _buttonLabel;
    KTLargeButtonType _largeButtonType = 0;
    platform::ui::AttributedString _attributedTitle;
};
