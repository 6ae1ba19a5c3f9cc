#pragma once

#include <QWidget>

#include "ui/view/Binding.h"

class QAbstractButton;
class QLineEdit;

namespace searchbar_detail {
class Box;
}

// The search field at the top of the country picker: a rounded field with the placeholder
// "Phone Code or Country...", a magnifier at its leading edge and, while the user is editing, a
// clear button at its trailing edge. Typing writes `text` at every keystroke; the return key does
// nothing. A tap on the field (or Tab into it) starts the editing, a tap also gives one soft
// haptic. The clear button first empties the text and keeps the editing going; pressed on an
// empty field it ends the editing, lets the keyboard go and hides itself. Readers meet the field
// as "Search", described by the placeholder, and the button as "Clear text".
class SearchBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 46;
    static constexpr int kCornerRadius = 12;
    static constexpr int kTextInset = 32;  // 7 + 25 from the leading edge
    static constexpr int kIconInset = 10;

    explicit SearchBar(Binding<QString> text, QWidget* parent = nullptr);

    bool isEditing() const { return m_isEditing; }
    QLineEdit* field() const { return m_field; }
    QAbstractButton* clearButton() const { return m_clear; }

    // Re-applies the colours of the appearance in force.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setEditing(bool editing);
    void clear();
    void layoutParts();

    Binding<QString> m_text;
    searchbar_detail::Box* m_box = nullptr;
    QWidget* m_icon = nullptr;
    QLineEdit* m_field = nullptr;
    QAbstractButton* m_clear = nullptr;
    bool m_isEditing = false;
};
