// The bundled artwork: every symbol and picture the screens name loads and draws the way the code
// expects, flags come from emoji, unknown or path-like names give nothing, the two animations play
// in rlottie, and the named colours feed the palette. A contact sheet of everything is saved for a
// person to look at (FERROW_SCREENSHOTS).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <QTextOption>
#include <QWidget>

#include <rlottie.h>

#include <functional>
#include <limits>
#include <memory>

#include "support/ConsoleCapture.h"
#include "support/Screenshot.h"
#include "ui/assets/Assets.h"
#include "core/Theme.h"

namespace {

// Every symbol the screens ask for by name.
const QStringList kSymbols = {
    QStringLiteral("apps.iphone"),
    QStringLiteral("arrow.triangle.2.circlepath"),
    QStringLiteral("arrowtriangle.down.fill"),
    QStringLiteral("arrowtriangle.up.fill"),
    QStringLiteral("bell.badge"),
    QStringLiteral("bell.slash"),
    QStringLiteral("checkmark"),
    QStringLiteral("checkmark.seal.fill"),
    QStringLiteral("checkmark.shield"),
    QStringLiteral("chevron.backward"),
    QStringLiteral("clock.arrow.circlepath"),
    QStringLiteral("doc.plaintext"),
    QStringLiteral("envelope.fill"),
    QStringLiteral("envelope.open.fill"),
    QStringLiteral("eye"),
    QStringLiteral("globe"),
    QStringLiteral("info.circle.fill"),
    QStringLiteral("iphone.homebutton"),
    QStringLiteral("lock.shield"),
    QStringLiteral("magnifyingglass"),
    QStringLiteral("mappin.and.ellipse"),
    QStringLiteral("multiply.circle.fill"),
    QStringLiteral("paperplane"),
    QStringLiteral("person.crop.circle.fill"),
    QStringLiteral("person.fill"),
    QStringLiteral("plus"),
    QStringLiteral("rectangle.and.pencil.and.ellipsis"),
    QStringLiteral("square.and.arrow.up"),
    QStringLiteral("star.leadinghalf.fill"),
    QStringLiteral("xmark"),
};

// How a picture meets the edges of its own box.
enum class Edges {
    FullBleed,    // every corner painted: the caller clips it (icon, portraits)
    Transparent,  // every corner clear: the picture stands on whatever is behind it
};

struct ImageCase {
    QString name;
    QSize size;  // natural size in points
    Edges edges;
};

// Every picture the screens ask for by name, with the size it is drawn for.
const QList<ImageCase> kImages = {
    {QStringLiteral("app_icon"), {120, 120}, Edges::FullBleed},
    {QStringLiteral("app_png_icon"), {120, 120}, Edges::Transparent},
    {QStringLiteral("ic_error"), {30, 30}, Edges::Transparent},
    {QStringLiteral("no_internet"), {140, 100}, Edges::Transparent},
    {QStringLiteral("ic_angry_cat"), {180, 180}, Edges::Transparent},
    {QStringLiteral("limit_cover"), {200, 150}, Edges::Transparent},
    {QStringLiteral("map_dotted"), {360, 138}, Edges::Transparent},
    {QStringLiteral("map_dotted_2"), {360, 138}, Edges::Transparent},
    {QStringLiteral("no_mails"), {160, 120}, Edges::Transparent},
    {QStringLiteral("ic_chat"), {24, 24}, Edges::Transparent},
    {QStringLiteral("ic_chat_fill"), {24, 24}, Edges::Transparent},
    {QStringLiteral("ic_email"), {24, 24}, Edges::Transparent},
    {QStringLiteral("ic_email_fill"), {24, 24}, Edges::Transparent},
    {QStringLiteral("ic_id_card"), {24, 24}, Edges::Transparent},
    {QStringLiteral("ic_id_card_fill"), {24, 24}, Edges::Transparent},
    {QStringLiteral("ic_settings"), {24, 24}, Edges::Transparent},
    {QStringLiteral("ic_settings_fill"), {24, 24}, Edges::Transparent},
    {QStringLiteral("ic_signal"), {24, 24}, Edges::Transparent},
    {QStringLiteral("ic_signal_2"), {24, 24}, Edges::Transparent},
    {QStringLiteral("ic_signal_3"), {24, 24}, Edges::Transparent},
    {QStringLiteral("ic_signal_4"), {24, 24}, Edges::Transparent},
    {QStringLiteral("ic_signal_5"), {24, 24}, Edges::Transparent},
    {QStringLiteral("stars_5"), {100, 20}, Edges::Transparent},
    {QStringLiteral("stars_4_5"), {100, 20}, Edges::Transparent},
    {QStringLiteral("stars_4"), {100, 20}, Edges::Transparent},
    {QStringLiteral("stars_3_5"), {100, 20}, Edges::Transparent},
    {QStringLiteral("ic_gender_random"), {24, 24}, Edges::Transparent},
    {QStringLiteral("ic_gender_male"), {24, 24}, Edges::Transparent},
    {QStringLiteral("ic_gender_female"), {24, 24}, Edges::Transparent},
    {QStringLiteral("random"), {120, 120}, Edges::FullBleed},
    {QStringLiteral("male"), {120, 120}, Edges::FullBleed},
    {QStringLiteral("female"), {120, 120}, Edges::FullBleed},
};

const QStringList kFlags = {QStringLiteral("united-states"), QStringLiteral("united-kingdom")};

struct AnimationCase {
    QString name;
    QSize size;           // the composition's own size
    double minSeconds;    // how long one play lasts, at least and at most
    double maxSeconds;
};

const QList<AnimationCase> kAnimations = {
    {QStringLiteral("check_mark"), {100, 100}, 0.8, 1.3},
    {QStringLiteral("message_loader"), {340, 180}, 1.0, 1.5},
};

QImage argb(const QImage& img)
{
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Pixels with any coverage at all.
int inkedPixels(const QImage& img)
{
    const QImage im = argb(img);
    int n = 0;
    for (int y = 0; y < im.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(im.constScanLine(y));
        for (int x = 0; x < im.width(); ++x)
            n += qAlpha(line[x]) > 0 ? 1 : 0;
    }
    return n;
}

// The ink of a picture: its coverage summed over every pixel, in whole pixels.
double coverage(const QImage& img)
{
    const QImage im = argb(img);
    qint64 sum = 0;
    for (int y = 0; y < im.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(im.constScanLine(y));
        for (int x = 0; x < im.width(); ++x)
            sum += qAlpha(line[x]);
    }
    return sum / 255.0;
}

// Pixels that are (nearly) solid and (nearly) of colour `c`.
int pixelsNear(const QImage& img, const QColor& c, int tolerance = 24)
{
    const QImage im = argb(img);
    int n = 0;
    for (int y = 0; y < im.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(im.constScanLine(y));
        for (int x = 0; x < im.width(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) < 250)
                continue;
            if (qAbs(qRed(p) - c.red()) <= tolerance && qAbs(qGreen(p) - c.green()) <= tolerance
                && qAbs(qBlue(p) - c.blue()) <= tolerance)
                ++n;
        }
    }
    return n;
}

// The box around every pixel with coverage; empty when there is none.
QRect inkBounds(const QImage& img)
{
    const QImage im = argb(img);
    QRect r;
    for (int y = 0; y < im.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(im.constScanLine(y));
        for (int x = 0; x < im.width(); ++x)
            if (qAlpha(line[x]) > 0)
                r |= QRect(x, y, 1, 1);
    }
    return r;
}

// Renders one frame of an animation into a transparent image of the composition's size.
QImage renderFrame(rlottie::Animation& anim, size_t frame)
{
    size_t w = 0;
    size_t h = 0;
    anim.size(w, h);
    QImage img(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(img.bits()), w, h, size_t(img.bytesPerLine()));
    anim.renderSync(frame, surface);
    return img;
}

std::unique_ptr<rlottie::Animation> loadAnimation(const QString& name)
{
    const QString path = assets::animationPath(name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    // A key of our own, so this parse shares nothing with the app's player cache.
    return rlottie::Animation::loadFromData(file.readAll().toStdString(), ("tst_assets:" + name).toStdString(), "");
}

QStringList bundledNames(const QString& folder, const QString& suffix)
{
    QStringList names;
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& file : files)
        if (file.endsWith(suffix))
            names << file.chopped(suffix.size());
    names.sort();
    return names;
}

// A grid of named pictures on a plain background, for a person to look over.
class ContactSheet : public QWidget {
public:
    struct Entry {
        QString name;
        std::function<QImage(QSize, qreal)> draw;  // the picture for a box of that size
        QSize box;                                  // the size to draw it in, in points
    };

