#pragma once

#include "ui/lists/KeyedListModel.h"

#include <QHash>
#include <QMargins>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <utility>

class QEvent;

// A scrolling column of row widgets over a KeyedListModel: one widget per item identity, made by
// the screen's factory the first time its row comes near the visible part, then kept and filled
// in place by the screen's update function whenever its item changes. Rows are placed by hand on
// a canvas (no layout): a publish that changes nothing reaches the view as no signal at all, so
// nothing is made, deleted, moved or resized; one new item moves the made rows below it and
// makes one widget.
//
// - Lazy: rows are made when they come within one viewport height of the visible part (in either
//   direction), so a list of a thousand items makes a few dozen widgets until it is scrolled.
//   Made rows stay while they are near and go when they are more than two viewport heights
//   beyond that (or their item leaves the list): however long the list grows and wherever it is
//   scrolled, it holds a few screenfuls of widgets. A row that comes near again is made again.
//   Rows not made yet stand in with an estimated height (a dropped row with its last measured
//   one); the view keeps what the user looks at steady when real heights replace estimates and
//   when rows come or go above it (unless scrolled to the very top, where new rows show).
// - Filter: rows the filter rejects are hidden, not deleted; changing the filter makes at most
//   the rows that come into view for the first time.
// - Sections: with a header factory set, a header widget (made once per section name) stands
//   before each run of rows of the same non-empty section, and hides when the filter leaves no row
//   of its run. A section's rows should be adjacent: a section name gets one header, at its first run.
// - Header and footer widgets (a search field, a "no results" block, a suggestion strip) scroll
//   with the rows, above and below them; hiding one takes its place away.
// - Keyboard: the made rows' focusable widgets follow the list order in the Tab chain, right after
//   the view itself (inside a row in the order they were made); Tab and Shift+Tab from a row first
//   make the neighbouring rows, so every row is reached in turn, and scroll the focused one into
//   view. Rows keep the accessible names their factory gave them.
//
// Row widgets must not be deleted or reparented by the screen. GUI thread only.
class KeyedRowViewBase : public QScrollArea {
    Q_OBJECT
public:
    // Section headers: `make` gives the widget heading a section (made once per name).
    void setSectionHeaders(std::function<QWidget*(const QString& section)> make);
    // Widgets above and below the rows; the view takes them over. Null removes (and deletes) one.
    void setHeaderWidget(QWidget* widget);
    void setFooterWidget(QWidget* widget);
    QWidget* headerWidget() const { return m_header.widget; }
    QWidget* footerWidget() const { return m_footer.widget; }

    // Space between rows (and between a section header and its rows); default 8.
    void setSpacing(int spacing);
    // Space before a section header, after the header widget and before the footer; default 8.
    void setSectionSpacing(int spacing);
    // Space around the whole column, inside the scrolled area.
    void setListMargins(const QMargins& margins);
    // Rows no wider than this, centred (0: the full width).
    void setMaximumRowWidth(int width);
    // The height assumed for rows not made yet (0: the mean of the rows made so far).
    void setEstimatedRowHeight(int height);

    // Runs the update function again on every made row, for state read from outside the items
    // (the appearance, marks kept elsewhere).
    void updateRows();
    // Asks the filter again about every row (after what it reads has changed).
    void refilter();
    // Makes the row if needed and scrolls it whole into view (its top, when it is taller than
    // the view), however the rows made on the way change the heights around it.
    void ensureRowVisible(int row);

    // The made widget of a row or key, null while not made.
    QWidget* rowWidgetAt(int row) const;
    QWidget* rowWidgetForKey(const QString& key) const;
    QWidget* sectionHeaderWidget(const QString& section) const;
    int madeRowCount() const;

protected:
    KeyedRowViewBase(KeyedListModelBase* model, QWidget* parent);
    // For the typed view's constructor, once its functions are in place: takes the rows that the
    // model already holds.
    void attach();

