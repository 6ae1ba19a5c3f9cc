#pragma once

#include <QPointer>
#include <QWidget>


class CopyViewModel;

// The "Copied to clipboard!" toast. The view is an overlay that covers its parent and lets every
// mouse event through; it shows nothing while the model's `copied` is false, and the toast at the
// top centre while it is true. The toast fades in and out in place, along a spring. Readers are
// told of every copy: the toast is an alert named by its text (announcer()), said anew at each
// copy while this view is on screen and not covered by an overlay.
class CopiedView : public QWidget {
    Q_OBJECT
    // How far the toast is in, which is its opacity: 0 gone, 1 fully shown (a spring may pass
    // either end a little).
    Q_PROPERTY(qreal presence READ presence WRITE setPresence)

public:
    static inline const QString kText = QStringLiteral("Copied to clipboard!");
    static constexpr int kPadding = 10;
    // The gap above the toast when there is no system bar to keep clear of.
    static constexpr int kDefaultTopInset = 8;

    CopiedView(CopyViewModel* copyVM, QWidget* parent);

    CopyViewModel* copyVM() const { return m_model; }

    // Space kept free above the toast (a system bar, a notch); the default suits a desktop window.
    void setTopInset(int inset);
    int topInset() const { return m_topInset; }

    qreal presence() const { return m_presence; }
    void setPresence(qreal presence);

    // Where the toast stands when fully shown, in this view's coordinates.
    QRect toastRect() const;

    // What readers meet while the toast shows: an alert over the toast, named by its text.
    QWidget* announcer() const { return m_announcer; }

    // Follows the model's flag, with the spring.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize toastSize() const;
    void announce();

    QPointer<CopyViewModel> m_model;
    QWidget* m_announcer = nullptr;
    bool m_shown = false;
    qreal m_presence = 0;
    int m_topInset = kDefaultTopInset;
};
