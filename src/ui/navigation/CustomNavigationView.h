#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "ui/navigation/NavigationStack.h"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace navigation_detail {
class SearchBar;
}  // namespace navigation_detail

// A navigation stack (NavigationStack) whose root screen has, under its large title, a search
// field that always stays in place (scrolling the content never hides it, and the content is not
// dimmed while the user types). A tap on the field (or Tab into it) starts a search, which takes
// the screen: the bar and the large title slide up out of sight, the field moves to the top with
// a Cancel button beside it, and the content gets their room. The search lasts until Cancel (or
// Escape in the search row), which empties the field and brings the title back, also animated.
// What the user types is reported through two closures given at creation: `onSearch` receives the
// whole text after every change (the clear button included), `onCancel` is called when the search
// is cancelled (the field is then empty and loses focus). The search text itself is kept by the
// owner, not here. Readers meet the field as "Search", described by the placeholder; Tab leads
// into it and on to its clear button and Cancel. Opening the window does not start a search: the
// field does not keep the window's first focus.
//
// Screens pushed on top get a standard bar with a back button named after the screen below. The
// view is for the GUI thread only.
class CustomNavigationView : public NavigationStack {
    Q_OBJECT
public:
    // `view` becomes the root screen (the navigation view takes ownership). An absent `title`
    // shows no title text; the title bar keeps its place.
    CustomNavigationView(QWidget* view, QString placeHolder, std::optional<QString> title,
                         std::function<void()> onCancel, std::function<void(const QString&)> onSearch,
                         QWidget* parent = nullptr);
    ~CustomNavigationView() override;

    // Re-applies the root screen's title and the search placeholder. The root content and the two
    // closures stay those given at creation.
    void update(QString placeHolder, std::optional<QString> title);
    using QWidget::update;

    QString placeHolder() const { return m_placeHolder; }

    QLineEdit* searchField() const;
    QAbstractButton* clearButton() const;
    QAbstractButton* cancelButton() const;
    // The search row (field and Cancel button).
    QWidget* searchBar() const;

    // Re-applies the texts and the colours of the current appearance.
    void refresh() override;

private:
    CustomNavigationView(QWidget* view, QString placeHolder, std::optional<QString> title,
                         std::function<void()> onCancel, std::function<void(const QString&)> onSearch,
                         navigation_detail::SearchBar* searchBar, QWidget* parent);

    QString m_placeHolder;
    std::function<void()> m_onCancel;
    std::function<void(const QString&)> m_onSearch;
    navigation_detail::SearchBar* m_searchBar = nullptr;
};
