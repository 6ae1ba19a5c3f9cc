// Soft shadows: a rounded rectangle's shadow painted at any size from the nine pieces of one blur,
// blurred once per corner radii, blur radius, colour and pixel density and blurred again after a
// light/dark switch; and the shadow a view is given, which follows the view and looks as the
// graphics effect it replaces did.
#include "core/Theme.h"
#include "support/Pixels.h"
#include "support/Screenshot.h"
#include "ui/effects/SoftShadow.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using softshadow::CornerRadii;

namespace {

QImage canvas(QSize size, qreal dpr)
{
    QImage img(size * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    return img;
}

const QColor kShadow(20, 30, 60, 140);

// A plain rounded card, to give a shadow to.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

}  // namespace

class TestSoftShadow : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { setAppearance(Appearance::Light); }

    // Long, short, narrow and small shapes, square and rounded, at one and two pixels a point:
    // the pieces put together are the blur of the whole shape.
    void piecesMakeTheWholeBlur_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<CornerRadii>("corners");
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("card") << QSizeF(220, 90) << CornerRadii::all(16) << 1.0;
        QTest::newRow("card, sharper") << QSizeF(220, 90) << CornerRadii::all(16) << 2.0;
        QTest::newRow("bubble, three corners") << QSizeF(260, 120) << CornerRadii{30, 30, 30, 0} << 1.0;
        QTest::newRow("short bubble") << QSizeF(180, 36) << CornerRadii{30, 30, 30, 0} << 1.0;
        QTest::newRow("narrow column") << QSizeF(28, 200) << CornerRadii::all(6) << 2.0;
        QTest::newRow("circle") << QSizeF(40, 40) << CornerRadii::all(20) << 1.0;
        QTest::newRow("square corners") << QSizeF(150, 150) << CornerRadii{} << 1.0;
    }
    void piecesMakeTheWholeBlur()
    {
        QFETCH(QSizeF, size);
        QFETCH(CornerRadii, corners);
        QFETCH(qreal, dpr);
        const qreal radius = 6;
        const QPointF offset(0, 4);
        const QSize area = (size + QSizeF(80, 80)).toSize();
        const QRectF shape(QPointF(40, 36), size);

        QImage pieces = canvas(area, dpr);
        {
            QPainter p(&pieces);
            softshadow::paint(p, shape, corners, kShadow, radius, offset);
        }
        QImage whole = canvas(area, dpr);
        {
            QPainter p(&whole);
            const softshadow::Shadow one =
                softshadow::make(softshadow::roundedRect(QRectF(QPointF(0, 0), size), corners), kShadow, radius, offset, dpr);
            p.drawImage(shape.topLeft() + one.origin, one.image);
        }
        QVERIFY2(pixels::largestDifference(pieces, whole) <= 1, qPrintable(QString::number(pixels::largestDifference(pieces, whole))));
        QVERIFY(qAlpha(pieces.pixel(QPoint(int((shape.center().x()) * dpr), int((shape.center().y() + 4) * dpr)))) > 100);
    }

    // However many sizes are painted, a shape is blurred once per corner radii, blur radius,
    // colour and density; a light/dark switch drops what was made.
    void oneBlurServesEverySize()
    {
        QImage img = canvas(QSize(500, 400), 1);
        QPainter p(&img);
        const auto paint = [&p](QSizeF size, QColor color) {
            softshadow::paint(p, QRectF(QPointF(20, 20), size), CornerRadii::all(12), color, 5, QPointF(0, 3));
        };
        const quint64 before = softshadow::blursMade();
        for (int i = 0; i < 30; ++i)
            paint(QSizeF(100 + 7 * i, 80 + 5 * i), kShadow);
        QCOMPARE(softshadow::blursMade(), before + 1);
        paint(QSizeF(120, 90), Qt::red);  // another colour: another blur
        QCOMPARE(softshadow::blursMade(), before + 2);
        for (int i = 0; i < 10; ++i)
            paint(QSizeF(300 - 11 * i, 100 + 9 * i), Qt::red);
        QCOMPARE(softshadow::blursMade(), before + 2);

        setAppearance(Appearance::Dark);
        paint(QSizeF(140, 100), kShadow);
        QCOMPARE(softshadow::blursMade(), before + 3);
        paint(QSizeF(240, 150), kShadow);
        QCOMPARE(softshadow::blursMade(), before + 3);
    }

    // A view's shadow looks as the graphics effect it replaces did (a blur radius twice the shadow
    // radius), at a few sizes.
    void viewShadowLooksAsBefore_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("radius");
        QTest::newRow("button") << QSize(200, 44) << 6.0;
        QTest::newRow("card") << QSize(300, 120) << 10.0;
        QTest::newRow("icon") << QSize(60, 60) << 10.0;
    }
    void viewShadowLooksAsBefore()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, radius);
        const auto scene = [&size](bool effect, qreal shadowRadius) {
            auto host = std::make_unique<QWidget>();
            host->resize(size + QSize(120, 140));
            host->setAutoFillBackground(true);
            QPalette pal = host->palette();
            pal.setColor(QPalette::Window, Qt::white);
            host->setPalette(pal);
            auto* card = new Card(host.get());
            card->setGeometry(QRect(QPoint(60, 50), size));
            if (effect) {
                auto* shadow = new QGraphicsDropShadowEffect(card);
                shadow->setColor(withOpacity(Qt::black, 0.4));
                shadow->setBlurRadius(shadowRadius * 2);
                shadow->setOffset(0, 10);
                card->setGraphicsEffect(shadow);
            } else {
                view::dropShadow(card, Qt::black, shadowRadius, QSizeF(0, 10), 0.4f, 12);
            }
            host->show();
            return host;
        };
        const auto picture = [](QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); };
        const QImage before = picture(scene(true, radius).get());
        const std::unique_ptr<QWidget> now = scene(false, radius);
        const int difference = pixels::largestDifference(before, picture(now.get()));
        QVERIFY2(difference <= 12, qPrintable(QString::number(difference)));
        screenshot::save(now.get(), QStringLiteral("view-shadow-%1").arg(QLatin1String(QTest::currentDataTag())));
    }

    // The shadow stands under its view wherever the view goes, shows while it does, stays stacked
    // just under it and takes no clicks.
    void viewShadowFollowsItsView()
    {
        QWidget host;
        host.resize(390, 400);
        auto* other = new QWidget(&host);
        auto* card = new Card(&host);
        card->setGeometry(40, 40, 200, 80);
        DropShadow* shadow = view::dropShadow(card, Qt::black, 8, QSizeF(0, 6), 0.3f, 12);
        QCOMPARE(DropShadow::of(card), shadow);
        QCOMPARE(view::dropShadow(card, Qt::black, 4, QSizeF(0, 2), 0.5f, 12), shadow);  // one per view
        host.show();
        QVERIFY(shadow->isVisible());
        QVERIFY(shadow->geometry().contains(card->geometry()));
        QVERIFY(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));

        card->setGeometry(100, 200, 120, 60);
        QVERIFY(shadow->geometry().contains(card->geometry()));
        QVERIFY(shadow->geometry().width() < 200);

        const QObjectList& order = host.children();
        other->raise();
        card->raise();
        QCOMPARE(order.indexOf(shadow) + 1, order.indexOf(card));

        card->hide();
        QVERIFY(!shadow->isVisible());
        card->show();
        QVERIFY(shadow->isVisible());

        auto* box = new QWidget(&host);
        box->setGeometry(0, 0, 390, 400);
        box->show();
        card->setParent(box);
        card->show();
        QCOMPARE(shadow->parentWidget(), box);
        QVERIFY(shadow->isVisible());

        delete card;
        QTRY_VERIFY(box->findChildren<DropShadow*>().isEmpty());
    }

    // A view hidden or shown before its parent ever shows takes its shadow along: nothing stands
    // where a hidden button would be.
    void shadowOfAViewHiddenBeforeItsParentShows()
    {
        QWidget host;
        host.resize(390, 400);
        auto* hidden = new Card(&host);
        hidden->setGeometry(40, 40, 40, 40);
        auto* shown = new Card(&host);
        shown->setGeometry(140, 40, 40, 40);
        shown->hide();
        view::dropShadow(hidden, Qt::black, 4, QSizeF(0, 4), 0.4f, 20);
        view::dropShadow(shown, Qt::black, 4, QSizeF(0, 4), 0.4f, 20);
        hidden->hide();
        shown->show();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(!DropShadow::of(hidden)->isVisible());
        QVERIFY(DropShadow::of(shown)->isVisible());
    }
};

QTEST_MAIN(TestSoftShadow)
#include "tst_softshadow.moc"