    ContactSheet(QString title, QColor background, QColor text, int columns, QList<Entry> entries)
        : m_title(std::move(title)), m_background(background), m_text(text), m_columns(columns),
          m_entries(std::move(entries))
    {
        resize(screenshot::kPhoneSize.width(), heightForEntries());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), m_background);
        QFont titleFont = font();
        titleFont.setPixelSize(15);
        titleFont.setBold(true);
        p.setFont(titleFont);
        p.setPen(m_text);
        p.drawText(QRectF(12, 8, width() - 24, kTitleHeight - 8), Qt::AlignLeft | Qt::AlignVCenter, m_title);

        QFont nameFont = font();
        nameFont.setPixelSize(9);
        p.setFont(nameFont);
        QTextOption wrap(Qt::AlignHCenter | Qt::AlignTop);
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        const qreal cellWidth = qreal(width()) / m_columns;
        qreal y = kTitleHeight;
        for (int row = 0; row * m_columns < m_entries.size(); ++row) {
            const qreal rowHeight = rowPictureHeight(row);
            for (int col = 0; col < m_columns && row * m_columns + col < m_entries.size(); ++col) {
                const Entry& e = m_entries.at(row * m_columns + col);
                const QRectF cell(col * cellWidth, y, cellWidth, rowHeight + kNameHeight);
                const QRectF frame(cell.center().x() - e.box.width() / 2.0, y + 6 + (rowHeight - e.box.height()) / 2.0,
                                   e.box.width(), e.box.height());
                p.setPen(QPen(QColor(m_text.red(), m_text.green(), m_text.blue(), 28), 1, Qt::DotLine));
                p.drawRect(frame.adjusted(-0.5, -0.5, 0.5, 0.5));
                p.drawImage(frame.topLeft(), e.draw(e.box, devicePixelRatioF()));
                p.setPen(m_text);
                p.drawText(QRectF(cell.left() + 3, y + rowHeight + 10, cell.width() - 6, kNameHeight - 4), e.name, wrap);
            }
            y += rowHeight + kNameHeight;
        }
    }

