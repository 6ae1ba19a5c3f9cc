// The kit's plain label: its text is never markup, and wrapped it shows the whole text at any
// width: long unbroken words and links break only when they stand alone on a line, and the label
// is as high as its lines, in a layout and placed by hand.

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "core/Fonts.h"
#include "ui/text/PlainLabel.h"
#include "ui/text/WrappedText.h"

namespace {

const QString kLink = QStringLiteral("https://verify.example.com/confirm?token=") + QString(260, QLatin1Char('x')) +
                      QStringLiteral("&end=1");

// `label` drawn over white, one pixel per point.
QImage render(QWidget* label)
{
    QImage img(label->size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    label->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// Whether any pixel of the rows [top, bottom) of `img` is dark: a line's text is drawn there.
bool inkBetween(const QImage& img, int top, int bottom)
{
    for (int y = std::max(0, top); y < std::min(bottom, img.height()); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                return true;
    return false;
}

}  // namespace

class TestPlainLabel : public QObject {
    Q_OBJECT

private slots:
    void markupIsShownAsText()
    {
        for (const bool wrapped : {false, true}) {
            PlainLabel label(QStringLiteral("<b>bold</b> &amp; <a href=\"x\">link</a>"));
            label.setWrapped(wrapped);
            QCOMPARE(label.textFormat(), Qt::PlainText);
            QCOMPARE(label.text(), QStringLiteral("<b>bold</b> &amp; <a href=\"x\">link</a>"));
            if (wrapped)
                QCOMPARE(label.linesFor(1000).lines, QStringList(label.text()));
        }
    }

    // Every character of the text is on some line, no line is wider than the label, and a long
    // word goes to a line of its own before it is broken.
    void longWordsWrapAndNothingIsCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("firstLine");  // empty: not checked

        QTest::newRow("a 300-character link alone, bubble width") << kLink << 182 << QString();
        // A link has places to break of its own (after its slashes): there it breaks first.
        QTest::newRow("a 300-character link after words") << QStringLiteral("Your link: ") + kLink << 260 << QString();
        QTest::newRow("a 300-character token after words")
            << QStringLiteral("Your token: ") + QString(300, QLatin1Char('x')) << 260 << QStringLiteral("Your token:");
        QTest::newRow("a long code between words")
            << QStringLiteral("Code ") + QString(120, QLatin1Char('7')) + QStringLiteral(" expires soon") << 150
            << QStringLiteral("Code");
        QTest::newRow("words that fit break at spaces only")
            << QStringLiteral("Your parcel is out for delivery today between two and four") << 150 << QString();
        QTest::newRow("no spaces at all, not Latin") << QString(200, QChar(0x6587)) << 120 << QString();
        QTest::newRow("a narrow label") << kLink << 12 << QString();
    }

    void longWordsWrapAndNothingIsCut()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, firstLine);

        PlainLabel label(text);
        label.setFont(systemFont(14));
        label.setWrapped(true);
        const wrapped::Lines& lines = label.linesFor(width);
        QVERIFY(lines.count() >= 1);
        const QFontMetricsF metrics(label.font());
        for (const QString& line : lines.lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= width + 0.5 || line.size() == 1, qPrintable(line));
        QString joined = lines.lines.join(QString());
        QString expected = text;
        QCOMPARE(joined.remove(QLatin1Char(' ')), expected.remove(QLatin1Char(' ')));
        QVERIFY(!lines.cut);
        if (!firstLine.isEmpty())
            QCOMPARE(lines.lines.first(), firstLine);
        // Words that fit their line are never broken.
        if (!text.contains(QStringLiteral("xxx")) && !text.contains(QLatin1Char('7')) && text.contains(QLatin1Char(' ')))
            for (const QString& line : lines.lines)
                QVERIFY(text.contains(QLatin1Char(' ') + line) || text.startsWith(line));

        // The label is as high as all its lines, and draws each of them.
        QCOMPARE(label.heightForWidth(width), lines.height());
        label.setGeometry(0, 0, width, label.heightForWidth(width));
        const QImage img = render(&label);
        const int lineHeight = static_cast<int>(lines.lineHeight);
        if (width >= 100) {
            QVERIFY(inkBetween(img, 0, lineHeight));
            QVERIFY(inkBetween(img, img.height() - lineHeight, img.height()));
        }
    }

