#pragma once

#include "platform/ui/text/ParagraphStyle.h"
#include "platform/ui/text/TextView.h"
#include "toolkit/KTPlaceholderView.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <optional>

class KTTextViewDelegate;

// The multi-line plain-text view of the editor and the wrapping, self-sizing
// label of the other screens. Laid out with its width fixed by its
// neighbours, it keeps its height at that of its text (an empty text and a
// trailing line break each count as a line), up to `maximumNumberOfLines`
// lines. It shows a placeholder while empty and hands Return and Tab to its
// delegate. Its edits pass the text view's gate (platform::ui::TextView).
// Main thread only.
class KTTextView : public platform::ui::TextView {
    Q_OBJECT

public:
    // The name of the notification handed to controlTextDidChange.
    static const QString kDidChangeSelectionNotification;

    explicit KTTextView(QWidget* parent = nullptr);
    ~KTTextView() override;

    KTPlaceholderView* placeholderView() const { return _placeholderView; }
    // Puts the view in place of the current placeholder view, which is
    // destroyed: it becomes a subview pinned to every edge, owned by the text
    // view, showing the placeholder in the text view's font and placeholder
    // colour while the text is empty. A null view leaves no placeholder shown.
    void setPlaceholderView(KTPlaceholderView* placeholderView);

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTTextViewDelegate* ktDelegate() const;
    void setKtDelegate(KTTextViewDelegate* delegate);

    const QString& placeholder() const { return _placeholder; }
    void onSetPlacehoder(const QString& placeholder);
    const QColor& placeholderColor() const { return _placeholderColor; }
    void onSetPlaceholderColor(const QColor& color);

    // 0: no limit. Taken up at the next layout.
    unsigned maximumNumberOfLines() const { return _maximumNumberOfLines; }
    void setMaximumNumberOfLines(unsigned lines) { _maximumNumberOfLines = lines; }
    // The line height as a multiple of the font's size; 0 leaves the font's own.
    double lineHeightMultiplier() const { return _lineHeightMultiplier; }
    void onSetLineHeightMultiplier(double multiplier);
    // Whether Return and Shift-Return insert a line break.
    bool allowsReturn() const { return _allowsReturn; }
    void setAllowsReturn(bool allowsReturn) { _allowsReturn = allowsReturn; }
    // Whether clicks pass through to the views beneath.
    bool disableMouseEvents() const { return _disableMouseEvents; }
    void setDisableMouseEvents(bool disable);

    // The font of the text and of the placeholder.
    void setFont(const QFont& font);
    // Replaces the text in code; the placeholder follows at once, the height at the next layout.
    void setString(const QString& string);
    // The text, else the placeholder, else nothing.
    std::optional<QString> textOrPlaceholder() const;

    // The size of the text at the width, its line cap applied, in whole points.
    QSizeF sizeOfTextWithBounds(double width) const;
    // The rectangle of the text laid out at the width, capped at the line limit.
    QRectF _rectForText(const QString& text, const QFont& font, double width,
                        const std::optional<platform::ui::ParagraphStyle>& paragraphStyle) const;
    // The style the height is measured with: both line height limits at the multiplier times the point size.
    platform::ui::ParagraphStyle _paragraphStyle() const;

    // The size the laid-out text takes at the view's width.
    QSizeF intrinsicContentSize() const override;

protected:
    void layoutSubviews() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static QRectF _determineRectForText(const QString& text, const QFont& font, double width,
                                        const std::optional<platform::ui::ParagraphStyle>& paragraphStyle);
    // The width the text wraps at: the view's, or none before it has one.
    double _containerWidth() const;
    void _selectionDidChange();
    void _textDidChange();
    void _updatePlaceholderVisibility();
    void _installPlaceholderView(KTPlaceholderView* placeholderView);
    // Every line of the text as high as the measurement makes it, so that the view shows what it measured.
    void _applyLineHeight();

    QPointer<KTPlaceholderView> _placeholderView;
    KTTextViewDelegate* _ktDelegate = nullptr;
    QPointer<QObject> _ktDelegateObject;
    QString _placeholder;
    QColor _placeholderColor;
    unsigned _maximumNumberOfLines = 0;
    double _lineHeightMultiplier = 0;
    bool _allowsReturn = true;
    bool _disableMouseEvents = false;
    // Set while the text is set in code, which is no selection change of the user's.
    bool _settingString = false;
};
