#pragma once

#include <QObject>

class QWidget;

// Tells the app where it stands from its window: the app enters the background when its window is
// hidden or minimised, and becomes active when the window is shown or restored again. Focus moving
// between windows or widgets changes nothing.
class WindowLifecycle : public QObject {
    Q_OBJECT
public:
    // Watches `window` for as long as both live. Until the window is first shown the app counts as
    // inactive, so the first showing is an activation like every later one.
    explicit WindowLifecycle(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    QWidget* m_window;
};
