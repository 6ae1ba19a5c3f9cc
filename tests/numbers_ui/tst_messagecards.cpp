// The cards of the Messages tab and the conversation: the codes and links a message exports and
// what a tap on each does, the sender card's badge, preview and clock, the recent card's age, the
// chat bubble's sides and times, the QR code of the current number, and the two layouts' raw
// values.

#include <QApplication>
#include <QFontMetricsF>
#include <QClipboard>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QWheelEvent>

#include <zbar.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "MessageSamples.h"
#include "core/StringEx.h"
#include "core/Theme.h"
#include "numbers_ui/ChatMessageCardView.h"
#include "numbers_ui/ConversationCardView.h"
#include "numbers_ui/ExportRow.h"
#include "numbers_ui/MessageCardView.h"
#include "numbers_ui/MessageRows.h"
#include "numbers_ui/MessageStackType.h"
#include "numbers_ui/QRCodeGeneratorView.h"
#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "ui/motion/Animation.h"
#include "ui/indicators/CopyViewModel.h"
#include "support/Screenshot.h"
#include "ui/text/PlainLabel.h"

using namespace std::chrono_literals;

namespace {

// What a QR decoder reads in a picture of dark modules on a light ground.
QStringList decodeQR(const QImage& picture)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(gray.constScanLine(y)), gray.width());
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::Image image(unsigned(gray.width()), unsigned(gray.height()), "Y800", pixels.constData(),
                      unsigned(pixels.size()));
    scanner.scan(image);
    QStringList found;
    for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol)
        found << QString::fromStdString(symbol->get_data());
    return found;
}

// The theme's background, as behind a list of cards.
class PageBackground : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), themeColors().background.resolved()); }
};

void setTimeZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}

}  // namespace

class TestMessageCards : public QObject {
    Q_OBJECT

    QList<QUrl> m_opened;

private slots:
    void initTestCase()
    {
        animation::setEnabled(false);
        platform::Application::setOpener([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
    }
    void cleanupTestCase() { platform::Application::setOpener({}); }
    void init()
    {
        m_opened.clear();
        QApplication::clipboard()->clear();
    }

    // Every run of three or more digits (spaces and dashes left out), then the first link; a text
    // with neither gives no row at all, not even "Exported:". The recent card and the chat bubble
    // export the same.
    void exports_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("grouped code") << "Your code is 123-456" << QStringList{"123456"};
        QTest::newRow("phone number") << "Call +44 7700 900123 now" << QStringList{"+447700900123"};
        QTest::newRow("short groups") << "Pin 12, ok 7" << QStringList{};
        QTest::newRow("link ending in a number")
            << "Visit https://example.com/v/55555" << QStringList{"55555", "https://example.com/v/55555"};
    }
    void exports()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, chips);
        QCOMPARE(messageExports(text), chips);

