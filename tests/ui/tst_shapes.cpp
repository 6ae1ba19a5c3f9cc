// Shapes and the small layout views: rounded corners, the stepped bar, the theme background and
// the picker face.
#include "support/Screenshot.h"
#include "ui/motion/Animation.h"
#include "ui/effects/CustomBackgroundView.h"
#include "ui/view/Geometry.h"
#include "ui/controls/PickerLabelView.h"
#include "ui/effects/Shapes.h"
#include "core/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Fills the path in antialiased black on a transparent image, so each pixel's alpha holds how much
// of that pixel the path covers.
QImage rasterise(const QPainterPath& path, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, Qt::black);
    return img;
}

// Pixels whose coverage differs by more than a rounding step.
int differingPixels(const QImage& a, const QImage& b)
{
    // Compares only alpha and walks a's size, so both images must be the same size. A gap of 8 or
    // less out of 255 is treated as rounding: alphas of 120 and 126 match, while 120 and 130 count
    // as one differing pixel.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += qAbs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 8 ? 1 : 0;
    return n;
}

QColor renderedAt(QWidget* w, QPoint at)
{
    // Starting from transparent means any pixel the widget and its children leave unpainted keeps
    // alpha 0, which is how clipping is detected.
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img.pixelColor(at);
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    // Every channel, alpha included, must be within the tolerance; one channel outside it fails
    // the whole match.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

// A phone screen with the stepped bar filled along its bottom.
class HomeBar : public QWidget {
public:
    explicit HomeBar(double value) : m_value(value) { resize(screenshot::kPhoneSize); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), themeColors().background.resolved());
        p.setRenderHint(QPainter::Antialiasing);
        // The bar is the bottom 140 pixels at full width, and the painter is moved to its top-left
        // corner. The shape's path depends only on the rectangle's size, as mainHomeShapeSteps
        // checks, so without this move the bar would be drawn at the widget's top instead of its
        // bottom.
        const QRectF bar(0, height() - 140, width(), 140);
        p.translate(bar.topLeft());
        p.fillPath(MainHomeShape{m_value}.path(bar), themeColors().mainDarkColor.resolved());
        p.setPen(Qt::white);
        // The painter is still moved, so each label sits in the top tabHeight strip of its half of
        // the bar.
        p.drawText(QRectF(0, 0, width() / 2.0, MainHomeShape::tabHeight), Qt::AlignCenter, QStringLiteral("Numbers"));
        p.drawText(QRectF(width() / 2.0, 0, width() / 2.0, MainHomeShape::tabHeight), Qt::AlignCenter,
                   QStringLiteral("Messages"));
    }

private:
    double m_value;
};

}  // namespace

