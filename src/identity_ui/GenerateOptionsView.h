#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include "identity/GeneratorOptions.h"
#include "identity/IdentityRecords.h"
#include "ui/view/Binding.h"

class PickerLabelView;
class QLabel;
class QMenu;

namespace options_detail {
class GenderSegment;
}

// The gender choice of the options sheet: three segments, Random, Male and Female, each with its
// gender's icon near its leading edge in the accent colour. A tap on a segment (its icon included)
// chooses it. For the keyboard it is one tab stop; Left and Right move the choice. Readers meet a
// group named "Gender" whose three buttons mark the chosen one.
class GenderPicker : public QWidget {
    Q_OBJECT
public:
    explicit GenderPicker(Binding<FakeGender> selection, QWidget* parent = nullptr);

    QAbstractButton* segment(FakeGender gender) const;
    void refresh();

    QSize sizeHint() const override { return {300, 32}; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Binding<FakeGender> m_selection;
    QList<options_detail::GenderSegment*> m_segments;
};

// A menu's face on the options sheet: a PickerLabelView (the choice over the menu's title) that
// opens its menu of plain items when tapped. Readers meet a menu button named by the title, its
// description the current choice.
class OptionMenuButton : public QAbstractButton {
    Q_OBJECT
public:
    OptionMenuButton(const QString& title, QWidget* parent = nullptr);

    PickerLabelView* face() const { return m_face; }
    QMenu* menu() const { return m_menu; }
    void setSelection(const QString& selection);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_title;
    PickerLabelView* m_face = nullptr;
    QMenu* m_menu = nullptr;
};

// The options of the Identity tab: the title "Customize Your Identity", the gender choice, and two
// menus, the name set (all 38, in table order) and the country (the countries of the chosen set).
// It keeps no state: it edits the tab's three selections through its bindings, and whenever the
// name set changes to another value, the country becomes that set's first country.
class GenerateOptionsView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Customize Your Identity");
    static constexpr int kSpacing = 30;

    GenerateOptionsView(Binding<FakeGender> genederSelection, Binding<FakeNameSet> nameSetSelection,
                        Binding<FakeCountry> countrySelection, QWidget* parent = nullptr);

    // The namespace the title is matched in: it turns into the results title there.
    void setNameSpace(QWidget* space);

    QLabel* titleLabel() const { return m_title; }
    GenderPicker* genderPicker() const { return m_gender; }
    OptionMenuButton* nameSetMenu() const { return m_nameSetMenu; }
    OptionMenuButton* countryMenu() const { return m_countryMenu; }

    void refresh();

private:
    void nameSetChanged();
    void rebuildCountryItems();

    Binding<FakeGender> m_genderSelection;
    Binding<FakeNameSet> m_nameSetSelection;
    Binding<FakeCountry> m_countrySelection;
    FakeNameSet m_shownNameSet;
    QLabel* m_title = nullptr;
    GenderPicker* m_gender = nullptr;
    OptionMenuButton* m_nameSetMenu = nullptr;
    OptionMenuButton* m_countryMenu = nullptr;
};
