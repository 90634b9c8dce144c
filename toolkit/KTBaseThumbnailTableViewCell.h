#pragma once

#include "platform/ui/table/TableCellView.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <type_traits>
#include <utility>

class KTImageView;
class KTTextField;
class KTView;

// A table row with a round picture beside a title and an optional subtitle,
// which can highlight itself while the mouse is over it. Main thread only.
//
// Made in two phases by make<T>(): addViews and addConstraints run after the
// subclass's constructor, so its overrides are the ones that run.
class KTBaseThumbnailTableViewCell : public platform::ui::TableCellView {
    Q_OBJECT

public:
    template <typename T, typename... Args> static std::unique_ptr<T> make(Args&&... args)
    {
        static_assert(std::is_base_of_v<KTBaseThumbnailTableViewCell, T>);
        std::unique_ptr<T> cell(new T(std::forward<Args>(args)...));
        KTBaseThumbnailTableViewCell& base = *cell;
        base.addViews();
        base.addConstraints();
        base.updateTrackingAreas();
        return cell;
    }
    ~KTBaseThumbnailTableViewCell() override;

    KTTextField* cellTitle() const { return _cellTitle; }
    KTTextField* cellSubtitle() const { return _cellSubtitle; }
    KTImageView* thumbnailView() const { return _thumbnailView; }
    KTView* rule() const { return _rule; }

    // NO at creation; hides or shows the subtitle and asks for layout.
    bool showSubtitle() const { return _showSubtitle; }
    void onSetShowSubtitle(bool show);
    // NO at creation; repaints and recolours the texts.
    bool mouseEntered() const { return _mouseEntered; }
    void onSetMouseEntered(bool entered);

    // Whether the row follows the mouse; NO in the base.
    virtual bool showsHoverState() const;
    // Starts a tracking pass not hovered, for rows that show the hover state.
    virtual void updateTrackingAreas();
    // Hovered: title and subtitle white; else title "#333333", subtitle "#686868".
    virtual void updateViewForMouseState();

protected:
    KTBaseThumbnailTableViewCell();

    virtual void addViews();
    // Overrides call it first.
    virtual void addConstraints();

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPointer<KTTextField> _cellTitle;
    QPointer<KTTextField> _cellSubtitle;
    QPointer<KTImageView> _thumbnailView;
    QPointer<KTView> _rule;
    bool _showSubtitle = false;
    bool _mouseEntered = false;
};
