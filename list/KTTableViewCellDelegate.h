#pragma once

class KTButton;
class KTTableViewCell;
class QMouseEvent;

// What a reminder row of the list asks of the list.
class KTTableViewCellDelegate {
public:
    virtual ~KTTableViewCellDelegate() = default;

    // The row's options button was pressed, with the press.
    virtual void didRequestOptionsForCell(KTTableViewCell& cell, KTButton& optionButton, QMouseEvent& event) = 0;
};
