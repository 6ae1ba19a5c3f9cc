#include "ui/lists/KeyedRowView.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

namespace {

// Rows are made this far beyond the visible part at least, even in a very low viewport.
constexpr int kMinimumReach = 200;
// The height assumed for rows not made yet while no row has been measured.
constexpr int kFirstEstimate = 44;
// Made rows this many reaches away from the visible part go; the gap between making and dropping
// keeps a row that goes back and forth at the edge from being made again and again.
constexpr int kDropReaches = 2;
// Making rows can change heights, which can bring more rows near: a few rounds settle it.
constexpr int kMaxPlacingRounds = 8;

// The widgets of `root` that Tab stops at, in the order they were made.
QList<QWidget*> focusablesOf(QWidget* root)
{
    QList<QWidget*> out;
    auto take = [&out](QWidget* widget) {
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && !widget->isWindow())
            out.append(widget);
    };
    take(root);
    for (QWidget* child : root->findChildren<QWidget*>())
        take(child);
    return out;
}

}  // namespace

KeyedRowViewBase::KeyedRowViewBase(KeyedListModelBase* model, QWidget* parent)
    : QScrollArea(parent), m_model(model), m_canvas(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a Tab stop itself, but it anchors the rows in the Tab chain and takes the arrow keys
    // once clicked.
    setFocusPolicy(Qt::ClickFocus);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    setWidget(m_canvas);
    m_canvas->setAutoFillBackground(false);
    m_canvas->installEventFilter(this);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &KeyedRowViewBase::relayout);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { onRowsInserted(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { onRowsRemoved(first, last); });
    connect(model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int end, const QModelIndex&, int destination) {
                onRowsMoved(start, end, destination);
            });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                onDataChanged(topLeft.row(), bottomRight.row());
            });
    connect(model, &QAbstractItemModel::modelReset, this, &KeyedRowViewBase::onModelReset);
    connect(model, &KeyedListModelBase::published, this, &KeyedRowViewBase::relayout);
    // A model that goes first takes its rows with it.
    connect(model, &QObject::destroyed, this, [this] {
        m_model = nullptr;
        dropRows();
        relayout();
    });
}

void KeyedRowViewBase::attach()
{
    if (m_model && m_model->count() > 0)
        onRowsInserted(0, m_model->count() - 1);
    relayout();
}

// ---- settings

void KeyedRowViewBase::setSectionHeaders(std::function<QWidget*(const QString&)> make)
{
    QList<QWidget*> gone;
    for (Slot& slot : m_sectionHeaders)
        gone.append(takeWidget(slot, false));
    m_sectionHeaders.clear();
    discard(gone);
    m_makeHeader = std::move(make);
    relayout();
}

void KeyedRowViewBase::setHeaderWidget(QWidget* widget)
{
    setEdgeWidget(m_header, widget);
}

void KeyedRowViewBase::setFooterWidget(QWidget* widget)
{
    setEdgeWidget(m_footer, widget);
}

void KeyedRowViewBase::setEdgeWidget(Slot& slot, QWidget* widget)
{
    if (slot.widget == widget)
        return;
    QWidget* old = takeWidget(slot, false);
    slot = Slot{};
    if (widget) {
        slot.widget = adopt(widget);
        slot.height = measure(widget);
        widget->show();
    }
    discard({old});
    m_focusChainStale = true;
    relayout();
}

void KeyedRowViewBase::setSpacing(int spacing)
{
    m_spacing = spacing;
    relayout();
}

void KeyedRowViewBase::setSectionSpacing(int spacing)
{
    m_sectionSpacing = spacing;
    relayout();
}

void KeyedRowViewBase::setListMargins(const QMargins& margins)
{
    m_margins = margins;
    relayout();
}

void KeyedRowViewBase::setMaximumRowWidth(int width)
{
    m_maxRowWidth = width;
    relayout();
}

void KeyedRowViewBase::setEstimatedRowHeight(int height)
{
    m_estimatedHeight = height;
    relayout();
}

// ---- queries and requests

QWidget* KeyedRowViewBase::rowWidgetAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].widget.data() : nullptr;
}

QWidget* KeyedRowViewBase::rowWidgetForKey(const QString& key) const
{
    return m_model ? rowWidgetAt(m_model->rowOfKey(key)) : nullptr;
}

