/*
 * Draws a column of text samples in a widget and checks the pixels against rectangles measured
 * beforehand. The widget's constructor measures each sample and stores where it belongs; painting
 * lays the same text out again at the same width and draws it there. The test grabs the widget as
 * an image, saves it for people to look at, and scans it for dark pixels using the stored
 * rectangles. Text drawn wider than it was measured, or shifted sideways, shows up as ink beside
 * its rectangle.
 */
#include "platform/ui/text/FontCatalog.h"
#include "platform/ui/text/TextLayout.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QWidget>

#include <vector>

namespace {

using namespace platform::ui;

constexpr int kSampleWidth = 420;
constexpr double kMargin = 20;
constexpr double kGap = 14;
// Antialiased glyph edges may reach just past the measured line.
constexpr int kInkTolerance = 1;

struct Sample {
    AttributedString text;
    double width;
    QRectF placed; // where the sample's bounding rectangle lies in the widget
};

QFont face(const char* name, double size)
{
    return *FontCatalog::system().font(QString::fromLatin1(name), size);
}

AttributedString styled(const QString& string, const QFont& font, const QColor& color, ParagraphStyle style = {})
{
    AttributedString text(string);
    text.setFont(font);
    text.setForegroundColor(color);
    text.setParagraphStyle(style);
    return text;
}

// The interface's text styles, each drawn at its measured place with that
// place outlined, so a look shows whether measuring and drawing agree.
class SampleView : public QWidget {
public:
    SampleView()
    {
        const QColor ink(0x33, 0x33, 0x33);
        const QColor purple(0x82, 0x69, 0xa8);
        const double column = kSampleWidth - 2 * kMargin;
        ParagraphStyle centred;
        centred.alignment = TextAlignment::Center;
        centred.lineHeightMultiple = 1.25;
        ParagraphStyle tail;
        tail.lineBreakMode = LineBreakMode::TruncatingTail;

        AttributedString caps = AttributedString::allCapsLabel(QStringLiteral("Tomorrow, 9:00 AM"), purple);
        caps.setFont(face("AvenirNext-Regular", 11));

        add(styled(QStringLiteral("Light 26 — Water the plants"), face("AvenirNext-Light", 26), ink), column);
        add(styled(QStringLiteral("Regular 22 — Water the plants"), face("AvenirNext-Regular", 22), ink), column);
        add(styled(QStringLiteral("Medium 16 — Water the plants"), face("AvenirNext-Medium", 16), ink), column);
        add(styled(QStringLiteral("DemiBold 16 — Water the plants"), face("AvenirNext-DemiBold", 16), ink), column);
        add(styled(QStringLiteral("Bold 16 — Water the plants"), face("AvenirNext-Bold", 16), ink), column);
        add(styled(QStringLiteral("Italic 15 — and the ones on the balcony"), face("AvenirNext-Italic", 15), ink),
            column);
        add(caps, column);
        add(styled(QStringLiteral("Allow notifications so that reminders reach you on time, even while the window "
                                  "is closed."),
                   face("AvenirNext-Regular", 13), ink, centred),
            column);
        add(styled(QStringLiteral("A title far too long to fit on one line of the card, so its tail is cut off and "
                                  "ends in an ellipsis"),
                   face("AvenirNext-Regular", 13), ink, tail),
            column);
        add(styled(QStringLiteral("Supercalifragilisticexpialidocious"), face("AvenirNext-DemiBold", 15), ink), 120);
        // Comes after the last sample, since each one pushes _bottom down and the height depends
        // on it.
        setFixedSize(kSampleWidth, static_cast<int>(_bottom + kMargin));
    }

    const std::vector<Sample>& samples() const { return _samples; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        for (const Sample& sample : _samples) {
            painter.setPen(QColor(0xdd, 0xe6, 0xf5));
            painter.drawRect(sample.placed);
            // The origin is the column's left edge, not the rectangle's: a centred sample's
            // rectangle already includes the offset that the layout applies while drawing, and
            // starting from it would shift the text twice.
            TextLayout(sample.text, sample.width).draw(painter, QPointF(kMargin, sample.placed.top()));
        }
    }

private:
    void add(const AttributedString& text, double width)
    {
        const QRectF bounds = TextLayout::boundingRect(text, width);
        // Uses _bottom before it is advanced, so the first sample starts at the margin of 20 and
        // each later one 14 below the one before.
        _samples.push_back({text, width, bounds.translated(kMargin, _bottom)});
        _bottom += bounds.height() + kGap;
    }

    std::vector<Sample> _samples;
    double _bottom = kMargin;
};

bool isInk(QRgb pixel)
{
    // Dark text and the purple label count, with red values of 0x33 and 0x82 below 0xb0; the pale
    // outline, with 0xdd and 0xe6, and the white ground do not, so outlines are not taken for
    // glyphs.
    return qRed(pixel) < 0xb0 || qGreen(pixel) < 0xb0;
}

TEST(TextSampleTest, DrawnTextStaysInsideItsMeasuredRectangle)
{
    SampleView view;
    const QImage shot = view.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QDir(QStringLiteral(TEXT_SAMPLE_DIR)).filePath(QStringLiteral("text-styles.png"))));

    for (const Sample& sample : view.samples()) {
        SCOPED_TRACE(sample.text.string().toStdString());
        const QRect allowed =
            sample.placed.toAlignedRect().adjusted(-kInkTolerance, -kInkTolerance, kInkTolerance, kInkTolerance);
        // Spans the full width of the image over the sample's own rows, so ink to the left or
        // right is caught. The gap of 14 keeps the neighbouring samples out of these rows.
        const QRect band(0, allowed.top(), shot.width(), allowed.height());
        int inside = 0;
        int outside = 0;
        // QRect's bottom and right are the last pixels inside, hence the inclusive comparisons.
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x <= band.right(); ++x) {
                if (isInk(shot.pixel(x, y))) {
                    ++(allowed.contains(x, y) ? inside : outside);
                }
            }
        }
        EXPECT_GT(inside, 0) << "the text is drawn";
        EXPECT_EQ(outside, 0) << "no glyph beside its measured place";
    }
}

} // namespace