private:
    static constexpr int kTitleHeight = 34;
    static constexpr int kNameHeight = 40;

    qreal rowPictureHeight(int row) const
    {
        int h = 0;
        for (int i = row * m_columns; i < qMin((row + 1) * m_columns, int(m_entries.size())); ++i)
            h = qMax(h, m_entries.at(i).box.height());
        return h + 6;
    }

    int heightForEntries() const
    {
        qreal h = kTitleHeight;
        for (int row = 0; row * m_columns < m_entries.size(); ++row)
            h += rowPictureHeight(row) + kNameHeight;
        return qCeil(h) + 8;
    }

    QString m_title;
    QColor m_background;
    QColor m_text;
    int m_columns;
    QList<Entry> m_entries;
};

// A box of at most `limit` that keeps the proportions of `natural`.
QSize fitted(QSize natural, QSize limit)
{
    return natural.scaled(limit, Qt::KeepAspectRatio);
}

}  // namespace

class TestAssets : public QObject {
    Q_OBJECT

private slots:
    void everyBundledSymbolIsListed();
    void symbolDrawsInItsTint_data();
    void symbolDrawsInItsTint();
    void symbolKeepsItsProportionsAndScale();
    void symbolIconHasEverySize();

    void everyBundledImageIsListed();
    void imageLoadsAtItsSize_data();
    void imageLoadsAtItsSize();
    void tabImagesPairOutlineAndFill_data();
    void tabImagesPairOutlineAndFill();
    void signalLevelsLightMoreBars();
    void starRatingsShowLessAmber();
    void errorBadgeIsRedAndRound();

    void flagDrawsFromEmoji_data();
    void flagDrawsFromEmoji();

    void unknownNameGivesNothingAndOneLine();
    void pathNamesAreRefused_data();
    void pathNamesAreRefused();