QWidget* KeyedRowViewBase::sectionHeaderWidget(const QString& section) const
{
    const auto it = m_sectionHeaders.constFind(section);
    return it == m_sectionHeaders.cend() ? nullptr : it->widget.data();
}

int KeyedRowViewBase::madeRowCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Slot& slot) { return bool(slot.widget); }));
}

void KeyedRowViewBase::updateRows()
{
    for (int row = 0; row < m_rows.size(); ++row) {
        Slot& slot = m_rows[row];
        if (slot.widget && !slot.stub) {
            updateRow(slot.widget, row);
            remeasure(slot);
        }
    }
    m_focusChainStale = true;
    relayout();
}

void KeyedRowViewBase::refilter()
{
    for (int row = 0; row < m_rows.size(); ++row)
        m_rows[row].accepted = acceptsRow(row);
    relayout();
}

void KeyedRowViewBase::ensureRowVisible(int row)
{
    if (row < 0 || row >= m_rows.size() || !m_rows[row].accepted)
        return;
    if (!m_rows[row].widget)
        makeRowAt(row);
    // Far from the visible part until scrolled to, it must not go in between.
    m_pinned = m_rows[row].widget;
    relayout();
    // Scrolled to, the rows around it are made and their real heights replace the estimates:
    // while that settles, this row (not the topmost one in view) keeps its distance from the top,
    // so it stays where the scroll put it. A later round only follows what the canvas's end
    // allowed the round before.
    QScrollBar* bar = verticalScrollBar();
    m_scrollTarget = row;
    for (int round = 0; round < kMaxPlacingRounds; ++round) {
        const Slot& slot = m_rows[row];
        if (slot.y < 0)
            break;
        const int top = bar->value();
        int wanted = top;
        if (slot.y + slot.placedHeight > top + viewport()->height())
            wanted = slot.y + slot.placedHeight - viewport()->height();
        wanted = std::min(wanted, slot.y);  // a row taller than the view shows its top
        if (wanted == top || (wanted > top && top == bar->maximum()))
            break;
        bar->setValue(wanted);
    }
    m_scrollTarget = -1;
}

// ---- following the model

void KeyedRowViewBase::onRowsInserted(int first, int last)
{
    QList<Slot> added(last - first + 1);
    for (int row = first; row <= last; ++row)
        added[row - first].accepted = acceptsRow(row);
    m_rows.insert(first, added.size(), Slot{});
    std::move(added.begin(), added.end(), m_rows.begin() + first);
    changed();
}

void KeyedRowViewBase::onRowsRemoved(int first, int last)
{
    QList<QWidget*> gone;
    for (int row = first; row <= last; ++row)
        gone.append(takeWidget(m_rows[row], true));
    m_rows.remove(first, last - first + 1);
    discard(gone);
    changed();
}

void KeyedRowViewBase::onRowsMoved(int start, int end, int destination)
{
    const int n = end - start + 1;
    const int to = destination > start ? destination - n : destination;
    QList<Slot> moving(m_rows.begin() + start, m_rows.begin() + end + 1);
    m_rows.remove(start, n);
    m_rows.insert(to, n, Slot{});
    std::move(moving.begin(), moving.end(), m_rows.begin() + to);
    m_focusChainStale = true;
    changed();
}

void KeyedRowViewBase::onDataChanged(int first, int last)
{
    for (int row = first; row <= last && row < m_rows.size(); ++row) {
        Slot& slot = m_rows[row];
        slot.accepted = acceptsRow(row);
        if (slot.widget && !slot.stub) {
            updateRow(slot.widget, row);
            remeasure(slot);
            m_focusChainStale = true;
        } else if (!slot.widget) {
            slot.measured = false;  // its height may have changed with it
        }
    }
    changed();
}

void KeyedRowViewBase::onModelReset()
{
    dropRows();
    attach();
}

// A publish announces its steps one by one and then `published`; the column is placed once, then.
void KeyedRowViewBase::changed()
{
    if (!m_model || !m_model->isPublishing())
        relayout();
}

// ---- placing

// A request made while placing (by a scroll the placing made, or by a row's own functions) runs
// once that placing is done.
void KeyedRowViewBase::relayout()
{
    if (m_inLayout) {
        m_relayoutAgain = true;
        return;
    }
    m_inLayout = true;
    for (int round = 0; round < kMaxPlacingRounds; ++round) {
        m_relayoutAgain = false;
        placeKeepingView();
        if (!m_relayoutAgain)
            break;
    }
    m_inLayout = false;
}

