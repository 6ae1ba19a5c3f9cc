#pragma once

#include <QList>
#include <QWidget>

#include <optional>

#include "identity/IdentityRecords.h"
#include "ui/view/Binding.h"

class GradientCapsuleButton;
class PlainLabel;
class LottieView;
class QAbstractButton;
class QLabel;

// The card of a social-security-number check: a check-mark badge, the verdict in green (at most
// two lines), the five values of the result on one line each, and "DONE", which empties the bound
// result. While the binding is empty the card shows nothing and takes no room. It keeps nothing
// of a result after it has been emptied.
class SSNIsValidAlertView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    static constexpr int kLabelWidth = 110;

    explicit SSNIsValidAlertView(Binding<std::optional<ValidSSN>> ssnValidItem, QWidget* parent = nullptr);

    PlainLabel* verdictLabel() const { return m_verdict; }
    // The five rows' labels and values, in order.
    const QList<QLabel*>& rowLabels() const { return m_labels; }
    const QList<PlainLabel*>& rowValues() const { return m_values; }
    QAbstractButton* doneButton() const;
    LottieView* badgeAnimation() const { return m_animation; }

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Binding<std::optional<ValidSSN>> m_ssnValidItem;
    QWidget* m_badge = nullptr;
    LottieView* m_animation = nullptr;
    PlainLabel* m_verdict = nullptr;
    QWidget* m_divider = nullptr;
    QList<QLabel*> m_labels;
    QList<PlainLabel*> m_values;
    GradientCapsuleButton* m_done = nullptr;
};
