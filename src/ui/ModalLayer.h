#pragma once

#include <QWidget>

// A layer over the whole of its parent (view::fillParent) that takes every click, press and wheel
// turn reaching it, so nothing under it is reached, and that is modal for readers and the keyboard
// while it is shown (a11y::makeModal: a dialog to readers unless a subclass gives it another role).
// It paints nothing itself; overlays, alerts and sheets derive from it.
class ModalLayer : public QWidget {
    Q_OBJECT
public:
    explicit ModalLayer(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};