    void animationPlaysInRlottie_data();
    void animationPlaysInRlottie();
    void checkMarkEndsOnAWhiteTick();
    void unknownAnimationIsSilent();

    void namedColorsFeedThePalette();

    void contactSheets();
};

void TestAssets::everyBundledSymbolIsListed()
{
    // The table above is what the screens need; the folder is what ships. They must agree, so the
    // sheet and the checks below cover every file.
    QStringList listed = kSymbols;
    listed.sort();
    QCOMPARE(bundledNames(QStringLiteral(":/resources/symbols"), QStringLiteral(".svg")), listed);
}

void TestAssets::symbolDrawsInItsTint_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("tint");
    QTest::addColumn<int>("side");
    QTest::addColumn<qreal>("dpr");
    for (const QString& name : kSymbols) {
        QTest::addRow("%s red 24", qPrintable(name)) << name << QColor(255, 59, 48) << 24 << 1.0;
        QTest::addRow("%s teal 16@2x", qPrintable(name)) << name << QColor(14, 210, 180) << 16 << 2.0;
        QTest::addRow("%s white 16", qPrintable(name)) << name << QColor(Qt::white) << 16 << 1.0;
    }
}

void TestAssets::symbolDrawsInItsTint()
{
    QFETCH(QString, name);
    QFETCH(QColor, tint);
    QFETCH(int, side);
    QFETCH(qreal, dpr);

    QVERIFY(assets::hasSymbol(name));
    const QPixmap pm = assets::symbol(name, tint, QSize(side, side), dpr);
    QVERIFY(!pm.isNull());
    QCOMPARE(pm.devicePixelRatio(), dpr);
    QCOMPARE(pm.size(), QSize(side, side) * dpr);

    const QImage img = argb(pm.toImage());
    const int area = img.width() * img.height();
    int inked = 0;
    int solid = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            if (a == 0)
                continue;
            ++inked;
            solid += a >= 200 ? 1 : 0;
            // Premultiplied: a pixel of the tint at coverage a holds tint * a / 255. Anything
            // else is a colour the tint did not put there.
            const auto expect = [a](int channel) { return channel * a / 255; };
            if (qAbs(qRed(p) - expect(tint.red())) > 2 || qAbs(qGreen(p) - expect(tint.green())) > 2
                || qAbs(qBlue(p) - expect(tint.blue())) > 2)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is #%3, not the tint")
                                     .arg(x)
                                     .arg(y)
                                     .arg(p, 8, 16, QLatin1Char('0'))));
        }
    }
    // Enough ink to read, some of it solid at the smallest size, and a glyph that fills its box.
    QVERIFY2(inked >= area * 6 / 100, qPrintable(QStringLiteral("only %1 of %2 pixels inked").arg(inked).arg(area)));
    QVERIFY2(solid >= area * 3 / 100, qPrintable(QStringLiteral("only %1 solid pixels").arg(solid)));
    const QRect bounds = inkBounds(img);
    QVERIFY2(qMax(bounds.width(), bounds.height()) >= img.width() * 2 / 3,
             qPrintable(QStringLiteral("ink covers only %1x%2").arg(bounds.width()).arg(bounds.height())));
}

void TestAssets::symbolKeepsItsProportionsAndScale()
{
    // A square glyph in a wide box stays square and centred: the side strips stay clear.
    const QImage wide = argb(assets::symbol(QStringLiteral("multiply.circle.fill"), Qt::black, QSize(60, 20)).toImage());
    QCOMPARE(wide.size(), QSize(60, 20));
    const QRect bounds = inkBounds(wide);
    QVERIFY(bounds.left() >= 19 && bounds.right() <= 40);
    QVERIFY(qAbs((bounds.left() + bounds.right()) - 59) <= 1);

    // Twice the pixels at twice the ratio, the same picture.
    const QImage one = argb(assets::symbol(QStringLiteral("xmark"), Qt::black, QSize(20, 20), 1.0).toImage());
    const QImage two = argb(assets::symbol(QStringLiteral("xmark"), Qt::black, QSize(20, 20), 2.0).toImage());
    QCOMPARE(two.size(), QSize(40, 40));
    const double ratio = coverage(two) / coverage(one);
    QVERIFY2(ratio > 3.6 && ratio < 4.4, qPrintable(QString::number(ratio)));

    QVERIFY(assets::symbol(QStringLiteral("xmark"), Qt::black, QSize()).isNull());
}

