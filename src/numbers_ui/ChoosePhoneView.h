#pragma once

#include <QWidget>

#include "numbers/Records.h"
#include "numbers_ui/NumbersEnvironment.h"
#include "ui/view/Binding.h"

class CountryLink;
class CountryListView;
class DottedMapHeader;

// The first screen of a user who has no number yet: the hub's countries in their continent
// sections over the dotted maps (laid over the whole window, bars included, not only this view),
// under the hint "No wories, you can change it later.", narrowed by the search text of the
// navigation view it stands in (`searchTerm`). A tap on a country opens its
// numbers in first-setup mode, where a tap on a number takes it at once. While there are no
// countries it shows the spinner, the error notice or the offline notice, with their retry (see
// CountryListView). The screen starts no fetch of its own.
class ChoosePhoneView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMapMaximumWidth = 600;
    static constexpr qreal kMapOpacity = 0.7;

    ChoosePhoneView(NumbersEnvironment env, Binding<QString> searchTerm, QWidget* parent = nullptr);

    CountryListView* countryList() const { return m_list; }
    DottedMapHeader* map() const { return m_map; }
    QWidget* hintLine() const { return m_hint; }
    // The country tapped last, and whether its numbers are pushed.
    CountryLink* link() const { return m_link; }

    // What a tap on a country's card does: the country is kept, then its numbers are pushed.
    void openCountry(const Country& country);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeMap();

    NumbersEnvironment m_env;
    Binding<QString> m_searchTerm;
    CountryLink* m_link = nullptr;
    QWidget* m_background = nullptr;
    DottedMapHeader* m_map = nullptr;
    QWidget* m_hint = nullptr;
    CountryListView* m_list = nullptr;
};
