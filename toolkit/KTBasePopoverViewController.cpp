/*
 * Builds a popover's root widget on demand, places one content widget in it and remembers who
 * hosts the popover. Asking for the view drives everything: the root is stored through setView,
 * then the set-up steps run against it. Widgets are held through QPointer, so a root deleted
 * elsewhere reads as null.
 */
#include "toolkit/KTBasePopoverViewController.h"

#include "platform/ui/view/View.h"
#include "toolkit/KTBasePopoverViewControllerDelegate.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace {

using platform::ui::Attribute;
using platform::ui::View;


// Popovers stay light whatever the desktop's colour scheme.
void applyLightAppearance(QWidget& widget)
{
    widget.setPalette(QApplication::style()->standardPalette());
}

} // namespace

KTBasePopoverViewController::KTBasePopoverViewController() = default;

KTBasePopoverViewController::~KTBasePopoverViewController()
{
    delete _view.data();
}

KTBasePopoverViewControllerDelegate* KTBasePopoverViewController::popoverDelegate() const
{
    return _popoverDelegateObject ? _popoverDelegate : nullptr;
}

void KTBasePopoverViewController::setPopoverDelegate(KTBasePopoverViewControllerDelegate* delegate)
{
    _popoverDelegate = delegate;
    // A delegate that is not a QObject casts to null here, so popoverDelegate() returns null for
    // it even while it lives.
    _popoverDelegateObject = dynamic_cast<QObject*>(delegate);
}

QWidget* KTBasePopoverViewController::view()
{
    if (!_view) {
        // loadView must have stored a root by the time it returns, because viewDidLoad
        // dereferences _view.
        loadView();
        viewDidLoad();
    }
    return _view;
}

void KTBasePopoverViewController::loadView()
{
    setView(new QWidget);
}

void KTBasePopoverViewController::setView(QWidget* view)
{
    _view = view;
}

void KTBasePopoverViewController::viewDidLoad()
{
    applyLightAppearance(*_view);
    addViews();
    addConstraints();
    configureAccessibilityValues();
}

void KTBasePopoverViewController::addViews()
{
    _contentView = new QWidget;
    applyLightAppearance(*_contentView);
    View::of(*_view).addSubview(View::of(*_contentView));
}

void KTBasePopoverViewController::addConstraints()
{
    View& root = View::of(*_view);
    View& content = View::of(*_contentView);
    content.pin(Attribute::Top, root);
    content.pin(Attribute::Bottom, root);
    content.pin(Attribute::CenterX, root);
    // A root 400 wide gives content 328 wide, with 36 free on either side.
    content.pin(Attribute::Width, root, 0, kContentWidthFraction);
}

void KTBasePopoverViewController::configureAccessibilityValues() {}