    virtual QWidget* makeRow(int row) = 0;
    virtual void updateRow(QWidget* widget, int row) = 0;
    virtual bool acceptsRow(int row) const = 0;

    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One placed thing of the column: a row, a section header, the header or the footer.
    struct Slot {
        QPointer<QWidget> widget;
        int height = 0;  // measured, once made
        int y = -1;      // top at the last placing; -1 while not placed
        int placedHeight = 0;
        bool accepted = true;
        bool stub = false;  // the factory gave no widget: an empty one stands in, never updated
        bool measured = false;  // dropped once made: `height` is its measured height
    };

    void onRowsInserted(int first, int last);
    void onRowsRemoved(int first, int last);
    void onRowsMoved(int start, int end, int destination);
    void onDataChanged(int first, int last);
    void onModelReset();
    void changed();

    void relayout();
    void placeKeepingView();
    void settle();
    void place(bool apply);
    void resizeCanvas();
    bool makeNear();
    void dropFar();
    bool makeRowAt(int row);
    void fill(Slot& slot, QWidget* made);
    QWidget* adopt(QWidget* widget);
    int measure(QWidget* widget) const;
    bool remeasure(Slot& slot);
    bool remeasureAll();
    int estimate() const;
    void chainFocus();
    int rowOfWidget(const QWidget* widget) const;
    bool makeTowards(int row, bool next);
    QWidget* takeWidget(Slot& slot, bool isRow);
    void dropRows();
    static void discard(const QList<QWidget*>& widgets);
    void setEdgeWidget(Slot& slot, QWidget* widget);

    KeyedListModelBase* m_model;  // null once the model is gone
    QWidget* m_canvas;
    QList<Slot> m_rows;
    QHash<QString, Slot> m_sectionHeaders;
    QList<QPointer<QWidget>> m_columnOrder;  // made widgets in column order, at the last placing
    QPointer<QWidget> m_pinned;  // the row last scrolled to on request: not dropped
    int m_scrollTarget = -1;     // the row being scrolled to on request: it holds still while rows settle
    std::function<QWidget*(const QString&)> m_makeHeader;
    Slot m_header;
    Slot m_footer;

    int m_spacing = 8;
    int m_sectionSpacing = 8;
    QMargins m_margins;
    int m_maxRowWidth = 0;
    int m_estimatedHeight = 0;
    int m_rowWidth = -1;
    int m_columnHeight = 0;
    qint64 m_measuredSum = 0;
    int m_measuredCount = 0;

    bool m_inLayout = false;
    bool m_relayoutAgain = false;
    bool m_focusChainStale = false;
};

// The typed view. `make` builds a row's widget tree for an item; `update` fills it from the item,
// right after making and whenever the item changes (null: `make` fills it and rows never change).
// W is the row widget's type (QWidget when a list mixes kinds of rows).
template <class T, class W = QWidget>
class KeyedRowView : public KeyedRowViewBase {
public:
    using Make = std::function<W*(const T&)>;
    using Update = std::function<void(W&, const T&)>;
    using Filter = std::function<bool(const T&)>;

    KeyedRowView(KeyedListModel<T>* model, Make make, Update update, QWidget* parent = nullptr)
        : KeyedRowViewBase(model, parent), m_model(model), m_make(std::move(make)), m_update(std::move(update))
    {
        attach();
    }

    // Rows whose item `keep` rejects are hidden (null: every row shows).
    void setFilter(Filter keep)
    {
        m_filter = std::move(keep);
        refilter();
    }

    KeyedListModel<T>* model() const { return m_model; }  // null once the model is gone
    W* rowWidget(int row) const { return static_cast<W*>(rowWidgetAt(row)); }
    W* rowWidget(const QString& key) const { return static_cast<W*>(rowWidgetForKey(key)); }

protected:
    QWidget* makeRow(int row) override
    {
        W* widget = m_make(m_model->at(row));
        if (widget && m_update)
            m_update(*widget, m_model->at(row));
        return widget;
    }
    void updateRow(QWidget* widget, int row) override
    {
        if (m_update)
            m_update(*static_cast<W*>(widget), m_model->at(row));
    }
    bool acceptsRow(int row) const override { return !m_filter || m_filter(m_model->at(row)); }

private:
    QPointer<KeyedListModel<T>> m_model;
    Make m_make;
    Update m_update;
    Filter m_filter;
};
