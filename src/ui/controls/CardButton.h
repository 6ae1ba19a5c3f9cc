#pragma once

#include <QAbstractButton>

// A button that its subclass draws whole: a card or a row that is one control. It shows the
// pointing hand, takes the keyboard focus by Tab (a tap does not move the focus), and Space,
// Enter and Return press it (the app's key rule, ui/accessibility/Accessibility.h). Readers meet a button named
// by its text unless it is named otherwise. Text from outside the app goes into its accessible
// name, not into setText(), which would read an "&" in it as a keyboard shortcut.
class CardButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CardButton(QWidget* parent = nullptr);
};
