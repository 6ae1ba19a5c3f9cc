#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/accessibility/Keys.h"

class QAbstractButton;
class QKeyEvent;

namespace modal {
// A dialog's keys (a11y::pressDialogKey in ui/accessibility/Keys.h), for overlays that answer them
// without a ModalLayer.
inline bool pressDialogKey(QWidget* dialog, QKeyEvent* event, QAbstractButton* defaultButton, QAbstractButton* cancelButton)
{
    return a11y::pressDialogKey(dialog, event, defaultButton, cancelButton);
}
}  // namespace modal

// A layer over the whole of its parent (view::fillParent) that takes every click, press and wheel
// turn reaching it, so nothing under it is reached, and that is modal for readers and the keyboard
// while it is shown (a11y::makeModal: a dialog to readers unless a subclass gives it another role).
// It paints nothing itself; overlays, alerts and sheets derive from it.
class ModalLayer : public QWidget {
    Q_OBJECT
public:
    explicit ModalLayer(QWidget* parent = nullptr);

    // Makes the layer answer a dialog's keys, wherever the focus stands inside it: Return and Enter
    // press `defaultButton` (none: the focused button; a focused button whose ring shows is pressed
    // itself), Escape presses `cancelButton` (none: Escape does nothing). Space keeps pressing the focused button. A button that is disabled or hidden
    // is not pressed. A layer not told so leaves these keys alone.
    void setKeyButtons(QAbstractButton* defaultButton, QAbstractButton* cancelButton);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointer<QAbstractButton> m_cancelButton;
    bool m_answersKeys = false;
};
