#pragma once

#include "toolkit/KTSearchTextField.h"
#include "toolkit/KTView.h"

#include <QPointer>

class KTButton;
class KTSearchBarDelegate;

// The list's search bar: a search field and a Cancel button at its right,
// the field as wide as the rest leaves. Main thread only.
class KTSearchBar : public KTView {
public:
    static constexpr double kCancelGap = 6;

    explicit KTSearchBar(QWidget* parent = nullptr);

    KTSearchTextField* searchField() const { return _searchField; }
    KTButton* cancelButton() const { return _cancelButton; }

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTSearchBarDelegate* delegate() const;
    void setDelegate(KTSearchBarDelegate* delegate);

    // Clears the field (reporting the empty text), then reports the cancel.
    void onCancel();
    // Empties the field and reports the empty text.
    void onClear();

protected:
    void layoutSubviews() override;

private:
    void _addViews();
    void _setConstraints();
    void _textDidChange();

    QPointer<KTSearchTextField> _searchField;
    QPointer<KTButton> _cancelButton;
    KTSearchBarDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;
};
