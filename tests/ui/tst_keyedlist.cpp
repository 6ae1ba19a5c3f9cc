// The keyed list: a publish announces only its difference from the list in place, and the row view
// keeps one widget per identity, makes rows only near the visible part, filters without remaking,
// and keeps the rows in list order for the eye and for the Tab key.

#include "support/Screenshot.h"
#include "ui/lists/KeyedListModel.h"
#include "ui/lists/KeyedRowView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

struct Item {
    QString id;
    QString text;
    QString section;
    bool operator==(const Item&) const = default;
};

// Items written as "id" or "id:text" or "id:text@section", blank-separated; the text is the id
// when not given.
QList<Item> parse(const QString& spec)
{
    QList<Item> out;
    for (const QString& word : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Item item;
        QString rest = word;
        const qsizetype at = rest.indexOf(QLatin1Char('@'));
        if (at >= 0) {
            item.section = rest.mid(at + 1);
            rest.truncate(at);
        }
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        item.id = colon >= 0 ? rest.left(colon) : rest;
        item.text = colon >= 0 ? rest.mid(colon + 1) : rest;
        out.append(item);
    }
    return out;
}

QList<Item> numbered(int count, int from = 0)
{
    QList<Item> out;
    for (int i = from; i < from + count; ++i)
        out.append({QStringLiteral("m%1").arg(i), QStringLiteral("Message %1").arg(i), {}});
    return out;
}

using Model = KeyedListModel<Item>;

Model* newModel(QObject* parent = nullptr)
{
    return new Model([](const Item& item) { return item.id; }, parent);
}

// A copy of the model's rows kept from its signals alone, the way a view keeps one: at each signal
// it reads only the rows the signal names.
struct Replica {
    QStringList keys;
    QStringList texts;

    explicit Replica(Model& model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                         [this, &model](const QModelIndex&, int first, int last) {
                             for (int row = first; row <= last; ++row) {
                                 keys.insert(row, model.keyAt(row));
                                 texts.insert(row, model.at(row).text);
                             }
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                         [this](const QModelIndex&, int first, int last) {
                             keys.remove(first, last - first + 1);
                             texts.remove(first, last - first + 1);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &model,
                         [this, &model](const QModelIndex&, int start, int end, const QModelIndex&, int destination) {
                             QVERIFY(start == end);
                             const int to = destination > start ? destination - 1 : destination;
                             keys.move(start, to);
                             texts.move(start, to);
                             QCOMPARE(keys.at(to), model.keyAt(to));
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                         [this, &model](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                             for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                                 texts[row] = model.at(row).text;
                         });
    }
};

// "first-last" for each signal, comma-separated: the rows named by `first` and `last` arguments
// (row numbers, or indexes for dataChanged).
QString ranges(const QSignalSpy& spy, int first, int last)
{
    auto rowOf = [](const QVariant& arg) {
        return arg.canConvert<QModelIndex>() ? arg.value<QModelIndex>().row() : arg.toInt();
    };
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out.append(QStringLiteral("%1-%2").arg(rowOf(args.at(first))).arg(rowOf(args.at(last))));
    return out.join(QLatin1Char(','));
}

QStringList textsOf(const QList<Item>& items)
{
    QStringList out;
    for (const Item& item : items)
        out.append(item.text);
    return out;
}

// One row: a title and a button, as the screens' cards have.
class Card : public QWidget {
public:
    static inline int made = 0;
    static inline int destroyed = 0;

    Card()
    {
        ++made;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        title = new QLabel(this);
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        button = new QPushButton(QStringLiteral("Open"), this);
        row->addWidget(title, 1);
        row->addWidget(button);
    }
    ~Card() override { ++destroyed; }

    void fill(const Item& item)
    {
        ++fills;
        title->setText(item.text);
        button->setAccessibleName(QStringLiteral("Open ") + item.id);
    }

    QLabel* title;
    QPushButton* button;
    int fills = 0;
};

using RowView = KeyedRowView<Item, Card>;

void drain()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Counts what would show work done on the widgets it watches.
class WorkCounter : public QObject {
public:
    int events = 0;
    QStringList seen;

    void watch(QWidget* root)
    {
        root->installEventFilter(this);
        for (QWidget* child : root->findChildren<QWidget*>())
            child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Polish:
            ++events;
            seen.append(QStringLiteral("%1 %2").arg(watched->metaObject()->className()).arg(int(event->type())));
            break;
        default:
            break;
        }
        return false;
    }
};

// A phone-sized window holding the list between two buttons.
struct Screen {
    QWidget window;
    std::unique_ptr<Model> model{newModel()};
    QPushButton* before = nullptr;
    RowView* view = nullptr;
    QPushButton* after = nullptr;