class TestShapes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Animation is switched off once for the whole run, before any test function.
    void initTestCase() { animation::setEnabled(false); }
    // Runs after every test function, so an appearance set by one test does not carry into the
    // next.
    void cleanup() { setAppearance(Appearance::Light); }

    void roundedCornerMatchesReference_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<bool>("allCorners");

        QTest::newRow("no corners") << 16.0 << false;
        QTest::newRow("all, radius 16") << 16.0 << true;
        QTest::newRow("all, radius 0") << 0.0 << true;
        // A radius of 80 is more than half the 100-pixel height, so the reference below uses 50.
        QTest::newRow("all, radius beyond half the height") << 80.0 << true;
    }

    void roundedCornerMatchesReference()
    {
        QFETCH(double, radius);
        QFETCH(bool, allCorners);
        // The rectangle is offset from the origin, so the shape must place its path at the
        // rectangle's position; the 230 × 140 canvas reaches past its far corner at (210, 120).
        const QRectF rect(10, 20, 200, 100);
        const RoundedCorner shape{radius, allCorners ? RoundedCorner::allCorners : RoundedCorner::Corners()};
        // Corners stay circular: the radius stops at half the shorter side.
        const double capped = std::min(radius, rect.height() / 2);
        QPainterPath reference;
        if (allCorners)
            reference.addRoundedRect(rect, capped, capped);
        else
            reference.addRect(rect);
        const QSize canvas(230, 140);
        // The shape must match the reference everywhere, apart from rounding in antialiasing.
        QCOMPARE(differingPixels(rasterise(shape.path(rect), canvas), rasterise(reference, canvas)), 0);
    }

    void roundedCornerRoundsOnlyChosenCorners_data()
    {
        QTest::addColumn<int>("corner");
        QTest::newRow("top left") << int(RoundedCorner::topLeft);
        QTest::newRow("top right") << int(RoundedCorner::topRight);
        QTest::newRow("bottom left") << int(RoundedCorner::bottomLeft);
        QTest::newRow("bottom right") << int(RoundedCorner::bottomRight);
    }

    void roundedCornerRoundsOnlyChosenCorners()
    {
        QFETCH(int, corner);
        const QRectF rect(0, 0, 100, 60);
        const QPainterPath path = RoundedCorner{20, RoundedCorner::Corners(corner)}.path(rect);
        // Each probe sits one pixel inside a corner. With radius 20, the point (1, 1) is about
        // 26.9 from the arc's centre at (20, 20), so a rounded corner leaves it out and a square
        // corner keeps it in.
        const QList<QPair<int, QPointF>> probes{{RoundedCorner::topLeft, {1, 1}},
                                                {RoundedCorner::topRight, {99, 1}},
                                                {RoundedCorner::bottomLeft, {1, 59}},
                                                {RoundedCorner::bottomRight, {99, 59}}};
        for (const auto& [which, point] : probes)
            QCOMPARE(path.contains(point), which != corner);
        // The centre must be inside whichever corner is rounded.
        QVERIFY(path.contains(QPointF(50, 30)));
    }

    void mainHomeShapeSteps_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inside");

        // A 390 × 120 bar; the step is 46 deep and its curve spans x 155 to 235.
        QTest::newRow("v0 left, above the lower level") << 0.0 << QPointF(40, 20) << false;
        // At value 0 the left part sits at the lower level, so y 20 is outside and y 60 inside; at
        // value 1 the rows mirror this on the right.
        QTest::newRow("v0 left, below the lower level") << 0.0 << QPointF(40, 60) << true;
        QTest::newRow("v0 right, near the top") << 0.0 << QPointF(350, 3) << true;
        QTest::newRow("v0 bottom") << 0.0 << QPointF(195, 117) << true;
        QTest::newRow("v0 inside the curve's upper part") << 0.0 << QPointF(230, 5) << true;
        QTest::newRow("v1 left, near the top") << 1.0 << QPointF(40, 3) << true;
        QTest::newRow("v1 right, above the lower level") << 1.0 << QPointF(350, 20) << false;
        QTest::newRow("v1 right, below the lower level") << 1.0 << QPointF(350, 60) << true;
        QTest::newRow("v1 inside the curve's upper part") << 1.0 << QPointF(160, 5) << true;
        QTest::newRow("v1 bottom") << 1.0 << QPointF(195, 117) << true;
    }

    void mainHomeShapeSteps()
    {
        QFETCH(double, value);
        QFETCH(QPointF, point);
        QFETCH(bool, inside);
        const QPainterPath path = MainHomeShape{value}.path(QRectF(0, 0, 390, 120));
        QCOMPARE(path.contains(point), inside);
        // Only the size counts.
        QCOMPARE(MainHomeShape{value}.path(QRectF(25, 700, 390, 120)), path);
    }

    void mainHomeShapeSubpaths_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QPointF>("firstEnd");
        QTest::addColumn<QPointF>("secondStart");

        // W = 390: W/2 + 40 = 235.
        QTest::newRow("0") << 0.0 << QPointF(235, 0) << QPointF(235, 0);
        // The y of the join scales with the value in these rows (0 → 0, 0.5 → 23, 1 → 46, 2 → 92);
        // a value above 1 is not held back to 46.
        QTest::newRow("1") << 1.0 << QPointF(235, 46) << QPointF(235, 46);
        QTest::newRow("0.5") << 0.5 << QPointF(235, 23) << QPointF(117.5, 23);
        QTest::newRow("2") << 2.0 << QPointF(235, 92) << QPointF(470, 92);
    }

    void mainHomeShapeSubpaths()
    {
        QFETCH(double, value);
        QFETCH(QPointF, firstEnd);
        QFETCH(QPointF, secondStart);
        const QPainterPath path = MainHomeShape{value}.path(QRectF(0, 0, 390, 120));
        QList<int> starts;
        // Each moveTo starts a subpath, so the element just before the second moveTo is where the
        // first subpath ends.
        for (int i = 0; i < path.elementCount(); ++i)
            if (path.elementAt(i).isMoveTo())
                starts << i;
        QCOMPARE(starts.size(), 2);
        QCOMPARE(QPointF(path.elementAt(starts[1] - 1)), firstEnd);
        QCOMPARE(QPointF(path.elementAt(starts[1])), secondStart);
        // Neither subpath is closed by a line of its own; filling closes them.
        QVERIFY(QPointF(path.elementAt(starts[1] - 1)) != QPointF(path.elementAt(0)));
    }

    // The frame a picture covers when scaled to fill a view: it covers the whole view, keeps the
    // picture's proportions and overflows equally on both sides of the one axis it overflows.
    void aspectFillRectCoversTheTarget_data()
    {
        QTest::addColumn<QSizeF>("source");
        QTest::addColumn<QSizeF>("target");
        QTest::addColumn<QRectF>("expected");
        // The scale is the larger of the two ratios, here max(100/400, 100/100) = 1. That gives
        // 400 × 100 with x = (100 − 400) / 2 = −150.
        QTest::newRow("wide picture, overflows left and right") << QSizeF(400, 100) << QSizeF(100, 100)
                                                                << QRectF(-150, 0, 400, 100);
        QTest::newRow("tall picture, overflows top and bottom") << QSizeF(50, 200) << QSizeF(100, 100)
                                                                << QRectF(0, -150, 100, 400);
        QTest::newRow("same proportions, scaled up exactly") << QSizeF(20, 10) << QSizeF(80, 40) << QRectF(0, 0, 80, 40);
        // The scale is max(100/1000, 100/500) = 0.2, giving 200 × 100 centred at x = (100 − 200) /
        // 2 = −50.
        QTest::newRow("larger picture, scaled down") << QSizeF(1000, 500) << QSizeF(100, 100)
                                                     << QRectF(-50, 0, 200, 100);
        // A zero width or height on either side gives a null rectangle instead of a division by
        // zero.
        QTest::newRow("empty picture") << QSizeF(0, 10) << QSizeF(100, 100) << QRectF();
        QTest::newRow("empty view") << QSizeF(10, 10) << QSizeF(100, 0) << QRectF();
    }

    void aspectFillRectCoversTheTarget()
    {
        QFETCH(QSizeF, source);
        QFETCH(QSizeF, target);
        QFETCH(QRectF, expected);
        QCOMPARE(view::aspectFillRect(source, target), expected);
    }

    void mainHomeShapeScreenshots()
    {
        // One image is saved for each end of the step, for checking by eye.
        HomeBar left(0);
        screenshot::save(&left, QStringLiteral("main_home_shape_0"));
        HomeBar right(1);
        screenshot::save(&right, QStringLiteral("main_home_shape_1"));
    }

    void backgroundFollowsTheAppearance()
    {
        QWidget host;
        host.resize(200, 100);
        // The plain view has no edges, while the card gets top and bottom edges and a clip shape
        // with a corner radius of 16.
        auto* plain = new CustomBackgroundView(std::nullopt, &host);
        plain->setGeometry(0, 0, 100, 100);
        auto* card = new CustomBackgroundView(Qt::Edges(Qt::TopEdge | Qt::BottomEdge), &host);
        card->setGeometry(100, 0, 100, 100);
        card->setClipShape(RoundedCorner{16, RoundedCorner::allCorners});
        QCOMPARE(card->edges(), std::optional<Qt::Edges>(Qt::TopEdge | Qt::BottomEdge));

        for (Appearance a : {Appearance::Light, Appearance::Dark}) {
            setAppearance(a);
            // Only the plain view is refreshed after the appearance changes, yet the card is
            // expected to show the new background too.
            plain->refresh();
            const QColor expected = themeColors().background.resolved(a);
            QCOMPARE(renderedAt(plain, QPoint(0, 0)), expected);
            QCOMPARE(renderedAt(card, QPoint(50, 50)), expected);
            // With radius 16, the card's corner pixel lies outside the clip, so it keeps the
            // transparent fill from renderedAt.
            QCOMPARE(renderedAt(card, QPoint(0, 0)).alpha(), 0);  // outside the rounded corner
        }
    }

    void pickerBoxFollowsTheAppearance_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void pickerBoxFollowsTheAppearance()
    {
        QFETCH(bool, dark);
        // The appearance is set before the widgets are built, so they are created under it.
        setAppearance(dark ? Appearance::Dark : Appearance::Light);
        const QColor screen = themeColors().background.resolved();
        QWidget host;
        host.resize(screenshot::kPhoneSize);
        // The host is filled with the theme background, giving a known colour behind the picker
        // box for the blend check below.
        host.setAutoFillBackground(true);
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, screen);
        host.setPalette(pal);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(16, 40, 16, 16);
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        // The first picker gets its value in the constructor; the second starts empty and gets it
        // through setSelection, which selection() must then return.
        auto* names = new PickerLabelView(QStringLiteral("Name set"), QStringLiteral("American"), &host);
        auto* country = new PickerLabelView(QStringLiteral("Country"), QString(), &host);
        country->setSelection(QStringLiteral("United States"));
        row->addWidget(names);
        row->addWidget(country);
        layout->addLayout(row);
        layout->addStretch();
        host.show();

        QCOMPARE(country->selection(), QStringLiteral("United States"));
        QCOMPARE(names->boxGeometry().height(), int(identityControlHeight));
        // In dark mode the box is white at alpha 26, about 10 percent; in light mode it is the
        // card colour's light variant.
        const QColor expected = dark ? QColor(255, 255, 255, 26) : themeColors().cardColor.light;
        QCOMPARE(PickerLabelView::boxColor().rgba(), expected.rgba());

        // What the user sees inside the box, near its top edge (above most of the shadow).
        QImage shot(host.size(), QImage::Format_ARGB32_Premultiplied);
        host.render(&shot);
        // The point is 12 pixels right of and 3 below the box's top-left corner, mapped into the
        // host's coordinates to match the rendered image.
        const QPoint inBox = names->mapTo(&host, names->boxGeometry().topLeft() + QPoint(12, 3));
        const QColor seen = shot.pixelColor(inBox);
        const qreal a = expected.alphaF();
        // This is source-over blending. For dark mode a = 26/255 ≈ 0.10, so a screen channel of 30
        // becomes round(26 + 30 × 229/255) = 53.
        const QColor blended(qRound(expected.red() * a + screen.red() * (1 - a)),
                             qRound(expected.green() * a + screen.green() * (1 - a)),
                             qRound(expected.blue() * a + screen.blue() * (1 - a)));
        // Each channel may be off by up to 6, and the blended colour is opaque, so the rendered
        // pixel must be nearly opaque too. A failure prints both colours.
        QVERIFY2(near(seen, blended, 6), qPrintable(seen.name() + QStringLiteral(" vs ") + blended.name()));
        screenshot::save(&host, dark ? QStringLiteral("picker_label_dark") : QStringLiteral("picker_label_light"));
    }
};

// Builds main, which runs every private slot of TestShapes as a test.
QTEST_MAIN(TestShapes)
#include "tst_shapes.moc"