void TestAssets::symbolIconHasEverySize()
{
    const QIcon icon = assets::symbolIcon(QStringLiteral("paperplane"), Qt::blue);
    QVERIFY(!icon.isNull());
    for (int side : {16, 24, 32, 48, 64})
        QVERIFY2(icon.availableSizes().contains(QSize(side, side)), qPrintable(QString::number(side)));
    QVERIFY(inkedPixels(icon.pixmap(QSize(24, 24)).toImage()) > 0);
}

void TestAssets::everyBundledImageIsListed()
{
    QStringList listed;
    for (const ImageCase& item : kImages)
        listed << item.name;
    listed.sort();
    QCOMPARE(bundledNames(QStringLiteral(":/resources/images"), QStringLiteral(".svg")), listed);
    QVERIFY(bundledNames(QStringLiteral(":/resources/images"), QStringLiteral(".png")).isEmpty());
}

void TestAssets::imageLoadsAtItsSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("edges");
    for (const ImageCase& item : kImages)
        QTest::newRow(qPrintable(item.name)) << item.name << item.size << int(item.edges);
}

void TestAssets::imageLoadsAtItsSize()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, edges);

    QVERIFY(assets::hasImage(name));
    QCOMPARE(assets::imageSize(name), size);

    const QImage natural = assets::image(name);
    QCOMPARE(natural.size(), size);
    const int area = size.width() * size.height();
    const int inked = inkedPixels(natural);
    QVERIFY2(inked >= area / 20, qPrintable(QStringLiteral("only %1 of %2 pixels inked").arg(inked).arg(area)));

    const QImage im = argb(natural);
    const QList<QPoint> corners = {{0, 0}, {size.width() - 1, 0}, {0, size.height() - 1}, {size.width() - 1, size.height() - 1}};
    for (const QPoint& c : corners) {
        const int alpha = qAlpha(reinterpret_cast<const QRgb*>(im.constScanLine(c.y()))[c.x()]);
        if (Edges(edges) == Edges::FullBleed)
            QVERIFY2(alpha == 255, qPrintable(QStringLiteral("corner (%1, %2) not painted").arg(c.x()).arg(c.y())));
        else
            QVERIFY2(alpha == 0, qPrintable(QStringLiteral("corner (%1, %2) not clear").arg(c.x()).arg(c.y())));
    }

    // Drawn to another size it is stretched to it, at the asked ratio.
    const QImage stretched = assets::image(name, QSize(64, 40), 2.0);
    QCOMPARE(stretched.size(), QSize(128, 80));
    QCOMPARE(stretched.devicePixelRatio(), 2.0);
    QVERIFY(inkedPixels(stretched) > 0);
}

void TestAssets::tabImagesPairOutlineAndFill_data()
{
    QTest::addColumn<QString>("base");
    for (const char* base : {"ic_chat", "ic_email", "ic_id_card", "ic_settings"})
        QTest::newRow(base) << QString::fromLatin1(base);
}

void TestAssets::tabImagesPairOutlineAndFill()
{
    QFETCH(QString, base);
    const QImage outline = assets::image(base, QSize(48, 48));
    const QImage filled = assets::image(base + QStringLiteral("_fill"), QSize(48, 48));
    QVERIFY(!outline.isNull() && !filled.isNull());
    // The outline is drawn in dark grey, the selected form filled in the brand colour, and the
    // filled form covers clearly more of its box.
    QVERIFY(pixelsNear(outline, QColor(0x3c, 0x3c, 0x43)) > 48 * 48 / 20);
    QCOMPARE(pixelsNear(outline, QColor(0x66, 0x7e, 0xea)), 0);
    QVERIFY(pixelsNear(filled, QColor(0x66, 0x7e, 0xea)) > 48 * 48 / 4);
    QCOMPARE(pixelsNear(filled, QColor(0x3c, 0x3c, 0x43)), 0);
    QVERIFY2(coverage(filled) > coverage(outline) * 1.4,
             qPrintable(QStringLiteral("%1 against %2").arg(coverage(filled)).arg(coverage(outline))));
}

