#pragma once

#include "platform/ui/view/View.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <cstdint>

// An integer count: a field showing it and, beside the field, up and down
// arrows. The arrows and the Up and Down keys in the field step it by one,
// typing in the field replaces it. Whatever it is given, set or typed, it
// holds a value within its range: text that is no number reads as 0, text
// with a sign or out of range reads as the nearest bound, and the field then
// shows the value held. Main thread only.
class KTStepper : public QWidget, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTStepper(QWidget* parent = nullptr);
    ~KTStepper() override;

    // The count field, a child of the stepper.
    QLineEdit* countField() const { return _countField; }

    // 0 to 99 at creation, like a platform stepper; a new range clamps the value.
    std::int64_t minValue() const { return _minValue; }
    std::int64_t maxValue() const { return _maxValue; }
    void setRange(std::int64_t minimum, std::int64_t maximum);

    std::int64_t integerValue() const { return _value; }
    // Clamps the value to the range and shows it; valueChanged is not emitted.
    void setIntegerValue(std::int64_t value);

    // The user's changes; each ends with valueChanged.
    void stepUp();
    void stepDown();
    // The count of the text as typed: its leading integer (after white space,
    // with its sign), 0 when it starts with none, clamped to the range.
    void takeValueFromText(const QString& text);

    // The leading integer of the text, saturated at the 64-bit bounds; 0 when none.
    static std::int64_t integerValueOfText(const QString& text);

    QSize sizeHint() const override;

signals:
    // After each change the user made by arrow, key or typing, also when the value stayed.
    void valueChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRectF _arrowsRect() const;
    void _showValue();

    QPointer<QLineEdit> _countField;
    std::int64_t _minValue = 0;
    std::int64_t _maxValue = 99;
    std::int64_t _value = 0;
};
