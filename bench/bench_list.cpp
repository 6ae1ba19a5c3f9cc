// Publishing message-like items into the keyed row view, shown in a phone-sized window offscreen:
//
//   bench_list --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Each timed step is the publish plus the work it sets off on the GUI thread before the next
// frame: making, polishing and measuring rows, moving them, and the layout requests the rows and
// the list post (drained inside the timed region). The repaint of the window that follows is timed
// apart, as the "paint_us" counter (per iteration): it is the cards' own drawing, paid for any
// change that moves what shows, and it does not depend on the list.
// BM_FirstPublish   fills an empty, shown list.
// BM_SameAgain      publishes a list equal to the one shown (a separate copy, as a view model
//                   builds one at each refresh); the "rows_made" counter must stay 0.
// BM_OneNewOnTop    publishes the shown list with one new item at the top (the list is put back,
//                   untimed, between iterations).

#include "ui/lists/KeyedListModel.h"
#include "ui/lists/KeyedRowView.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

using bench::drain;
using bench::perIteration;
using bench::settleLayouts;

struct MessageItem {
    QString id;
    QString sender;
    QString text;
    QDateTime time;
    bool operator==(const MessageItem&) const = default;
};

// `count` items, newest first; every string its own copy, as a fresh parse gives.
QList<MessageItem> messages(int count, int newest = 0)
{
    static const char* const kSenders[] = {"Bankly", "Parcelo", "SMS24", "Pixelu", "Rideo", "Chatterly"};
    const QDateTime base(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
    QList<MessageItem> out;
    out.reserve(count);
    for (int i = newest; i < newest + count; ++i) {
        const QString sender = QString::fromLatin1(kSenders[qAbs(i) % int(std::size(kSenders))]);
        out.append({QStringLiteral("msg-%1").arg(i), sender,
                    QStringLiteral("%1: your verification code is %2. Never share it with anyone.")
                        .arg(sender)
                        .arg(100000 + (qAbs(i) * 7919) % 900000),
                    base.addSecs(-60LL * i)});
    }
    return out;
}

int g_rowsMade = 0;

// The row: the sender and the text over each other, and a copy button.
class MessageCard : public QWidget {
public:
    MessageCard()
    {
        ++g_rowsMade;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        auto* column = new QVBoxLayout;
        m_sender = new QLabel(this);
        m_text = new QLabel(this);
        for (QLabel* label : {m_sender, m_text})
            label->setTextFormat(Qt::PlainText);
        m_text->setWordWrap(true);
        column->addWidget(m_sender);
        column->addWidget(m_text);
        row->addLayout(column, 1);
        m_copy = new QPushButton(QStringLiteral("Copy"), this);
        row->addWidget(m_copy);
    }

    void fill(const MessageItem& item)
    {
        m_sender->setText(item.sender + QStringLiteral(" · ") + item.time.toString(QStringLiteral("HH:mm")));
        m_text->setText(item.text);
        m_copy->setAccessibleName(QStringLiteral("Copy the message of ") + item.sender);
    }

private:
    QLabel* m_sender;
    QLabel* m_text;
    QPushButton* m_copy;
};

using MessageList = KeyedRowView<MessageItem, MessageCard>;

struct Screen {
    QWidget window;
    KeyedListModel<MessageItem> model{[](const MessageItem& item) { return item.id; }};
    MessageList* list;

    Screen()
    {
        window.resize(390, 844);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        list = new MessageList(
            &model, [](const MessageItem&) { return new MessageCard; },
            [](MessageCard& card, const MessageItem& item) { card.fill(item); }, &window);
        list->setSpacing(6);
        list->setListMargins(QMargins(16, 24, 16, 50));
        column->addWidget(list);
        window.show();
        drain();
    }

    // The nanoseconds of the publish and its layout work; the repaint after it adds to `paintNs`.
    qint64 timedPublish(const QList<MessageItem>& items, qint64* paintNs = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        model.publish(items);
        settleLayouts();
        const qint64 ns = timer.nsecsElapsed();
        timer.restart();
        drain();
        if (paintNs)
            *paintNs += timer.nsecsElapsed();
        return ns;
    }
};

void BM_FirstPublish(benchmark::State& state)
{
    const QList<MessageItem> items = messages(int(state.range(0)));
    int made = 0;
    qint64 paint = 0;
    for (auto _ : state) {
        auto screen = std::make_unique<Screen>();
        g_rowsMade = 0;
        state.SetIterationTime(double(screen->timedPublish(items, &paint)) / 1e9);
        made = g_rowsMade;
    }
    state.counters["rows_made"] = made;
    state.counters["paint_us"] = perIteration(paint);
}
BENCHMARK(BM_FirstPublish)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SameAgain(benchmark::State& state)
{
    const int n = int(state.range(0));
    Screen screen;
    screen.timedPublish(messages(n));
    // Two equal lists of separate strings, published by turns: each publish compares every item.
    const QList<MessageItem> copies[2] = {messages(n), messages(n)};
    g_rowsMade = 0;
    int turn = 0;
    qint64 paint = 0;
    for (auto _ : state)
        state.SetIterationTime(double(screen.timedPublish(copies[turn ^= 1], &paint)) / 1e9);
    state.counters["rows_made"] = g_rowsMade;
    state.counters["paint_us"] = perIteration(paint);
}
BENCHMARK(BM_SameAgain)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_OneNewOnTop(benchmark::State& state)
{
    const int n = int(state.range(0));
    Screen screen;
    const QList<MessageItem> shown = messages(n);
    const QList<MessageItem> withNew = messages(n + 1, -1);
    screen.timedPublish(shown);
    int made = 0;
    qint64 paint = 0;
    for (auto _ : state) {
        g_rowsMade = 0;
        state.SetIterationTime(double(screen.timedPublish(withNew, &paint)) / 1e9);
        made = g_rowsMade;
        screen.timedPublish(shown);
    }
    state.counters["rows_made"] = made;
    state.counters["paint_us"] = perIteration(paint);
}
BENCHMARK(BM_OneNewOnTop)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
