#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Whether a view is on screen, and word of every change. A view is on screen while
//   - it is shown, and so is every view it lies in (a page of a stacked layout that is not the
//     current one is hidden, and so is everything on it: a tab that is not selected, a closed card);
//   - its window is shown and not minimised;
//   - neither it nor any view it lies in is marked clear (setClear: an overlay faded out to
//     nothing, which is shown but draws nothing).
// Every animation, video and repeating poll of a view follows this: it runs while its view is on
// screen, and rests while it is not, waking nothing until the view shows again. GUI thread only.
class OnScreen : public QObject {
    Q_OBJECT

public:
    // The watcher of `view`: made on first use as a child of the view and shared by everyone who
    // asks, so a view is watched once however many things follow it.
    static OnScreen* of(QWidget* view);

    // Calls `apply(onScreen)` now, and again on every change while `context` lives.
    static void follow(QWidget* view, QObject* context, std::function<void(bool)> apply);

    // Whether `view` is on screen, worked out now.
    static bool check(const QWidget* view);

    // Marks `view` as drawn clear (nothing in it shows although it is shown) or not. While it is,
    // neither it nor anything in it is on screen.
    static void setClear(QWidget* view, bool clear);
    static bool isClear(const QWidget* view);

    QWidget* view() const { return m_view; }
    bool isOnScreen() const { return m_onScreen; }

signals:
    void changed(bool onScreen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OnScreen(QWidget* view);
    // Works the state out again and tells of a change.
    void reevaluate();
    // Watches the window the view is in now (it changes when the view or a parent is moved).
    void watchWindow();

    QWidget* m_view;
    QPointer<QWidget> m_window;
    bool m_onScreen = false;
};