        CopyViewModel copy;
        MessageCardView card(&copy);
        card.setMessage(sampleMessage(QStringLiteral("Bank"), text, std::nullopt));
        ChatMessageCardView bubble(&copy);
        bubble.setMessage(sampleMessage(QStringLiteral("Bank"), text, std::nullopt));
        for (ExportRow* row : {card.exportRow(), bubble.exportRow()}) {
            QCOMPARE(row->exports(), chips);
            QCOMPARE(row->chips().size(), chips.size());
            QCOMPARE(row->label()->isVisibleTo(row), !chips.isEmpty());
            QCOMPARE(row->label()->text(), QStringLiteral("Exported:"));
            QCOMPARE(row->rowHeight() > 0, !chips.isEmpty());
        }
    }

    // Only an http or https address with a host opens; every other chip is copied with the toast.
    void chipTaps_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https link") << "https://example.com/v/55555" << true;
        QTest::newRow("http link") << "http://example.com/verify?x=1" << true;
        QTest::newRow("other scheme naming http") << "ftp://host.com/http" << false;
        QTest::newRow("link without scheme") << "example.com/verify" << false;
        QTest::newRow("scheme without host") << "http://" << false;
        QTest::newRow("code") << "55555" << false;
    }
    void chipTaps()
    {
        QFETCH(QString, chip);
        QFETCH(bool, opens);
        CopyViewModel copy;
        ExportRow row(&copy);
        row.setExports({chip});
        row.chips().first()->click();
        QCOMPARE(m_opened, opens ? QList<QUrl>{QUrl(chip)} : QList<QUrl>{});
        QCOMPARE(copy.copied(), !opens);
        QCOMPARE(QApplication::clipboard()->text(), opens ? QString() : chip);
    }

    // Chips that do not fit scroll sideways under a sideways turn of the wheel; a vertical turn is
    // left to the list around the row, and moves nothing.
    void chipsScrollSideways()
    {
        CopyViewModel copy;
        ExportRow row(&copy);
        row.setExports({QStringLiteral("111111"), QStringLiteral("222222"), QStringLiteral("333333"),
                        QStringLiteral("444444"), QStringLiteral("555555")});
        row.resize(120, row.rowHeight());
        row.show();
        QScrollBar* bar = row.horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const auto turn = [&row](QPoint angle) {
            QWheelEvent wheel(QPointF(10, 5), row.mapToGlobal(QPointF(10, 5)), QPoint(), angle, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(row.viewport(), &wheel);
            return wheel.isAccepted();
        };
        QVERIFY(!turn(QPoint(0, -120)));
        QCOMPARE(bar->value(), 0);
        turn(QPoint(-120, 0));
        QVERIFY(bar->value() > 0);
    }

    // The unread badge: 1 to 99 at 12 points, 100 and more at 10, none when all are seen.
    void senderBadge_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::newRow("9") << 9 << "9" << 12;
        QTest::newRow("99") << 99 << "99" << 12;
        QTest::newRow("100") << 100 << "100" << 10;
        QTest::newRow("none") << 0 << QString() << 0;
    }
    void senderBadge()
    {
        QFETCH(int, unread);
        QFETCH(QString, text);
        QFETCH(int, size);
        SMSSender sender;
        sender.name = QStringLiteral("Bank");
        for (int i = 0; i < std::max(unread, 3); ++i) {
            Message m = sampleMessage(sender.name, QStringLiteral("Code %1").arg(i), std::nullopt);
            m.seen = i >= unread;
            sender.messages.append(m);
        }
        ConversationCardView card;
        card.setSender(sender);
        QCOMPARE(card.badgeText(), text.isNull() ? std::optional<QString>() : std::optional(text));
        if (size > 0)
            QCOMPARE(card.badgeFont().pixelSize(), size);
    }

    // The card previews the sender's newest message (the first of the hub's newest-first list) with
    // its time; a sender without messages shows "-- -- --" and no time. Seen marks written after the
    // card was filled count once it reads them again.
    void senderPreview()
    {
        platform::UserDefaults::standard().clear();
        SMSSender sender;
        sender.name = QStringLiteral("Bank");
        sender.messages = {sampleMessage(sender.name, QStringLiteral("Newest"), QStringLiteral("2024-03-05T10:20:30.123456Z")),
                           sampleMessage(sender.name, QStringLiteral("Oldest"), QStringLiteral("2024-03-04T08:00:00.000000Z"))};
        ConversationCardView card;
        card.setSender(sender);
        QCOMPARE(card.messageText(), QStringLiteral("Newest"));
        QCOMPARE(card.timeText(), std::optional<QString>(QStringLiteral("10:20")));
        QCOMPARE(card.badgeText(), std::optional<QString>(QStringLiteral("2")));
        Message::markSeen(platform::UserDefaults::standard(), sender.messages);
        card.setSender(sender);
        QCOMPARE(card.badgeText(), std::optional<QString>());

        card.setSender(SMSSender{QStringLiteral("x"), QStringLiteral("Quiet"), {}, {}, {}, {}, {}});
        QCOMPARE(card.messageText(), QStringLiteral("-- -- --"));
        QCOMPARE(card.timeText(), std::optional<QString>());
        platform::UserDefaults::standard().clear();
    }

    // A time written with six fraction digits reads as its own clock time in every time zone; a
    // time text without them gives no time, even with a second-website time beside it.
    void clockInEveryTimeZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("New York") << QByteArray("America/New_York");
        QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo");
        QTest::newRow("Chatham") << QByteArray("Pacific/Chatham");
    }
    void clockInEveryTimeZone()
    {
        QFETCH(QByteArray, zone);
        const QByteArray before = qgetenv("TZ");
        setTimeZone(zone);
        Message m = sampleMessage(QStringLiteral("Bank"), QStringLiteral("Code"), QStringLiteral("2024-03-05T10:20:30.123456Z"));
        QCOMPARE(messageClockText(m), std::optional<QString>(QStringLiteral("10:20")));
        ChatMessageCardView bubble(nullptr);
        bubble.setMessage(m);
        QCOMPARE(bubble.timeText(), std::optional<QString>(QStringLiteral("10:20")));

        m.time = QStringLiteral("2024-03-05T10:20:30Z");
        m.timeDateForTPN = QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone::utc());
        QCOMPARE(messageClockText(m), std::optional<QString>());
        bubble.setMessage(m);
        QCOMPARE(bubble.timeText(), std::optional<QString>(QStringLiteral("--:--")));
        m.time.reset();
        m.timeDateForTPN.reset();
        bubble.setMessage(m);
        QCOMPARE(bubble.timeText(), std::optional<QString>());
        setTimeZone(before.isEmpty() ? QByteArray("UTC") : before);
    }

    // The age is the message's own time, drawn again against the clock every 10 seconds: the
    // moment itself never moves. A message that tells no time is aged from 50 hours before the card
    // was made. The bubble shows a line separator as a space.
    void ageFollowsTheClockOnly()
    {
        platform::dispatch::ManualClock clock;
        const QDateTime sent = QDateTime::currentDateTimeUtc().addSecs(-20);
        CopyViewModel copy;
        MessageCardView card(&copy);
        card.setMessage(sampleMessage(QStringLiteral("Bank"), QStringLiteral("Line one\u2028line two"), websiteTime(sent)));
        card.resize(358, card.heightForWidth(358));
        card.show();
        const double shown = card.shownTime();
        QCOMPARE(qint64(std::floor(shown)), sent.toSecsSinceEpoch());
        for (int tick = 0; tick < 6; ++tick)
            clock.advance(10s);
        QCOMPARE(card.shownTime(), shown);
        QCOMPARE(card.ageLabel()->text(), relativeTimeText(shown));
        QVERIFY2(card.ageLabel()->text().endsWith(QStringLiteral("seconds ago")), qPrintable(card.ageLabel()->text()));
        QCOMPARE(card.bubbleText(), QStringLiteral("Line one line two"));
        QCOMPARE(card.senderLabel()->text(), QStringLiteral("Bank  \u25B8"));

        const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        MessageCardView untimed(&copy);
        untimed.setMessage(sampleMessage(QStringLiteral("Bank"), QStringLiteral("No time"), std::nullopt));
        QVERIFY(qAbs(untimed.shownTime() - (before - MessageCardView::kUnknownAgeSeconds)) < 5);
    }

    // Every SMS comes in: leading, on the card colour, at most 55 % of the page wide, its line
    // separators kept. Only the sender "hkdsflwjkefurew" stands at the trailing side.
    void bubbleSides()
    {
        ChatMessageCardView bubble(nullptr);
        const QString longText = QStringLiteral("word ").repeated(60) + QChar(0x2028) + QStringLiteral("end");
        bubble.setMessage(sampleMessage(QStringLiteral("Bank"), longText, std::nullopt));
        const int width = 358;  // a 390-point page inset 16 on both sides
        QVERIFY(!bubble.isOutgoing());
        QCOMPARE(bubble.bubbleRect(width).left(), 0);
        QVERIFY(bubble.bubbleRect(width).width() <= int(0.55 * 390));
        QVERIFY(bubble.textLabel()->text().contains(QChar(0x2028)));

        bubble.setMessage(sampleMessage(ChatMessageCardView::kOwnSender, QStringLiteral("Hi"), std::nullopt));
        QVERIFY(bubble.isOutgoing());
        QCOMPARE(bubble.bubbleRect(width).right(), width - 1);

        // Markup in an SMS is text.
        const QString markup = QStringLiteral("<b>Bold</b> & <a href='https://x.example'>link</a>");
        bubble.setMessage(sampleMessage(QStringLiteral("<i>Bank</i>"), markup, std::nullopt));
        QCOMPARE(bubble.textLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(bubble.textLabel()->text(), markup);
        MessageCardView card(nullptr);
        card.setMessage(sampleMessage(QStringLiteral("<i>Bank</i>"), markup, std::nullopt));
        QCOMPARE(card.senderLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(card.senderLabel()->text(), QStringLiteral("<i>Bank</i>  \u25B8"));
    }

    // A 300-character link or code shows whole in the recent card and in the chat bubble: its
    // lines fit the bubble's width, the text's label and the bubble hold every line, the export row
    // stands below them, and a long sender keeps to its one line, cut with "…".
    void longWordsShowWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("chat");
        const QString link = QStringLiteral("Confirm: https://verify.example.com/c?token=") + QString(250, QLatin1Char('Z'));
        const QString code = QStringLiteral("Code ") + QString(300, QLatin1Char('8'));
        QTest::newRow("recent card, link") << link << false;
        QTest::newRow("recent card, code") << code << false;
        QTest::newRow("chat bubble, link") << link << true;
        QTest::newRow("chat bubble, code") << code << true;
    }
    void longWordsShowWhole()
    {
        QFETCH(QString, text);
        QFETCH(bool, chat);
        const int width = 358;  // a 390-point page inset 16 on both sides
        CopyViewModel copy;
        const Message message = sampleMessage(QStringLiteral("Sender") + QString(80, QLatin1Char('S')), text, std::nullopt);
        std::unique_ptr<QWidget> card;
        PlainLabel* label = nullptr;
        QRect bubble;
        QWidget* below = nullptr;
        if (chat) {
            auto* view = new ChatMessageCardView(&copy);
            view->setMessage(message);
            bubble = view->bubbleRect(width);
            QVERIFY(bubble.width() <= int(0.55 * 390));
            label = view->textLabel();
            below = view->exportRow();
            card.reset(view);
        } else {
            auto* view = new MessageCardView(&copy);
            view->setMessage(message);
            bubble = view->bubbleRect(width);
            QVERIFY(bubble.width() <= MessageCardView::blockWidth(width));
            label = view->textLabel();
            below = view->senderLabel();
            card.reset(view);
        }
        card->resize(width, card->heightForWidth(width));
        card->show();
        const wrapped::Lines& lines = label->lines();
        QVERIFY(lines.count() > 5);
        QVERIFY(!lines.cut);
        const QFontMetricsF metrics(label->font());
        for (const QString& line : lines.lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= label->width(), qPrintable(line));
        QCOMPARE(lines.lines.join(QString()).remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')));
        QVERIFY(label->height() >= lines.height());
        QVERIFY(bubble.contains(label->geometry()));
        QVERIFY(below->geometry().top() > bubble.bottom());
        QVERIFY(card->height() > below->geometry().bottom());
        if (!chat) {
            const wrapped::Lines& sender = qobject_cast<MessageCardView*>(card.get())->senderLabel()->lines();
            QCOMPARE(sender.count(), 1);
            QVERIFY(sender.lines.first().endsWith(QChar(0x2026)));
        }

        // For a person to look at: the card on its page, light and dark.
        if (text.contains(QLatin1String("https"))) {
            PageBackground page;
            page.resize(390, card->height() + 80);
            card->setParent(&page);
            card->move(16, 40);
            card.release()->show();
            page.show();
            const QString name = chat ? QStringLiteral("message_card_long_link_chat") : QStringLiteral("message_card_long_link_recent");
            screenshot::save(&page, name);
            setAppearance(Appearance::Dark);
            screenshot::save(&page, name + QStringLiteral("_dark"));
            setAppearance(Appearance::Light);
        }
    }

    // The code is cut 64 points square out of the middle of a 70-point card with corners of 4, and
    // reads back as the masked number; an empty text leaves the card whole.
    void qrCode()
    {
        const QString masked = QStringLiteral("+1 555 010 0001");
        QRCodeGeneratorView view(masked, Qt::white, 70, 4);
        QCOMPARE(view.codeRect(), QRectF(3, 3, 64, 64));

        // On a dark ground the holes read as dark modules.
        const qreal dpr = 6;
        const QPixmap card = view.rendered(dpr);
        QImage picture(card.size() + QSize(40, 40), QImage::Format_ARGB32);
        picture.fill(Qt::black);
        {
            QPainter p(&picture);
            p.drawPixmap(20, 20, card);
        }
        QCOMPARE(decodeQR(picture), QStringList{masked});
        // The corner module of the finder pattern is a hole; the card's margin is not.
        const QImage pixels = card.toImage();
        const QPoint margin(int(1.5 * dpr), int(35 * dpr));
        QCOMPARE(pixels.pixelColor(margin).alpha(), 255);
        const QImage code = GeneratorManager::generateQRCode(masked, Qt::transparent, Qt::black);
        const qreal module = 64.0 / code.width();
        const QPoint firstDark((3 + (GeneratorManager::kQuietZone + 0.5) * module) * dpr,
                               (3 + (GeneratorManager::kQuietZone + 0.5) * module) * dpr);
        QCOMPARE(pixels.pixelColor(firstDark).alpha(), 0);

        QRCodeGeneratorView empty(QString(), Qt::white, 70, 4);
        const QImage whole = empty.rendered(2).toImage();
        for (int y = 8; y < whole.height() - 8; y += 7)
            for (int x = 8; x < whole.width() - 8; x += 7)
                QCOMPARE(whole.pixelColor(x, y), QColor(Qt::white));
    }

    void stackTypeRawValues()
    {
        QCOMPARE(messageStackType(0.0), std::optional(MessageStackType::SENDERS));
        QCOMPARE(messageStackType(1.0), std::optional(MessageStackType::RECENT));
        QCOMPARE(messageStackType(0.5), std::optional<MessageStackType>());
        QCOMPARE(rawValue(allMessageStackTypes().at(1)), 1.0);
    }
};

QTEST_MAIN(TestMessageCards)
#include "tst_messagecards.moc"
