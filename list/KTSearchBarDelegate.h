#pragma once

#include <QString>

class KTSearchBar;

// What the list's search bar reports.
class KTSearchBarDelegate {
public:
    virtual ~KTSearchBarDelegate() = default;

    // On every change of the text, with the text now shown.
    virtual void searchViewTextDidChange(KTSearchBar& bar, const QString& text) = 0;
    // Cancel was pressed; the text has already been reported empty.
    virtual void searchViewDidCancel(KTSearchBar& bar) = 0;
};