void KeyedRowViewBase::placeKeepingView()
{
    QScrollBar* bar = verticalScrollBar();
    // What the user looks at stays put: the topmost row cut by or below the top edge keeps its
    // distance from it. At the very top, rows arriving above show instead.
    const int top = bar->value();
    int anchor = -1;
    int anchorY = 0;
    if (m_scrollTarget >= 0 && m_scrollTarget < m_rows.size() && m_rows[m_scrollTarget].y >= 0) {
        anchor = m_scrollTarget;
        anchorY = m_rows[anchor].y;
    } else if (top > 0) {
        for (int row = 0; row < m_rows.size(); ++row) {
            const Slot& slot = m_rows[row];
            if (slot.y >= 0 && slot.y + slot.placedHeight > top && (anchor < 0 || slot.y < anchorY)) {
                anchor = row;
                anchorY = slot.y;
            }
        }
    }
    settle();
    if (anchor >= 0 && m_rows[anchor].y >= 0 && m_rows[anchor].y != anchorY) {
        resizeCanvas();
        bar->setValue(top + m_rows[anchor].y - anchorY);
        settle();
    }
    dropFar();
    place(true);
    if (m_focusChainStale)
        chainFocus();
}

// Works out where everything goes and makes the rows that come near, until that holds; widgets
// are only touched once it does.
void KeyedRowViewBase::settle()
{
    for (int round = 0; round < kMaxPlacingRounds; ++round) {
        place(false);
        if (!makeNear())
            return;
    }
    place(false);
}

void KeyedRowViewBase::resizeCanvas()
{
    const QSize size(viewport()->width(), m_columnHeight);
    if (m_canvas->size() != size)
        m_canvas->resize(size);
}

// Gives every slot its place; with `apply`, moves, shows and hides the widgets to match.
void KeyedRowViewBase::place(bool apply)
{
    const int available = std::max(0, viewport()->width() - m_margins.left() - m_margins.right());
    const int rowWidth = m_maxRowWidth > 0 ? std::min(available, m_maxRowWidth) : available;
    if (rowWidth != m_rowWidth) {
        m_rowWidth = rowWidth;
        // Heights measured at another width no longer hold for rows not made.
        for (Slot& slot : m_rows)
            slot.measured = slot.measured && slot.widget;
        remeasureAll();
    }
    const int x = m_margins.left() + (available - rowWidth) / 2;
    int y = m_margins.top();
    bool anyPlaced = false;
    if (apply)
        m_columnOrder.clear();

    auto put = [&](Slot& slot, int height, int gap) {
        if (anyPlaced && height > 0)
            y += gap;
        slot.y = y;
        slot.placedHeight = height;
        if (QWidget* widget = slot.widget; widget && apply) {
            const QRect frame(x, y, rowWidth, height);
            if (widget->geometry() != frame)
                widget->setGeometry(frame);
            if (widget->isHidden())
                widget->show();
            m_columnOrder.append(widget);
        }
        y += height;
        anyPlaced = anyPlaced || height > 0;
    };
    auto leaveOut = [this, apply](Slot& slot) {
        slot.y = -1;
        if (QWidget* widget = slot.widget; widget && apply) {
            if (!widget->isHidden())
                widget->hide();
            m_columnOrder.append(widget);
        }
    };
    // The header and footer are the screen's to show or hide.
    auto putEdge = [&](Slot& slot) {
        if (slot.widget && !slot.widget->isHidden())
            put(slot, slot.height, m_sectionSpacing);
        else
            slot.y = -1;
    };

    putEdge(m_header);
    int rowGap = m_sectionSpacing;
    const int rows = int(m_rows.size());
    QSet<QString> sections;
    for (int first = 0; first < rows;) {
        const QString section = m_makeHeader ? m_model->sectionAt(first) : QString();
        int end = first + 1;
        while (end < rows && (!m_makeHeader || m_model->sectionAt(end) == section))
            ++end;
        if (!section.isEmpty() && !sections.contains(section)) {
            sections.insert(section);
            Slot& header = m_sectionHeaders[section];
            if (!header.widget)
                fill(header, m_makeHeader(section));
            const bool anyShown = std::any_of(m_rows.cbegin() + first, m_rows.cbegin() + end,
                                              [](const Slot& slot) { return slot.accepted; });
            if (anyShown) {
                put(header, header.height, m_sectionSpacing);
                rowGap = m_spacing;
            } else {
                leaveOut(header);
            }
        }
        for (int row = first; row < end; ++row) {
            Slot& slot = m_rows[row];
            if (!slot.accepted) {
                leaveOut(slot);
                continue;
            }
            put(slot, slot.widget || slot.measured ? slot.height : estimate(), rowGap);
            rowGap = m_spacing;
        }
        first = end;
    }
    for (auto it = m_sectionHeaders.begin(); it != m_sectionHeaders.end();) {
        if (sections.contains(it.key())) {
            ++it;
        } else {
            QWidget* gone = takeWidget(*it, false);
            it = m_sectionHeaders.erase(it);
            discard({gone});
        }
    }
    putEdge(m_footer);

    m_columnHeight = y + m_margins.bottom();
    if (apply)
        resizeCanvas();
}

