#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "ui/Extensions.h"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace navigation_detail {
class SearchBar;
class Page;
}  // namespace navigation_detail

// A push/pop navigation stack whose root screen has a large title and, under it, a search field
// that always stays in place (scrolling the content never hides it, and the content is not dimmed
// while the user types). What the user types is reported through two closures given at creation:
// `onSearch` receives the whole text after every change (the clear button included), `onCancel`
// is called when the field's Cancel button is tapped (the field is then empty and loses focus).
// The search text itself is kept by the owner, not here.
//
// Screens pushed on top get a standard bar with a back button named after the screen below. The
// view is for the GUI thread only.
class CustomNavigationView : public QWidget, public NavigationContainer {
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

    // Shows `screen` on top (the navigation view takes ownership), titled `title`, sliding in from
    // the trailing edge.
    void push(QWidget* screen, QString title);
    // Removes the top screen (deleted once it has slid out). The root screen is never removed.
    void pop();

    // The screen on top: the last pushed screen, or the root content.
    QWidget* visibleView() const override;
    // How many screens are on the stack, the root included.
    int depth() const { return static_cast<int>(m_stack.size()); }

    QString placeHolder() const { return m_placeHolder; }
    std::optional<QString> title() const { return m_title; }

    // The parts of the bar, for tests and for callers that place things relative to them.
    QLabel* largeTitleLabel() const;
    QLineEdit* searchField() const;
    QAbstractButton* clearButton() const;
    QAbstractButton* cancelButton() const;
    // The search row (field and Cancel button).
    QWidget* searchBar() const;
    // The back button of the top screen, or null at the root.
    QAbstractButton* backButton() const;
    // The standard title of the top screen, or null at the root.
    QLabel* screenTitleLabel() const;

    // Re-applies the texts and the colours of the current appearance.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        navigation_detail::Page* page = nullptr;
        QWidget* screen = nullptr;
        QString title;
    };

    QString backTitleFor(int index) const;

    QWidget* m_view = nullptr;
    QString m_placeHolder;
    std::optional<QString> m_title;
    std::function<void()> m_onCancel;
    std::function<void(const QString&)> m_onSearch;

    QLabel* m_largeTitle = nullptr;
    navigation_detail::SearchBar* m_searchBar = nullptr;
    QList<Entry> m_stack;
};