    explicit Screen(const QList<Item>& initial = {})
    {
        Card::made = 0;
        Card::destroyed = 0;
        model->publish(initial);
        window.resize(screenshot::kPhoneSize);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        before = new QPushButton(QStringLiteral("Before"), &window);
        column->addWidget(before);
        view = new RowView(
            model.get(), [](const Item&) { return new Card; }, [](Card& card, const Item& item) { card.fill(item); },
            &window);
        view->setSpacing(6);
        view->setListMargins(QMargins(16, 24, 16, 50));
        column->addWidget(view, 1);
        after = new QPushButton(QStringLiteral("After"), &window);
        column->addWidget(after);
        window.show();
        drain();
    }

    QWidget* canvas() const { return view->widget(); }

    // The made rows that show, top to bottom, by their titles; fails on overlapping rows.
    QStringList shownTitles() const
    {
        QList<Card*> cards;
        for (int row = 0; row < model->count(); ++row) {
            if (Card* card = view->rowWidget(row); card && card->isVisible())
                cards.append(card);
        }
        std::sort(cards.begin(), cards.end(), [](Card* a, Card* b) { return a->y() < b->y(); });
        QStringList out;
        for (int i = 0; i < cards.size(); ++i) {
            if (i > 0 && cards[i]->y() < cards[i - 1]->geometry().bottom())
                return {QStringLiteral("overlap at ") + cards[i]->title->text()};
            out.append(cards[i]->title->text());
        }
        return out;
    }

    // The row's position in the viewport.
    int viewportY(QWidget* row) const { return row->mapTo(view->viewport(), QPoint()).y(); }
};

}  // namespace

class TestKeyedList : public QObject {
    Q_OBJECT

private slots:
    void publishAnnouncesOnlyTheDifference_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<int>("moves");
        QTest::addColumn<QString>("changed");