// Makes the rows within reach of the visible part; true when it made any.
bool KeyedRowViewBase::makeNear()
{
    const int top = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int reach = std::max(height, kMinimumReach);
    const int from = top - reach;
    const int to = top + height + reach;
    bool made = false;
    for (int row = 0; row < m_rows.size(); ++row) {
        const Slot& slot = m_rows[row];
        if (slot.widget || slot.y < 0)
            continue;
        if (slot.y > to)
            break;
        if (slot.y + slot.placedHeight >= from)
            made = makeRowAt(row) || made;
    }
    return made;
}

// Drops the made rows far beyond reach of the visible part: a long list holds the widgets of a
// few screenfuls, wherever it stands. A dropped row keeps its measured height, so nothing moves,
// and is made again when it comes near. The row holding the focus stays.
void KeyedRowViewBase::dropFar()
{
    const int top = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int reach = kDropReaches * std::max(height, kMinimumReach);
    const int from = top - reach;
    const int to = top + height + reach;
    QWidget* focus = QApplication::focusWidget();
    QList<QWidget*> gone;
    for (Slot& slot : m_rows) {
        QWidget* widget = slot.widget;
        if (!widget || slot.y < 0 || (slot.y + slot.placedHeight >= from && slot.y <= to))
            continue;
        if (widget == m_pinned || (focus && widget->isAncestorOf(focus)) || widget == focus)
            continue;
        const int measured = slot.height;
        gone.append(takeWidget(slot, true));
        slot.height = measured;
        slot.measured = true;
    }
    if (gone.isEmpty())
        return;
    m_focusChainStale = true;
    discard(gone);
}

bool KeyedRowViewBase::makeRowAt(int row)
{
    if (m_rows[row].widget)
        return false;
    QWidget* made = makeRow(row);
    Slot& slot = m_rows[row];
    fill(slot, made);
    if (!slot.stub) {
        m_measuredSum += slot.height;
        ++m_measuredCount;
    }
    return true;
}

// Puts what a factory made into `slot`; for nothing made, an empty widget stands in.
void KeyedRowViewBase::fill(Slot& slot, QWidget* made)
{
    slot.stub = !made;
    slot.widget = adopt(made ? made : new QWidget);
    slot.height = measure(slot.widget);
    m_focusChainStale = true;
}

QWidget* KeyedRowViewBase::adopt(QWidget* widget)
{
    // Reparented, it is hidden until placed.
    if (widget->parentWidget() != m_canvas)
        widget->setParent(m_canvas);
    widget->ensurePolished();
    return widget;
}

int KeyedRowViewBase::measure(QWidget* widget) const
{
    const int width = std::max(0, m_rowWidth);
    int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    height = std::max(height, 0);
    return std::clamp(height, widget->minimumHeight(), std::max(widget->minimumHeight(), widget->maximumHeight()));
}

bool KeyedRowViewBase::remeasure(Slot& slot)
{
    if (!slot.widget)
        return false;
    const int height = measure(slot.widget);
    if (height == slot.height)
        return false;
    slot.height = height;
    return true;
}