    // In a layout, the label is given the height its lines take at the width it gets.
    void aWrappedLabelGrowsInALayout()
    {
        QWidget host;
        host.resize(200, 600);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        auto* label = new PlainLabel(QStringLiteral("Open ") + kLink, &host);
        label->setWrapped(true);
        auto* below = new PlainLabel(QStringLiteral("below"), &host);
        column->addWidget(label);
        column->addWidget(below);
        column->addStretch(1);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(label->width(), 200);
        const wrapped::Lines& lines = label->linesFor(200);
        QVERIFY(lines.count() > 5);
        QCOMPARE(label->height(), lines.height());
        QVERIFY(below->geometry().top() >= label->geometry().bottom());
        const QImage img = render(label);
        QVERIFY(inkBetween(img, img.height() - static_cast<int>(lines.lineHeight), img.height()));
    }

    void aLineLimitCutsWithAnEllipsis()
    {
        PlainLabel label(QStringLiteral("first words then ") + kLink);
        label.setWrapped(true);
        label.setMaxLines(2);
        const wrapped::Lines& lines = label.linesFor(150);
        QCOMPARE(lines.count(), 2);
        QVERIFY(lines.cut);
        QVERIFY(lines.lines.last().endsWith(QChar(0x2026)));
        QCOMPARE(label.heightForWidth(150), lines.height());
        // One line, as a one-line text of a row.
        label.setMaxLines(1);
        QCOMPARE(label.linesFor(150).count(), 1);
        QVERIFY(label.linesFor(150).lines.first().endsWith(QChar(0x2026)));
        // Short enough: nothing cut.
        label.setText(QStringLiteral("short"));
        QCOMPARE(label.linesFor(150).lines, QStringList(QStringLiteral("short")));
        QVERIFY(!label.linesFor(150).cut);
    }

    // Text is laid out as plain characters: wrapped at words (inside a word too long for a line),
    // its own breaks kept, cut with "…" on the last line allowed.
    void linesOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("fits, markup as it is") << "<i>" << 0 << QStringList{"<i>"};
        QTest::newRow("own break") << "a\nb c" << 0 << QStringList{"a", "b c"};
        QTest::newRow("wrapped") << "aaaa bbbb cccc" << 0 << QStringList{"aaaa", "bbbb", "cccc"};
        QTest::newRow("cut") << "aaaa bbbb cccc" << 2 << QStringList{"aaaa", QStringLiteral("bbbb…")};
        QTest::newRow("one long word") << "aaaaaaaaaaaa" << 0 << QStringList{"aaaaa", "aaaaa", "aa"};
        QTest::newRow("empty") << "" << 1 << QStringList{""};
    }
    void linesOfText()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(QStringList, lines);
        QFont mono(QStringLiteral("DejaVu Sans Mono"));
        mono.setPixelSize(10);
        const int width = QFontMetrics(mono).horizontalAdvance(QStringLiteral("aaaaa")) + 1;
        QCOMPARE(wrapped::layOut(text, mono, width, maxLines).lines, lines);
    }

    void theTextsOwnLineBreaksStay()
    {
        PlainLabel label(QStringLiteral("one\ntwo\r\nthree") + QChar(0x2028) + QStringLiteral("four\n\nsix"));
        label.setWrapped(true);
        QCOMPARE(label.linesFor(300).lines, QStringList({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                                                          QStringLiteral("four"), QString(), QStringLiteral("six")}));
    }
};

QTEST_MAIN(TestPlainLabel)
#include "tst_plainlabel.moc"