        QTest::newRow("same list") << "a b c" << "a b c" << "" << "" << 0 << "";
        QTest::newRow("one new at the top") << "a b c" << "n a b c" << "0-0" << "" << 0 << "";
        QTest::newRow("two new at the end") << "a b c" << "a b c x y" << "3-4" << "" << 0 << "";
        QTest::newRow("one removed") << "a b c" << "a c" << "" << "1-1" << 0 << "";
        QTest::newRow("runs removed") << "a b c d e f" << "a d" << "" << "4-5,1-2" << 0 << "";
        QTest::newRow("last to the top") << "a b c d" << "d a b c" << "" << "" << 1 << "";
        QTest::newRow("top to the end") << "a b c d" << "b c d a" << "" << "" << 1 << "";
        QTest::newRow("reversed") << "a b c d e" << "e d c b a" << "" << "" << 4 << "";
        QTest::newRow("two swapped") << "a b c d" << "a c b d" << "" << "" << 1 << "";
        QTest::newRow("changed, same key") << "a b:old c" << "a b:new c" << "" << "" << 0 << "1-1";
        QTest::newRow("two changed runs") << "a b c d e" << "a:1 b:2 c d:4 e" << "" << "" << 0 << "0-1,3-3";
        QTest::newRow("section changed") << "a@x b@x" << "a@x b@y" << "" << "" << 0 << "1-1";
        QTest::newRow("from empty") << "" << "a b c" << "0-2" << "" << 0 << "";
        QTest::newRow("to empty") << "a b c" << "" << "" << "0-2" << 0 << "";
        QTest::newRow("all replaced") << "a b" << "c d" << "0-1" << "0-1" << 0 << "";
        QTest::newRow("everything at once") << "a b c d" << "d n a:2 c" << "1-1" << "1-1" << 1 << "2-2";
        QTest::newRow("duplicate keys kept apart") << "a a:second b" << "a a:second b" << "" << "" << 0 << "";
        QTest::newRow("a duplicate added") << "a b" << "a b a:again" << "2-2" << "" << 0 << "";
    }

    void publishAnnouncesOnlyTheDifference()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, inserted);
        QFETCH(QString, removed);
        QFETCH(int, moves);
        QFETCH(QString, changed);

        std::unique_ptr<Model> model(newModel());
        model->setSectionOf([](const Item& item) { return item.section; });
        model->publish(parse(before));
        Replica replica(*model);
        replica.keys.clear();
        for (int row = 0; row < model->count(); ++row) {
            replica.keys.append(model->keyAt(row));
            replica.texts.append(model->at(row).text);
        }
        QSignalSpy insertedSpy(model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removedSpy(model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy movedSpy(model.get(), &QAbstractItemModel::rowsMoved);
        QSignalSpy changedSpy(model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy publishedSpy(model.get(), &KeyedListModelBase::published);
        QSignalSpy resetSpy(model.get(), &QAbstractItemModel::modelReset);

        const QList<Item> next = parse(after);
        const bool anyChange = model->publish(next);

        QCOMPARE(ranges(insertedSpy, 1, 2), inserted);
        QCOMPARE(ranges(removedSpy, 1, 2), removed);
        QCOMPARE(int(movedSpy.size()), moves);
        QCOMPARE(ranges(changedSpy, 0, 1), changed);
        QCOMPARE(resetSpy.size(), 0);
        QCOMPARE(anyChange, !(inserted.isEmpty() && removed.isEmpty() && moves == 0 && changed.isEmpty()));
        QCOMPARE(publishedSpy.size(), anyChange ? 1 : 0);

        // What a view rebuilt from the signals alone holds is the new list.
        QCOMPARE(model->items(), next);
        QCOMPARE(replica.texts, textsOf(next));
        QCOMPARE(replica.keys.size(), next.size());
        for (int row = 0; row < model->count(); ++row) {
            QCOMPARE(replica.keys[row], model->keyAt(row));
            QCOMPARE(model->sectionAt(row), next[row].section);
            QCOMPARE(model->rowOfKey(model->keyAt(row)), row);
        }
    }

    // Random publishes against a replica kept from the signals: the end state always matches, and
    // no more rows move than the order requires.
    void randomPublishesKeepAReplicaInStep()
    {
        QRandomGenerator random(20240611);
        std::unique_ptr<Model> model(newModel());
        Replica replica(*model);
        int version = 0;
        for (int round = 0; round < 300; ++round) {
            QList<Item> next;
            const int size = int(random.bounded(0, 40));
            for (int i = 0; i < size; ++i) {
                const QString id = QString::number(random.bounded(0, 60));
                const QString text = random.bounded(0, 8) == 0 ? QStringLiteral("v%1").arg(++version) : id;
                next.append({id, text, {}});
            }
            model->publish(next);
            QCOMPARE(model->count(), next.size());
            QCOMPARE(replica.texts, textsOf(next));
            for (int row = 0; row < model->count(); ++row)
                QCOMPARE(replica.keys[row], model->keyAt(row));
            // Republished as is, it announces nothing.
            QSignalSpy anySignal(model.get(), &KeyedListModelBase::published);
            QVERIFY(!model->publish(next));
            QCOMPARE(anySignal.size(), 0);
        }
    }

    // Across a run of publishes each identity keeps its widget, is filled again only when its
    // item changed, and the rows show in the list's order.
    void rowsKeepTheirWidgetAcrossPublishes_data()
    {
        QTest::addColumn<QStringList>("publishes");
        QTest::addColumn<QList<int>>("madeAfterEach");
        QTest::newRow("same, new at the top, removed, reordered, changed, emptied, refilled")
            << QStringList{"a b c",      "a b c",   "n a b c", "n a c", "c a n",
                           "c a:edited n", "",        "c x"}
            << QList<int>{3, 3, 4, 4, 4, 4, 4, 6};
    }

    void rowsKeepTheirWidgetAcrossPublishes()
    {
        QFETCH(QStringList, publishes);
        QFETCH(QList<int>, madeAfterEach);
        Screen screen;
        QHash<QString, Card*> widgetOf;
        QHash<QString, Item> itemOf;
        for (int step = 0; step < publishes.size(); ++step) {
            const QList<Item> next = parse(publishes[step]);
            QHash<QString, int> fillsBefore;
            for (auto it = widgetOf.cbegin(); it != widgetOf.cend(); ++it)
                fillsBefore.insert(it.key(), it.value()->fills);
            screen.model->publish(next);
            drain();
            QCOMPARE(Card::made, madeAfterEach[step]);
            QCOMPARE(Card::made - Card::destroyed, next.size());
            QHash<QString, Card*> nowOf;
            QHash<QString, Item> nowItem;
            for (const Item& item : next) {
                Card* card = screen.view->rowWidget(item.id);
                QVERIFY(card);
                if (widgetOf.contains(item.id)) {
                    QCOMPARE(card, widgetOf[item.id]);
                    QCOMPARE(card->fills, fillsBefore[item.id] + (itemOf[item.id] == item ? 0 : 1));
                }
                QCOMPARE(card->title->text(), item.text);
                nowOf.insert(item.id, card);
                nowItem.insert(item.id, item);
            }
            widgetOf = nowOf;
            itemOf = nowItem;
            QCOMPARE(screen.shownTitles(), textsOf(next));
        }
    }

    // A publish equal to the list in place makes, deletes, moves, resizes and relayouts nothing.
    void unchangedPublishDoesNoWork()
    {
        Screen screen(numbered(200));
        screen.view->verticalScrollBar()->setValue(1500);
        drain();
        const int made = Card::made;
        WorkCounter counter;
        counter.watch(screen.view);
        QVERIFY(!screen.model->publish(numbered(200)));
        drain();
        QCOMPARE(Card::made, made);
        QCOMPARE(Card::destroyed, 0);
        QCOMPARE(counter.seen, QStringList());
        screen.view->updateRows();  // refilled with the same texts: still nothing moves
        drain();
        QCOMPARE(counter.seen, QStringList());
    }

    // A thousand rows make only what is near the visible part; scrolling makes what comes near,
    // drops what is left far behind, and rows never overlap.
    void longListsMakeRowsNearTheViewOnly()
    {
        Screen screen(numbered(1000));
        const int first = Card::made;
        QVERIFY2(first > 10 && first < 80, qPrintable(QString::number(first)));
        QVERIFY(screen.view->rowWidget(0)->isVisible());
        QVERIFY(!screen.view->rowWidget(999));
        QCOMPARE(screen.view->madeRowCount(), first);
        Card* top = screen.view->rowWidget(0);

        QScrollBar* bar = screen.view->verticalScrollBar();
        bar->setValue(bar->maximum());
        drain();
        bar->setValue(bar->maximum());  // estimates replaced by real heights move the end
        drain();
        Card* last = screen.view->rowWidget(999);
        QVERIFY(last && last->isVisible());
        QCOMPARE(screen.viewportY(last) + last->height() + 50, screen.view->viewport()->height());
        QVERIFY(Card::made < 2 * first + 20);
        QVERIFY(!screen.view->rowWidget(500));

        QVERIFY(!screen.view->rowWidget(0));
        QVERIFY(screen.view->madeRowCount() < 2 * first);

        bar->setValue(0);
        drain();
        top = screen.view->rowWidget(0);
        QVERIFY(top && top->isVisible());
        QCOMPARE(screen.viewportY(top), 24);
        const QStringList titles = screen.shownTitles();
        QVERIFY(!titles.first().startsWith(QStringLiteral("overlap")));
        QCOMPARE(titles.mid(0, 3), (QStringList{"Message 0", "Message 1", "Message 2"}));
    }

    // A row asked for is made and scrolled whole into view, down and back up a long list whose
    // rows differ in height (one to six lines), though the rows made on the way replace the
    // estimated heights around it.
    void ensureRowVisibleShowsTheRowWhole()
    {
        QList<Item> items = numbered(1344);
        for (int i = 0; i < items.size(); ++i)
            items[i].text += QStringLiteral(" with a few more words to wrap").repeated((i * 7) % 11);
        Screen screen(items);
        const int viewHeight = screen.view->viewport()->height();
        for (const int row : {49, 1343, 700, 10, 1200}) {
            screen.view->ensureRowVisible(row);
            drain();
            Card* card = screen.view->rowWidget(row);
            QVERIFY(card && card->isVisible());
            const int y = screen.viewportY(card);
            QVERIFY2(y >= 0 && y + card->height() <= viewHeight,
                     qPrintable(QStringLiteral("row %1 at %2..%3 in %4").arg(row).arg(y).arg(y + card->height()).arg(viewHeight)));
            QVERIFY(!screen.shownTitles().first().startsWith(QStringLiteral("overlap")));
        }
    }

    // However many items arrive and wherever the list is scrolled, it holds the widgets of a few
    // screenfuls: rows far beyond the visible part go (hidden lists too, as a page behind another),
    // keep their place in the column, and come back filled when they come near again. The row that
    // holds the focus stays.
    void rowsFarFromTheViewGo_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("oneByOne");
        QTest::newRow("arriving one by one at the top, shown") << false << true;
        QTest::newRow("arriving one by one at the top, hidden") << true << true;
        QTest::newRow("arriving all at once") << false << false;
    }
    void rowsFarFromTheViewGo()
    {
        QFETCH(bool, hidden);
        QFETCH(bool, oneByOne);
        Screen screen(numbered(20, 1000));
        const int firstScreenful = Card::made;
        if (hidden)
            screen.view->hide();
        QList<Item> items = numbered(20, 1000);
        int mostAlive = 0;
        for (int i = 0; i < 500; ++i) {
            items.prepend({QStringLiteral("m%1").arg(999 - i), QStringLiteral("Message %1").arg(999 - i), {}});
            if (oneByOne || i == 499) {
                screen.model->publish(items);
                drain();
                mostAlive = std::max(mostAlive, Card::made - Card::destroyed);
            }
        }
        QCOMPARE(screen.view->madeRowCount(), Card::made - Card::destroyed);
        QVERIFY2(mostAlive <= 4 * firstScreenful, qPrintable(QStringLiteral("%1 alive, %2 in the first screenful")
                                                                 .arg(mostAlive).arg(firstScreenful)));
        screen.view->show();
        drain();
        QCOMPARE(screen.shownTitles().mid(0, 2), (QStringList{"Message 500", "Message 501"}));

        // The focus in the top row keeps it through a scroll to the end and back.
        Card* top = screen.view->rowWidget(0);
        top->button->setFocus();
        QScrollBar* bar = screen.view->verticalScrollBar();
        for (int i = 0; i < 3; ++i) {
            bar->setValue(bar->maximum());
            drain();
        }
        QVERIFY(screen.view->rowWidget(items.size() - 1));
        QCOMPARE(screen.view->rowWidget(0), top);
        QVERIFY(!screen.view->rowWidget(items.size() / 2));
        QVERIFY(screen.view->madeRowCount() <= 4 * firstScreenful);
        const QString titles = screen.shownTitles().join(QLatin1Char(' '));
        QVERIFY2(!titles.contains(QStringLiteral("overlap")), qPrintable(titles));

        // Back in the middle: the rows there are made again, filled and in order.
        bar->setValue(bar->maximum() / 2);
        drain();
        const QStringList middle = screen.shownTitles();
        QVERIFY(middle.size() > 5);
        for (int i = 1; i < middle.size(); ++i) {
            if (middle[i] == QStringLiteral("Message 500"))
                continue;  // the focused top row, kept
            QVERIFY2(middle[i - 1] == QStringLiteral("Message 500") ||
                         middle[i].mid(8).toInt() == middle[i - 1].mid(8).toInt() + 1,
                     qPrintable(middle.join(QLatin1Char(' '))));
        }
    }

    // What the user looks at stays put when rows come above it; at the very top they show.
    void newRowsAboveKeepTheViewSteady()
    {
        Screen screen(numbered(300, 1));
        QScrollBar* bar = screen.view->verticalScrollBar();
        bar->setValue(2000);
        drain();
        Card* watched = nullptr;
        for (int row = 0; row < screen.model->count() && !watched; ++row) {
            Card* card = screen.view->rowWidget(row);
            if (card && screen.viewportY(card) >= 0)
                watched = card;
        }
        QVERIFY(watched);
        const int y = screen.viewportY(watched);

        QList<Item> withNew = numbered(300, 1);
        withNew.prepend({QStringLiteral("m0"), QStringLiteral("Message 0"), {}});
        screen.model->publish(withNew);
        drain();
        QCOMPARE(screen.viewportY(watched), y);

        bar->setValue(0);
        drain();
        QList<Item> withTwo = withNew;
        withTwo.prepend({QStringLiteral("m-1"), QStringLiteral("Newest"), {}});
        screen.model->publish(withTwo);
        drain();
        QCOMPARE(bar->value(), 0);
        QCOMPARE(screen.shownTitles().first(), QStringLiteral("Newest"));
    }

    // The country search: rows the filter rejects hide (with the header of a section left empty)
    // and come back as the same widgets; the footer is the screen's to show.
    void filterHidesRowsWithoutRemakingThem()
    {
        Screen screen;
        screen.model->setSectionOf([](const Item& item) { return item.section; });
        screen.view->setSectionHeaders([](const QString& section) {
            auto* label = new QLabel(section.toUpper());
            label->setTextFormat(Qt::PlainText);
            return label;
        });
        auto* noResults = new QLabel(QStringLiteral("No results"));
        screen.view->setFooterWidget(noResults);
        noResults->hide();
        screen.model->publish(parse(QStringLiteral("us:Canada@north mx:Mexico@north ca:Chile@south "
                                                   "br:Brazil@south fr:France@europe")));
        drain();
        QCOMPARE(screen.shownTitles(), (QStringList{"Canada", "Mexico", "Chile", "Brazil", "France"}));
        auto header = [&](const QString& section) { return screen.view->sectionHeaderWidget(section); };
        QVERIFY(header(QStringLiteral("north"))->isVisible());
        QVERIFY(header(QStringLiteral("north"))->y() < screen.view->rowWidget(0)->y());
        QVERIFY(header(QStringLiteral("south"))->y() > screen.view->rowWidget(1)->y());
        QVERIFY(header(QStringLiteral("south"))->y() < screen.view->rowWidget(2)->y());

        QHash<QString, Card*> cards;
        for (const char* key : {"us", "ca", "br", "mx", "fr"})
            cards.insert(QString::fromLatin1(key), screen.view->rowWidget(QString::fromLatin1(key)));
        const int made = Card::made;
        QLabel* southHeader = qobject_cast<QLabel*>(header(QStringLiteral("south")));

        screen.view->setFilter([](const Item& item) { return item.text.contains(QLatin1Char('r')); });
        drain();
        QCOMPARE(screen.shownTitles(), (QStringList{"Brazil", "France"}));
        QVERIFY(!header(QStringLiteral("north"))->isVisible());
        QVERIFY(header(QStringLiteral("south"))->isVisible());
        QVERIFY(cards[QStringLiteral("br")]->y() < cards[QStringLiteral("fr")]->y());

        screen.view->setFilter([](const Item&) { return false; });
        noResults->show();
        drain();
        QCOMPARE(screen.shownTitles(), QStringList());
        QVERIFY(noResults->isVisible());
        QCOMPARE(noResults->y(), 24);

        noResults->hide();
        screen.view->setFilter({});
        drain();
        QCOMPARE(screen.shownTitles(), (QStringList{"Canada", "Mexico", "Chile", "Brazil", "France"}));
        QCOMPARE(Card::made, made);
        for (auto it = cards.cbegin(); it != cards.cend(); ++it)
            QCOMPARE(screen.view->rowWidget(it.key()), it.value());
        QCOMPARE(qobject_cast<QLabel*>(header(QStringLiteral("south"))), southHeader);
        screenshot::save(&screen.window, QStringLiteral("keyedlist-sections"));

        // A section that leaves the list takes its header with it.
        screen.model->publish(parse(QStringLiteral("us:Canada@north fr:France@europe")));
        drain();
        QVERIFY(!header(QStringLiteral("south")));
    }

    // A row that grows moves the rows under it; the header widget scrolls above the rows.
    void rowsFollowTheirHeight()
    {
        Screen screen(parse(QStringLiteral("a:short b:short c:short")));
        auto* search = new QLabel(QStringLiteral("Search"));
        search->setFixedHeight(40);
        screen.view->setHeaderWidget(search);
        screen.view->setSectionSpacing(30);
        drain();
        QCOMPARE(search->y(), 24);
        Card* a = screen.view->rowWidget(0);
        Card* c = screen.view->rowWidget(2);
        QCOMPARE(a->y(), 24 + 40 + 30);
        const int cBefore = c->y();
        const int aBefore = a->height();

        const QString longText = QStringLiteral("a long text that wraps over several lines ").repeated(6);
        screen.model->publish({{"a", longText, {}}, {"b", "short", {}}, {"c", "short", {}}});
        drain();
        QCOMPARE(screen.view->rowWidget(0), a);
        QVERIFY(a->height() > aBefore);
        QCOMPARE(c->y(), cBefore + a->height() - aBefore);

        // A change made by the row itself (not through a publish) is followed too.
        a->title->setText(QStringLiteral("short"));
        drain();
        QCOMPARE(c->y(), cBefore);
        QCOMPARE(screen.shownTitles(), (QStringList{"short", "short", "short"}));
    }

    // Tab walks the rows in list order, one after another beyond the rows made at first, keeping
    // the focused one in view; Shift+Tab walks back; after the last row comes what follows the list.
    void tabWalksTheRowsInOrder()
    {
        Screen screen(numbered(120));
        // Rows made out of order (by a jump down and back) still take their place in the chain.
        screen.view->verticalScrollBar()->setValue(4000);
        drain();
        screen.view->verticalScrollBar()->setValue(0);
        drain();
        screen.before->setFocus();
        for (int row = 0; row < 120; ++row) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            QCOMPARE(focus->accessibleName(), QStringLiteral("Open m%1").arg(row));
            const int y = focus->mapTo(screen.view->viewport(), QPoint()).y();
            QVERIFY2(y >= 0 && y + focus->height() <= screen.view->viewport()->height(), qPrintable(QString::number(y)));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), screen.after);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Open m119"));

        // Rows made by a jump down leave a gap above them; Shift+Tab from there makes the rows of
        // the gap one by one.
        Screen jumped(numbered(120));
        jumped.view->verticalScrollBar()->setValue(4000);
        drain();
        int start = 1;
        while (!jumped.view->rowWidget(start) || jumped.view->rowWidget(start - 1))
            ++start;
        jumped.view->rowWidget(start)->button->setFocus();
        QVERIFY(start > 10);
        for (int row = start - 1; row > start - 6; --row) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Open m%1").arg(row));
        }
    }

    // A control a row gains later, growing it (an ad bound when it arrives), takes its place in the
    // Tab chain: after the row's own controls, before the next row's, though Qt puts late widgets
    // at the end of the window's chain.
    void aControlMadeLaterTakesItsPlaceInTheChain()
    {
        Screen screen(parse(QStringLiteral("a:one b:two c:three")));
        auto* late = new QPushButton(QStringLiteral("Late"));
        late->setFixedHeight(120);
        Card* b = screen.view->rowWidget(1);
        b->layout()->addWidget(late);
        drain();
        screen.before->setFocus();
        QStringList visited;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            visited << (focus->accessibleName().isEmpty() ? qobject_cast<QPushButton*>(focus)->text() : focus->accessibleName());
        }
        QCOMPARE(visited, (QStringList{"Open a", "Open b", "Late", "Open c", "After"}));
    }

    // A row's own button may publish the list without that row (and the rows after it); the
    // focus it held moves on, scrolling the list, while the rows go once the click is over.
    void aRowMayRemoveItselfFromItsButton()
    {
        Screen screen(numbered(200));
        Card* fifth = screen.view->rowWidget(QStringLiteral("m5"));
        QList<Item> rest = numbered(5);
        rest += numbered(169, 31);
        QObject::connect(fifth->button, &QPushButton::clicked, screen.model.get(),
                         [&] { screen.model->publish(rest); });
        QTest::mouseClick(fifth->button, Qt::LeftButton);
        drain();
        QCOMPARE(Card::destroyed, 26);
        QCOMPARE(screen.model->count(), 174);
        const QStringList titles = screen.shownTitles();
        QCOMPARE(titles.mid(0, 7), (QStringList{"Message 0", "Message 1", "Message 2", "Message 3", "Message 4",
                                                "Message 31", "Message 32"}));
        for (int row = 0; row < screen.model->count(); ++row) {
            if (Card* card = screen.view->rowWidget(row))
                QCOMPARE(card->title->text(), rest[row].text);
        }
    }

    // A publish made from a slot of the model's own signals waits for the running one; a view
    // whose model goes first drops its rows and keeps working.
    void nestedPublishAndModelLoss()
    {
        Screen screen(parse(QStringLiteral("a b")));
        Replica replica(*screen.model);
        replica.keys = QStringList{"a", "b"};
        replica.texts = QStringList{"a", "b"};
        bool once = true;
        QObject::connect(screen.model.get(), &QAbstractItemModel::rowsInserted, screen.model.get(), [&] {
            if (std::exchange(once, false))
                screen.model->publish(parse(QStringLiteral("c:late a")));
        });
        QVERIFY(screen.model->publish(parse(QStringLiteral("n a b"))));
        drain();
        QCOMPARE(replica.keys, (QStringList{"c", "a"}));
        QCOMPARE(replica.texts, (QStringList{"late", "a"}));
        QCOMPARE(screen.shownTitles(), (QStringList{"late", "a"}));

        screen.model.reset();
        drain();
        QCOMPARE(Card::made, Card::destroyed);
        QVERIFY(!screen.view->rowWidget(QStringLiteral("a")));
        screen.window.resize(300, 500);
        screen.view->refilter();
        drain();
    }

    // The model serves item views too: key and section roles, and the screen's display data.
    void modelServesItemViews()
    {
        std::unique_ptr<Model> model(newModel());
        model->setDisplay([](const Item& item, int role) { return role == Qt::DisplayRole ? QVariant(item.text) : QVariant(); });
        model->publish(parse(QStringLiteral("a:Alpha@x b:Beta")));
        const QModelIndex second = model->index(1);
        QCOMPARE(second.data(Qt::DisplayRole).toString(), QStringLiteral("Beta"));
        QCOMPARE(second.data(KeyedListModelBase::KeyRole).toString(), QStringLiteral("b"));
        QCOMPARE(model->index(0).data(KeyedListModelBase::SectionRole).toString(), QString());
        QSignalSpy changedSpy(model.get(), &QAbstractItemModel::dataChanged);
        model->setSectionOf([](const Item& item) { return item.section; });
        QCOMPARE(changedSpy.size(), 1);
        QCOMPARE(model->index(0).data(KeyedListModelBase::SectionRole).toString(), QStringLiteral("x"));
        QCOMPARE(model->rowOfKey(QStringLiteral("zz")), -1);
        QVERIFY(model->roleNames().values().contains("key"));
    }
};

QTEST_MAIN(TestKeyedList)
#include "tst_keyedlist.moc"