bool KeyedRowViewBase::remeasureAll()
{
    bool changed = false;
    m_measuredSum = 0;
    m_measuredCount = 0;
    for (Slot& slot : m_rows) {
        changed = remeasure(slot) || changed;
        if (slot.widget && !slot.stub) {
            m_measuredSum += slot.height;
            ++m_measuredCount;
        }
    }
    for (Slot& slot : m_sectionHeaders)
        changed = remeasure(slot) || changed;
    changed = remeasure(m_header) || changed;
    changed = remeasure(m_footer) || changed;
    return changed;
}

int KeyedRowViewBase::estimate() const
{
    if (m_estimatedHeight > 0)
        return m_estimatedHeight;
    return m_measuredCount > 0 ? int(m_measuredSum / m_measuredCount) : kFirstEstimate;
}

// Takes a slot's widget out of it; it is discarded once the slots match the model again.
QWidget* KeyedRowViewBase::takeWidget(Slot& slot, bool isRow)
{
    QWidget* widget = slot.widget;
    if (widget && isRow && !slot.stub) {
        m_measuredSum -= slot.height;
        --m_measuredCount;
    }
    slot.widget = nullptr;
    return widget;
}

// Takes every row out of the column; their widgets go.
void KeyedRowViewBase::dropRows()
{
    QList<QWidget*> gone;
    for (Slot& slot : m_rows)
        gone.append(takeWidget(slot, true));
    m_rows.clear();
    discard(gone);
}

// Hiding a widget that holds the focus moves the focus on, which may scroll and so place the
// rows: the slots must be in order by then. A row's own button may be what published its
// removal, so it goes once that returns.
void KeyedRowViewBase::discard(const QList<QWidget*>& widgets)
{
    for (QWidget* widget : widgets) {
        if (widget) {
            widget->hide();
            widget->deleteLater();
        }
    }
}

// ---- keyboard

// The focusable widgets of the made rows follow the column's order in the Tab chain, right after
// the view.
void KeyedRowViewBase::chainFocus()
{
    m_focusChainStale = false;
    QWidget* previous = focusPolicy() == Qt::NoFocus ? nullptr : this;
    for (const QPointer<QWidget>& widget : std::as_const(m_columnOrder)) {
        if (!widget)
            continue;
        for (QWidget* focusable : focusablesOf(widget)) {
            if (previous)
                QWidget::setTabOrder(previous, focusable);
            previous = focusable;
        }
    }
}

int KeyedRowViewBase::rowOfWidget(const QWidget* widget) const
{
    while (widget && widget->parentWidget() != m_canvas)
        widget = widget->parentWidget();
    if (!widget)
        return -1;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].widget == widget)
            return row;
    }
    return -1;
}

// Makes the rows after (or before) `row` up to the first one with something to focus, or a
// viewport's height of rows without; true when it made any.
bool KeyedRowViewBase::makeTowards(int row, bool next)
{
    const int step = next ? 1 : -1;
    int passed = 0;
    bool made = false;
    for (int at = row + step; at >= 0 && at < m_rows.size(); at += step) {
        if (!m_rows[at].accepted)
            continue;
        made = makeRowAt(at) || made;
        QWidget* widget = m_rows[at].widget;
        if (!focusablesOf(widget).isEmpty())
            break;
        passed += m_rows[at].height;
        if (passed > viewport()->height())
            break;
    }
    return made;
}

bool KeyedRowViewBase::focusNextPrevChild(bool next)
{
    const int row = rowOfWidget(QApplication::focusWidget());
    if (row >= 0 && makeTowards(row, next))
        relayout();
    return QScrollArea::focusNextPrevChild(next);
}

// ---- events

bool KeyedRowViewBase::viewportEvent(QEvent* event)
{
    const bool handled = QScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        relayout();
    return handled;
}

// A made widget that asks for another size, or the header or footer shown or hidden, posts a
// layout request to the canvas; the column is placed again only if a height or a visibility
// really changed.
bool KeyedRowViewBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_canvas && event->type() == QEvent::LayoutRequest && !m_inLayout) {
        auto edgeToggled = [](const Slot& slot) {
            return slot.widget && slot.widget->isHidden() == (slot.y >= 0);
        };
        const bool heights = remeasureAll();
        // A row whose content changed may hold new controls (an ad bound late): they take their
        // place in the Tab chain.
        if (heights)
            m_focusChainStale = true;
        if (heights || edgeToggled(m_header) || edgeToggled(m_footer))
            relayout();
    }
    return QScrollArea::eventFilter(watched, event);
}
