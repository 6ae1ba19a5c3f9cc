#include "mail_ui/MailParts.h"

#include <QApplication>
#include <QStackedLayout>

#include "ui/accessibility/Accessibility.h"
#include "ui/motion/Animation.h"
#include "ui/view/Appearance.h"

namespace mailui {

QColor dividerColor()
{
    return withOpacity(systemColors().label.resolved(), 0.2);
}

Divider::Divider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), m_orientation(orientation)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
    view::followAppearance(this, [this] { update(); });
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Half a point: one pixel on a screen of twice the density.
    const qreal thickness = 0.5;
    if (m_orientation == Qt::Horizontal)
        p.fillRect(QRectF(0, (height() - thickness) / 2, width(), thickness), dividerColor());
    else
        p.fillRect(QRectF((width() - thickness) / 2, 0, thickness, height()), dividerColor());
}

void switchPage(QStackedLayout* pages, QWidget* next)
{
    QWidget* leaving = pages->currentWidget();
    if (leaving == next)
        return;
    const bool keyboard = a11y::keyboardFocusShown();
    QWidget* focused = QApplication::focusWidget();
    const bool focusLeaves = focused && leaving && leaving->isAncestorOf(focused);
    // Let go first, so hiding the page does not hand the focus on by itself.
    if (focusLeaves)
        focused->clearFocus();
    pages->setCurrentWidget(next);
    // The keyboard's focus goes to the first control of the page that came, not to a field.
    if (focusLeaves && keyboard)
        a11y::handFocus(nullptr, next);
}

}  // namespace mailui
