/*
 * Shows the number history as a card of rows, one per entry, and turns a tap on an entry into
 * values in the bindings it was given. A KeyedListModel keyed by keyOf holds the entries published
 * from the RequestViewModel. A KeyedRowView makes a HistoryRow per entry and fills it through
 * setEntry, and markCardEdges then marks the first and last rows so they round the card's corners.
 * Taps go through tapEntry. The host presents what the bindings ask for and changes the dismiss
 * binding, on which the view pops itself off its navigation stack.
 */
#include "settings_ui/HistoryView.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/Fonts.h"
#include "core/StringEx.h"
#include "core/Theme.h"
#include "numbers/RequestViewModel.h"
#include "numbers_ui/NumberQuota.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/assets/Assets.h"
#include "ui/effects/CustomBackgroundView.h"
#include "ui/view/Geometry.h"
#include "ui/accessibility/Focus.h"
#include "ui/navigation/NavigationStack.h"
#include "ui/effects/Shapes.h"

namespace {

constexpr int kSidePadding = 16;
constexpr int kCornerRadius = 10;
constexpr int kClockSide = 9;

// Identifies an entry across publishes: the time to six decimals, the country name and the number,
// joined by the 0x1f control character so one field's text cannot run into the next. Entries alike
// in all three share a key.
QString keyOf(const History& entry)
{
    const QChar sep(0x1f);
    return QString::number(entry.time, 'f', 6) + sep + entry.country.name + sep + HistoryView::numberOf(entry);
}

QFont timeFont()
{
    return systemFont(8, QFont::Light);
}

}  // namespace

// ---- HistoryRow

HistoryRow::HistoryRow(QWidget* parent) : CardButton(parent)
{
    setFixedHeight(kHeight);
}

void HistoryRow::setEntry(const History& entry)
{
    m_entry = entry;
    // The number is shown through the country's format, with 'X' passed as the mask character; an
    // entry with no number gives an empty text, which the reader name replaces with "No number".
    m_number = StringEx::applyingMask(HistoryView::numberOf(entry), entry.country.format, QLatin1Char('X'));
    m_time = relativeTimeText(entry.time);
    a11y::name(this, m_number.isEmpty() ? tr("No number") : m_number,
               entry.country.name + QStringLiteral(", ") + m_time);
    update();
}

void HistoryRow::setCardEdges(bool first, bool last)
{
    // Repaints only when an edge actually changes, since markCardEdges calls this for every row on
    // each refresh.
    if (first == m_first && last == m_last)
        return;
    m_first = first;
    m_last = last;
    update();
}

QSize HistoryRow::sizeHint() const
{
    return {320, kHeight};
}

void HistoryRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The card: rounded where this row opens or closes it.
    const QRectF box(rect());
    // Only the first and last rows round their corners, so consecutive rows read as one card; a
    // lone row is both and gets all four.
    RoundedCorner::Corners corners;
    if (m_first)
        corners |= RoundedCorner::topLeft | RoundedCorner::topRight;
    if (m_last)
        corners |= RoundedCorner::bottomLeft | RoundedCorner::bottomRight;
    const QPainterPath card = RoundedCorner{kCornerRadius, corners}.path(box);
    p.fillPath(card, themeColors().cardColor.resolved());
    if (isDown())
        p.fillPath(card, withOpacity(systemColors().gray.resolved(), 0.2));
    // Every row but the last draws a half-pixel hairline along its bottom, from the side padding
    // to the right edge, which is what separates the rows.
    if (!m_last) {
        const QRectF line(kSidePadding, height() - 0.5, width() - kSidePadding, 0.5);
        p.fillRect(line, systemColors().separator.resolved());
    }

    // The country's symbol and the number, then the time at the trailing end.
    const QColor label = systemColors().label.resolved();
    p.setPen(label);
    p.setFont(styleFont(TextStyle::Body));
    const QFontMetrics body = p.fontMetrics();
    int x = kSidePadding;
    const QString icon = m_entry.country.icon;
    p.drawText(QRect(x, 0, body.horizontalAdvance(icon) + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, icon);
    x += body.horizontalAdvance(icon) + (icon.isEmpty() ? 0 : 8);

    const QFontMetrics small(timeFont());
    const int timeWidth = small.horizontalAdvance(m_time);
    // The trailing end is laid out right to left: the time against the right padding, a 3-pixel
    // gap, then the clock. For width 320 and a 40-pixel time, timeLeft is 264 and clockLeft 252.
    const int timeLeft = width() - kSidePadding - timeWidth;
    const int clockLeft = timeLeft - 3 - kClockSide;
    p.setFont(timeFont());
    p.drawText(QRect(timeLeft, 0, timeWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_time);
    const qreal dpr = std::max<qreal>(view::pixelRatio(p), 2);
    const QPixmap clock = assets::symbol(QStringLiteral("clock.arrow.circlepath"), label, QSize(kClockSide, kClockSide), dpr);
    if (!clock.isNull())
        p.drawPixmap(QRect(clockLeft, (height() - kClockSide) / 2, kClockSide, kClockSide), clock);

    p.setFont(styleFont(TextStyle::Body));
    // The number gets the room between its start and 8 pixels before the clock, never negative,
    // elided on the right. With a 20-pixel symbol, x is 16 + 20 + 8 = 44 and room is 252 - 8 - 44
    // = 200.
    const int room = std::max(0, clockLeft - 8 - x);
    p.drawText(QRect(x, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               body.elidedText(m_number, Qt::ElideRight, room));

    a11y::paintFocusRing(p, this, box, kCornerRadius, themeColors().accentColor.resolved());
}


// ---- HistoryView

HistoryView::HistoryView(RequestViewModel* requestVM, Binding<std::optional<History>> selectedHistoryItem,
                         Binding<bool> showLimitAlert, Binding<bool> confirmationSheet,
                         Binding<bool> currentNumberAlert, Binding<bool> dismiss, QWidget* parent)
    : QWidget(parent),
      m_requestVM(requestVM),
      m_selectedHistoryItem(std::move(selectedHistoryItem)),
      m_showLimitAlert(std::move(showLimitAlert)),
      m_confirmationSheet(std::move(confirmationSheet)),
      m_currentNumberAlert(std::move(currentNumberAlert)),
      m_dismiss(std::move(dismiss))
{
    auto* background = new CustomBackgroundView(std::nullopt, this);
    view::fillParent(background);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_model = new KeyedListModel<History>(keyOf, this);
    m_list = new KeyedRowView<History, HistoryRow>(
        m_model,
        [this](const History&) {
            // The row reads its entry at click time rather than capturing it, so a row refilled by
            // setEntry taps the entry it now shows.
            auto* row = new HistoryRow;
            connect(row, &QAbstractButton::clicked, this, [this, row] { tapEntry(row->entry()); });
            return row;
        },
        [this](HistoryRow& row, const History& entry) {
            row.setEntry(entry);
            const QString key = keyOf(entry);
            // Edges are compared by key against the model's current first and last entries;
            // markCardEdges sets them again by index after each publish.
            row.setCardEdges(key == m_model->keyAt(0), key == m_model->keyAt(m_model->count() - 1));
        });
    m_list->setAccessibleName(tr("History"));
    m_list->setSpacing(0);
    m_list->setListMargins(QMargins(kSidePadding, kSidePadding, kSidePadding, kSidePadding));
    m_list->setMaximumRowWidth(600);
    m_list->setEstimatedRowHeight(HistoryRow::kHeight);
    column->addWidget(m_list);

    if (m_requestVM)
        connect(m_requestVM, &RequestViewModel::historyListChanged, this, &HistoryView::refresh);
    // Settings says so once a number has been taken from here.
    m_dismiss.watch(this, [this] {
        // Pops only when this view is the one showing, so a change while another screen is on top,
        // or outside any stack, does nothing.
        if (NavigationStack* stack = NavigationStack::enclosing(this); stack && stack->visibleView() == this)
            stack->pop();
    });
    refresh();
}

HistoryRow* HistoryView::row(int index) const
{
    return m_list->rowWidget(index);
}

QString HistoryView::numberOf(const History& entry)
{
    // The number record wins over the plain number text; with neither the result is empty, which
    // tapEntry treats as nothing to take.
    if (entry.phoneNumber)
        return entry.phoneNumber->number;
    return entry.number.value_or(QString());
}

PhoneNumber HistoryView::phoneOf(const History& entry)
{
    if (entry.phoneNumber)
        return *entry.phoneNumber;
    return PhoneNumber(numberOf(entry), WebsiteService::SMS24);
}

void HistoryView::refresh()
{
    if (m_requestVM)
        m_model->publish(m_requestVM->historyList());
    // Adding or removing entries changes which rows are first and last, so edges are set again
    // after every publish.
    markCardEdges();
}

void HistoryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The times are relative to now.
    m_list->updateRows();
    markCardEdges();
}

void HistoryView::markCardEdges()
{
    const int last = m_model->count() - 1;
    // For an empty model last is -1 and the loop does nothing; indexes without a row widget are
    // skipped.
    for (int index = 0; index <= last; ++index) {
        if (HistoryRow* widget = row(index))
            widget->setCardEdges(index == 0, index == last);
    }
}

void HistoryView::tapEntry(const History& entry)
{
    const QString number = numberOf(entry);
    // An entry without a number has nothing to take.
    if (number.isEmpty())
        return;
    // Tapping the number already in use only raises the current-number alert and leaves the
    // selection untouched.
    const std::optional<PhoneNumber> current = m_requestVM ? m_requestVM->currentNumber() : std::nullopt;
    if (current && current->number == number) {
        m_currentNumberAlert.set(true);
        return;
    }
    // The selection is stored before any flag is set, because the host reads it when its
    // confirmation flag fires.
    m_selectedHistoryItem.set(entry);
    // TakeAtOnce and ConfirmationSheet both lead to the confirmation sheet here; only LimitAlert
    // differs.
    switch (numberTapOutcome(false)) {
    case NumberTapOutcome::LimitAlert:
        m_showLimitAlert.set(true);
        break;
    case NumberTapOutcome::TakeAtOnce:
    case NumberTapOutcome::ConfirmationSheet:
        m_confirmationSheet.set(true);
        break;
    }
}
