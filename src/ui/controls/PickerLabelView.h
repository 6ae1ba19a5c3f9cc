#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

// Height and corner radius of the identity generator's controls (menu faces, fields).
inline constexpr double identityControlHeight = 40;
inline constexpr double identityControlCornerRadius = 10;

// The face of a menu: the current choice in bold caption type inside a rounded, shadowed box,
// and the menu's title under it. It has no action of its own; the menu around it has.
class PickerLabelView : public QWidget {
    Q_OBJECT
public:
    PickerLabelView(QString title, QString selection, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString selection() const { return m_selection; }
    void setTitle(const QString& title);
    void setSelection(const QString& selection);

    // The box's fill in the appearance in force: the card colour when light, a faint wash of the
    // label colour when dark.
    static QColor boxColor();

    // The box that shows the choice, in this view's coordinates.
    QRect boxGeometry() const;

    // Re-applies the texts and the colours of the appearance in force.
    void refresh();

private:
    QString m_title;
    QString m_selection;
    QWidget* m_box = nullptr;
    QLabel* m_titleLabel = nullptr;
};