void TestAssets::signalLevelsLightMoreBars()
{
    // The faint backdrop is every bar; each level lights that many of the same bars.
    const QSize box(52, 52);
    const int full = inkedPixels(assets::image(QStringLiteral("ic_signal"), box));
    int previous = 0;
    for (int level = 2; level <= 5; ++level) {
        const QImage img = assets::image(QStringLiteral("ic_signal_%1").arg(level), box);
        const int inked = inkedPixels(img);
        QVERIFY2(inked > previous, qPrintable(QString::number(level)));
        QVERIFY(pixelsNear(img, QColor(14, 210, 180)) > 0);
        previous = inked;
    }
    QCOMPARE(previous, full);
}

void TestAssets::starRatingsShowLessAmber()
{
    const QColor amber(255, 192, 72);
    const QStringList order = {QStringLiteral("stars_5"), QStringLiteral("stars_4_5"), QStringLiteral("stars_4"),
                               QStringLiteral("stars_3_5")};
    int previous = std::numeric_limits<int>::max();
    for (const QString& name : order) {
        const QImage img = assets::image(name, QSize(200, 40));
        const int lit = pixelsNear(img, amber, 8);
        QVERIFY2(lit > 0 && lit < previous, qPrintable(name));
        previous = lit;
    }
    // Five stars are all amber: nothing of the grey of an unlit star.
    QCOMPARE(pixelsNear(assets::image(QStringLiteral("stars_5"), QSize(200, 40)), QColor(0xdc, 0xdc, 0xe2), 4), 0);
}

void TestAssets::errorBadgeIsRedAndRound()
{
    const QImage badge = argb(assets::image(QStringLiteral("ic_error"), QSize(30, 30)));
    // A red disc with a white rim and a white mark in the middle.
    const QRgb left = reinterpret_cast<const QRgb*>(badge.constScanLine(15))[6];
    QVERIFY(qRed(left) > 200 && qGreen(left) < 110 && qBlue(left) < 110);
    QVERIFY(pixelsNear(badge, Qt::white, 10) > 20);
}

void TestAssets::flagDrawsFromEmoji_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : kFlags)
        QTest::newRow(qPrintable(name)) << name;
}

void TestAssets::flagDrawsFromEmoji()
{
    QFETCH(QString, name);
    QVERIFY(assets::hasImage(name));
    const QSize size = assets::imageSize(name);
    QVERIFY(size.isValid());
    // A flag's proportions, wider than high.
    QVERIFY(size.width() > size.height() && size.width() < 2 * size.height());

    const QImage img = argb(assets::image(name));
    QCOMPARE(img.size(), size);
    // The flag covers its whole picture (the emoji's flag waves; only what it covers completely
    // is kept), in more than one colour.
    QVERIFY2(inkedPixels(img) == size.width() * size.height(), qPrintable(QString::number(inkedPixels(img))));
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            if (qAlpha(img.pixel(x, y)) == 255)
                colours.insert(img.pixel(x, y) & 0xf0f0f0);
    QVERIFY(colours.size() >= 2);
}

void TestAssets::unknownNameGivesNothingAndOneLine()
{
    ConsoleCapture console;
    const QString symbolName = QStringLiteral("no.such.symbol.tst_assets");
    const QString imageName = QStringLiteral("no_such_image_tst_assets");

    QVERIFY(!assets::hasSymbol(symbolName));
    QVERIFY(assets::symbol(symbolName, Qt::black, QSize(24, 24)).isNull());
    QCOMPARE(console.lines().size(), 1);
    QVERIFY(console.lines().constLast().contains(symbolName));

    QVERIFY(!assets::hasImage(imageName));
    QVERIFY(!assets::imageSize(imageName).isValid());
    QVERIFY(assets::image(imageName).isNull());
    QCOMPARE(console.lines().size(), 2);
    QVERIFY(console.lines().constLast().contains(imageName));

    // Asking again, as a redraw does, adds nothing.
    QVERIFY(assets::symbol(symbolName, Qt::black, QSize(24, 24)).isNull());
    QVERIFY(assets::image(imageName, QSize(10, 10)).isNull());
    QVERIFY(assets::symbolIcon(symbolName, Qt::black).pixmap(QSize(16, 16)).isNull());
    QCOMPARE(console.lines().size(), 2);
}

