#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

// The system's spinning progress indicator, with an optional line of text under it in the
// caption style: what a screen shows while it waits for something to load. The spinner turns
// while the view is shown (it stands still while animations are off). Readers meet a progress
// indicator named by the text.
class ProgressView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpinnerSide = 22;

    explicit ProgressView(const QString& label = QString(), QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }
    // The step the spinner stands at, 0 to 11.
    int step() const { return m_step; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    QLabel* m_label = nullptr;
    QWidget* m_spinner = nullptr;
    QTimer* m_timer = nullptr;
    int m_step = 0;
};
