#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "ui/navigation/PhoneWindow.h"

class QAbstractButton;
class QLabel;

namespace navigation_detail {
class Page;
class TitleArea;
}  // namespace navigation_detail

// A push/pop navigation stack with a phone's navigation bar. The root screen stands under a large
// title; each screen pushed on top gets a standard bar with its title centred and a back button
// ("chevron.backward" and the title of the screen below) that pops it. Screens slide in from the
// trailing edge and out to it. Readers meet the back button as "Back" and Tab reaches it; Escape
// inside a pushed screen presses it. A root screen without a title shows readers no empty title.
// A screen pushed or popped while the focus was in the stack takes it: the first control of the
// pushed screen, and on a pop the control that pushed it (else the first control of the screen
// that shows again).
//
// Screens inside the stack find it with enclosing(), to push their details or to set the root
// title. The view is for the GUI thread only.
class NavigationStack : public QWidget, public NavigationContainer {
    Q_OBJECT
public:
    // `root` becomes the root screen (the stack takes ownership; null gives an empty one). An
    // absent `title` shows no title text; the title row keeps its place.
    explicit NavigationStack(QWidget* root, std::optional<QString> title = std::nullopt, QWidget* parent = nullptr);
    ~NavigationStack() override;

    // The root screen's large title, also the back title of the first pushed screen.
    std::optional<QString> title() const { return m_title; }
    void setTitle(std::optional<QString> title);
    // Whether the root screen's bar and large title are slid away (or on their way out).
    bool isTitleBarHidden() const { return m_titleBarHidden; }

    // Puts `item` (a screen's toolbar button; the stack takes ownership) at the trailing end of the
    // root screen's bar, above the large title, in place of the one there (deleted). Null removes
    // it. Its owner shows and hides it.
    void setRootTrailingItem(QWidget* item);
    QWidget* rootTrailingItem() const { return m_rootTrailingItem; }

    // Shows `screen` on top (the stack takes ownership), titled `title`, sliding in from the
    // trailing edge.
    void push(QWidget* screen, QString title);
    // Removes the top screen (deleted once it has slid out). The root screen is never removed.
    void pop();

    // The screen on top: the last pushed screen, or the root screen.
    QWidget* visibleView() const override;
    QWidget* rootView() const;
    // How many screens are on the stack, the root included.
    int depth() const { return static_cast<int>(m_stack.size()); }

    // The parts of the bar, for tests and for callers that place things relative to them.
    QLabel* largeTitleLabel() const { return m_largeTitle; }
    // The back button of the top screen, or null at the root.
    QAbstractButton* backButton() const;
    // The standard title of the top screen, or null at the root.
    QLabel* screenTitleLabel() const;

    // Re-applies the titles and the colours of the current appearance.
    virtual void refresh();

    // The stack `widget` stands in (itself included), or null.
    static NavigationStack* enclosing(const QWidget* widget);

protected:
    // The same, with `belowTitle` (owned by the stack) placed under the large title of the root
    // screen: a search row, say.
    NavigationStack(QWidget* root, std::optional<QString> title, QWidget* belowTitle, QWidget* parent);

    // Slides the root screen's bar and large title up out of sight, animated, or brings them back;
    // what stands under the title (the search row) and the root screen move up and down with them.
    void setTitleBarHidden(bool hidden);

    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        navigation_detail::Page* page = nullptr;
        QWidget* screen = nullptr;
        QString title;
        QPointer<QWidget> opener;  // what had the focus when the screen was pushed from the keyboard
    };

    QString backTitleFor(int index) const;
    static void letGoOfFocusIn(QWidget* page);
    // The focus widget when it lies inside `area`, else null.
    static QWidget* focusIn(const QWidget* area);

    std::optional<QString> m_title;
    navigation_detail::TitleArea* m_titleArea = nullptr;
    bool m_titleBarHidden = false;
    QWidget* m_rootBar = nullptr;
    QPointer<QWidget> m_rootTrailingItem;
    QLabel* m_largeTitle = nullptr;
    QList<Entry> m_stack;
};