void TestAssets::pathNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    // Each would reach a real file if it were joined into the path as it is.
    QTest::newRow("parent, symbol") << QStringLiteral("../symbols/xmark");
    QTest::newRow("parent, image") << QStringLiteral("../images/app_icon");
    QTest::newRow("parent, animation") << QStringLiteral("../animations/check_mark");
    QTest::newRow("folder") << QStringLiteral("images/app_icon");
    QTest::newRow("folder, back and forth") << QStringLiteral("xmark/../xmark");
    QTest::newRow("backslash") << QStringLiteral("..\\images\\app_icon");
    QTest::newRow("dot dot") << QStringLiteral("..");
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("empty") << QString();
}

void TestAssets::pathNamesAreRefused()
{
    QFETCH(QString, name);
    ConsoleCapture console;  // the refusals may be reported; they must not reach the test's output
    QVERIFY(!assets::hasSymbol(name));
    QVERIFY(assets::symbol(name, Qt::black, QSize(24, 24)).isNull());
    QVERIFY(!assets::hasImage(name));
    QVERIFY(!assets::imageSize(name).isValid());
    QVERIFY(assets::image(name).isNull());
    QVERIFY(assets::animationPath(name).isEmpty());
}

void TestAssets::animationPlaysInRlottie_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("minSeconds");
    QTest::addColumn<double>("maxSeconds");
    for (const AnimationCase& item : kAnimations)
        QTest::newRow(qPrintable(item.name)) << item.name << item.size << item.minSeconds << item.maxSeconds;
}

void TestAssets::animationPlaysInRlottie()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(double, minSeconds);
    QFETCH(double, maxSeconds);

    QVERIFY(!assets::animationPath(name).isEmpty());
    const auto anim = loadAnimation(name);
    QVERIFY(anim);
    QVERIFY(anim->totalFrame() > 0);
    QVERIFY(anim->frameRate() == 30.0 || anim->frameRate() == 60.0);
    QVERIFY2(anim->duration() >= minSeconds && anim->duration() <= maxSeconds, qPrintable(QString::number(anim->duration())));
    size_t w = 0;
    size_t h = 0;
    anim->size(w, h);
    QCOMPARE(QSize(int(w), int(h)), size);

    const size_t frames = anim->totalFrame();
    const int area = size.width() * size.height();
    for (size_t frame : {frames / 4, frames / 2, frames * 3 / 4, frames - 1}) {
        const int inked = inkedPixels(renderFrame(*anim, frame));
        QVERIFY2(inked >= area / 20, qPrintable(QStringLiteral("frame %1: %2 px").arg(frame).arg(inked)));
        QVERIFY2(inked < area, qPrintable(QStringLiteral("frame %1 is a solid block").arg(frame)));
    }
}

void TestAssets::checkMarkEndsOnAWhiteTick()
{
    const auto anim = loadAnimation(QStringLiteral("check_mark"));
    QVERIFY(anim);
    // It starts from nothing (the disc pops in) and rests on a teal disc with a white tick.
    QCOMPARE(inkedPixels(renderFrame(*anim, 0)), 0);
    const QImage last = renderFrame(*anim, anim->totalFrame() - 1);
    QVERIFY(pixelsNear(last, Qt::white, 6) > 150);
    QVERIFY(pixelsNear(last, QColor(14, 210, 180), 6) > 2000);
    // Mid-way the tick is still being drawn: less white than at the end.
    const QImage mid = renderFrame(*anim, anim->totalFrame() * 2 / 5);
    QVERIFY(pixelsNear(mid, Qt::white, 6) < pixelsNear(last, Qt::white, 6));
}

void TestAssets::unknownAnimationIsSilent()
{
    // A missing animation leaves an empty, silent player, so the lookup itself prints nothing.
    ConsoleCapture console;
    QVERIFY(assets::animationPath(QStringLiteral("no_such_animation_tst_assets")).isEmpty());
    QVERIFY(console.lines().isEmpty());
}

