/*
 * Turns hexadecimal strings into colours, derives darker or more saturated ones, and puts a colour
 * into a widget's palette. Parsing cannot fail: scanHex gathers digits into one 32-bit number, 0
 * when there are none, and shifts and masks split it into red, green and blue. No function here
 * keeps state.
 */
#include "toolkit/KTColor.h"

#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace {

constexpr double kComponentMaximum = 255.0;
constexpr int kHexBase = 16;
constexpr int kRedShift = 16;
constexpr int kGreenShift = 8;
constexpr std::uint32_t kComponentMask = 0xff;

// Gives -1 for anything but an ASCII hexadecimal digit, which scanHex takes as the end of the
// number.
int hexDigitValue(QChar character)
{
    const char16_t c = character.unicode();
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// Digits beyond 32 bits wrap, as an unsigned 32-bit scan keeps the low bits.
std::uint32_t scanHex(const QString& string, qsizetype from)
{
    std::uint32_t value = 0;
    for (qsizetype i = from; i < string.size(); ++i) {
        const int digit = hexDigitValue(string.at(i));
        if (digit < 0) {
            break;
        }
        // Each digit moves the earlier ones up four bits: "7f" gives 7, then 7 * 16 + 15 = 127.
        value = value * kHexBase + static_cast<std::uint32_t>(digit);
    }
    return value;
}

} // namespace

QColor KTColor::colorFromHexString(const QString& hexString)
{
    return colorFromHexString(hexString, 1.0);
}

QColor KTColor::colorFromHexString(const QString& hexString, double alpha)
{
    // Reading starts at index 1, so "7f73a1" without a leading mark loses its 7 and is read as
    // 0x0f73a1. An empty string gives 0, which is black.
    const std::uint32_t value = scanHex(hexString, 1);
    return QColor::fromRgbF(static_cast<float>(((value >> kRedShift) & kComponentMask) / kComponentMaximum),
                            static_cast<float>(((value >> kGreenShift) & kComponentMask) / kComponentMaximum),
                            static_cast<float>((value & kComponentMask) / kComponentMaximum),
                            static_cast<float>(alpha));
}

QColor KTColor::slightlyDarkerColorWithIncrement(const QColor& color, double increment)
{
    const auto lowered = [increment](float component) {
        return static_cast<float>(std::max(0.0, component - increment));
    };
    return QColor::fromRgbF(lowered(color.redF()), lowered(color.greenF()), lowered(color.blueF()), color.alphaF());
}

QColor KTColor::saturateColorWithIncrement(const QColor& color, double increment)
{
    const QColor hsv = color.toHsv();
    const float saturation = hsv.hsvSaturationF();
    // The increment is a share of the way left to full saturation: 0.4 with an increment of 0.5
    // becomes 0.4 + 0.6 * 0.5 = 0.7. The clamp holds the result in range for increments outside 0
    // to 1.
    const auto saturated = static_cast<float>(std::clamp(saturation + (1.0 - saturation) * increment, 0.0, 1.0));
    return QColor::fromHsvF(hsv.hsvHueF(), saturated, hsv.valueF(), hsv.alphaF());
}

void KTColor::setTextColor(QWidget& widget, const QColor& color, QPalette::ColorRole role)
{
    // Edits a copy of the widget's own palette, so its other roles keep their colours.
    QPalette palette = widget.palette();
    palette.setColor(role, color);
    widget.setPalette(palette);
}