void TestAssets::namedColorsFeedThePalette()
{
    const auto mainLight = namedColor(QStringLiteral("mainLightColor"));
    QVERIFY(mainLight.has_value());
    QVERIFY(mainLight->light.isValid() && mainLight->dark.isValid());
    const auto mainDark = namedColor(QStringLiteral("mainDarkColor"));
    QVERIFY(mainDark.has_value());
    QVERIFY(!namedColor(QStringLiteral("noSuchColor")).has_value());

    // Without "mainLightColor" in the table the light end falls back to the system blue; the dark
    // end still comes from the table.
    const ThemeColors colors = makeThemeColors([](const QString& name) -> std::optional<AppearanceColor> {
        if (name == QLatin1String("mainLightColor"))
            return std::nullopt;
        return namedColor(name);
    });
    QCOMPARE(colors.mainLightColor, systemColors().blue);
    QCOMPARE(colors.mainDarkColor, *mainDark);
    QCOMPARE(themeColors().mainLightColor, *mainLight);
}

void TestAssets::contactSheets()
{
    using Entry = ContactSheet::Entry;

    QList<Entry> light;
    QList<Entry> dark;
    const QColor label(0x1c, 0x1e, 0x26);
    for (const QString& name : kSymbols) {
        light.append({name, [name, label](QSize s, qreal dpr) { return assets::symbol(name, label, s, dpr).toImage(); }, {28, 28}});
        dark.append({name, [name](QSize s, qreal dpr) { return assets::symbol(name, Qt::white, s, dpr).toImage(); }, {28, 28}});
    }
    // The same glyphs at the smallest size they are used at.
    for (const QString& name : kSymbols)
        light.append({name + QStringLiteral(" @16"),
                      [name, label](QSize s, qreal dpr) { return assets::symbol(name, label, s, dpr).toImage(); },
                      {16, 16}});

    QList<Entry> pictures;
    for (const ImageCase& item : kImages) {
        const QSize box = item.size.width() <= 30 ? item.size * 2 : fitted(item.size, QSize(116, 96));
        pictures.append({item.name, [name = item.name](QSize s, qreal dpr) { return assets::image(name, s, dpr); }, box});
    }
    for (const QString& name : kFlags)
        pictures.append({name, [name](QSize s, qreal dpr) { return assets::image(name, s, dpr); }, {64, 48}});
    for (const AnimationCase& item : kAnimations) {
        const QSize box = fitted(item.size, QSize(116, 96));
        for (double at : {0.3, 0.6, 1.0}) {
            const QString name = item.name;
            pictures.append({QStringLiteral("%1 at %2").arg(name).arg(at),
                             [name, at](QSize s, qreal dpr) {
                                 const auto anim = loadAnimation(name);
                                 if (!anim)
                                     return QImage();
                                 const size_t last = anim->totalFrame() - 1;
                                 const QImage frame = renderFrame(*anim, size_t(last * at));
                                 QImage out = frame.scaled(s * dpr, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                                 out.setDevicePixelRatio(dpr);
                                 return out;
                             },
                             box});
        }
    }

    ContactSheet symbolsLight(QStringLiteral("Symbols"), QColor(0xf4, 0xf5, 0xfa), label, 4, light);
    ContactSheet symbolsDark(QStringLiteral("Symbols, dark"), QColor(0x10, 0x11, 0x16), Qt::white, 4, dark);
    ContactSheet images(QStringLiteral("Images, flags and animations"), QColor(0xf4, 0xf5, 0xfa), label, 3, pictures);
    // A dark card behind the pictures shows which ones lean on a light background.
    ContactSheet imagesDark(QStringLiteral("Images on dark"), QColor(0x1e, 0x20, 0x28), Qt::white, 3, pictures);

    for (ContactSheet* sheet : {&symbolsLight, &symbolsDark, &images, &imagesDark}) {
        QImage probe(sheet->size(), QImage::Format_ARGB32_Premultiplied);
        probe.fill(Qt::transparent);
        sheet->render(&probe);
        QVERIFY(inkedPixels(probe) == probe.width() * probe.height());
    }
    screenshot::save(&symbolsLight, QStringLiteral("assets-symbols"));
    screenshot::save(&symbolsDark, QStringLiteral("assets-symbols-dark"));
    screenshot::save(&images, QStringLiteral("assets-images"));
    screenshot::save(&imagesDark, QStringLiteral("assets-images-dark"));
}

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
