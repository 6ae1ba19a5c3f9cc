/*
 * Finds and draws the app's bundled resources by name: one-colour symbols, pictures (an SVG, a
 * PNG, or a flag emoji from the country catalogue) and animation files. Every name goes through
 * plainName before a resource path is built from it. Pictures are looked up as SVG first, then
 * PNG, then flag. Parsed SVG renderers stay in a process-wide map, tinted symbol pixmaps go in
 * QPixmapCache, and each unknown name is logged only once.
 */
#include "ui/Assets.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QSvgRenderer>

#include <memory>
#include <unordered_map>

#include "platform/Console.h"
#include "core/Fonts.h"

namespace assets {

namespace {

QString symbolPath(const QString& name)
{
    return QStringLiteral(":/resources/symbols/%1.svg").arg(name);
}

// Names are looked up as given; anything that could step out of its folder is no name at all.
bool plainName(const QString& name)
{
    // Rejecting separators and "." or ".." keeps the built ":/resources/…/%1" path inside its
    // folder.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u"..";
}

// Reports an unknown name once per process, so a redraw loop does not flood the log.
void reportMissing(const char* kind, const QString& name)
{
    static QSet<QString> reported;
    // The kind is part of the key, so a missing "image:x" and a missing "symbol:x" are each
    // reported once.
    const QString key = QString::fromLatin1(kind) + u':' + name;
    if (reported.contains(key))
        return;
    reported.insert(key);
    platform::Console::print(QStringLiteral("No %1 named \"%2\" in the app's resources").arg(QString::fromLatin1(kind), name));
}

// Flag emoji by picture name ("united-states"), from the bundled country catalogue.
const QHash<QString, QString>& flagEmoji()
{
    // The catalogue is read once, on the first call; if the file cannot be opened the map stays
    // empty and no name resolves to a flag.
    static const QHash<QString, QString> flags = [] {
        QHash<QString, QString> out;
        QFile file(QStringLiteral(":/resources/countries.json"));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        const QJsonArray countries = QJsonDocument::fromJson(file.readAll()).array();
        for (const QJsonValue& value : countries) {
            const QJsonObject country = value.toObject();
            const QString name = country.value(QStringLiteral("name")).toString();
            const QString icon = country.value(QStringLiteral("icon")).toString();
            if (!name.isEmpty() && !icon.isEmpty())
                out.insert(name.toLower().replace(u' ', u'-'), icon);
        }
        return out;
    }();
    return flags;
}

struct Picture {
    enum Kind { None, Svg, Raster, Flag } kind = None;
    QString path;  // the file, or the emoji of a flag
};

Picture findPicture(const QString& name)
{
    if (!plainName(name))
        return {};
    // The order decides ties: a name with both an .svg and a .png resolves to the SVG, and a
    // bundled picture shadows a flag of the same name.
    const QString svg = QStringLiteral(":/resources/images/%1.svg").arg(name);
    if (QFile::exists(svg))
        return {Picture::Svg, svg};
    const QString png = QStringLiteral(":/resources/images/%1.png").arg(name);
    if (QFile::exists(png))
        return {Picture::Raster, png};
    const auto flag = flagEmoji().constFind(name);
    if (flag != flagEmoji().cend())
        return {Picture::Flag, *flag};
    return {};
}

// The renderers are kept: parsing an SVG is the costly part of drawing one.
QSvgRenderer* renderer(const QString& path)
{
    static std::unordered_map<QString, std::unique_ptr<QSvgRenderer>> cache;
    auto it = cache.find(path);
    if (it != cache.end())
        return it->second.get();
    auto r = std::make_unique<QSvgRenderer>(path);
    // An invalid file is stored as null, so it is parsed only once and later calls return null
    // without retrying.
    if (!r->isValid())
        r.reset();
    return cache.emplace(path, std::move(r)).first->second.get();
}

// A flag picture has the 4:3 proportions of a flag; the emoji is drawn to fill it.
constexpr QSize kFlagSize(64, 48);

void drawFlag(QPainter& p, const QString& emoji, const QRectF& target)
{
    QFont font(emojiFontFamily());
    font.setPixelSize(100);
    const QFontMetricsF metrics(font);
    // The glyph's inked box at 100 px is measured; translating by its negative left and top puts
    // that box's corner at the target's origin.
    const QRectF glyph = metrics.tightBoundingRect(emoji);
    if (glyph.isEmpty())
        return;
    p.save();
    p.translate(target.topLeft());
    // Each axis is scaled on its own to fill the target, e.g. an inked box of 120 × 90 into 64 ×
    // 48 scales both axes by 0.533.
    p.scale(target.width() / glyph.width(), target.height() / glyph.height());
    p.setFont(font);
    p.drawText(QPointF(-glyph.left(), -glyph.top()), emoji);
    p.restore();
}

QImage blank(QSize size, qreal dpr)
{
    // The buffer holds size × dpr pixels (24 × 24 at dpr 2 gives 48 × 48), while painting still
    // uses logical units.
    QImage img(size * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    return img;
}

}  // namespace

bool hasSymbol(const QString& name)
{
    return plainName(name) && QFile::exists(symbolPath(name));
}

QPixmap symbol(const QString& name, const QColor& color, QSize size, qreal dpr)
{
    // Kept once drawn: a glyph on a button is drawn again on every repaint of the button.
    const QString key = QLatin1String("ferrow-symbol:") + name + QLatin1Char(':') +
                        QString::number(color.rgba(), 16) + QLatin1Char(':') + QString::number(size.width()) +
                        QLatin1Char('x') + QString::number(size.height()) + QLatin1Char('@') +
                        QString::number(qRound(dpr * 100));
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // The cache is checked first, and a missing symbol is never inserted into it, so every later
    // call for that symbol reaches this check again.
    if (!hasSymbol(name)) {
        reportMissing("symbol", name);
        return {};
    }
    QSvgRenderer* r = renderer(symbolPath(name));
    // An invalid SVG or an empty size gives a null pixmap, which is not cached.
    if (!r || size.isEmpty())
        return {};
    QImage img = blank(size, dpr);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The drawing keeps the file's proportions and is centred, e.g. a 20 × 10 default size in
        // a 24 × 24 box is drawn 24 × 12 at y = 6.
        QSizeF drawn = QSizeF(r->defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
        const QRectF target(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn);
        r->render(&p, target);
        // Symbols are drawn in one colour; whatever colour the file uses becomes the tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), color);
    }
    QPixmap drawn = QPixmap::fromImage(img);
    QPixmapCache::insert(key, drawn);
    return drawn;
}

QIcon symbolIcon(const QString& name, const QColor& color)
{
    QIcon icon;
    // Several sizes let QIcon choose the nearest pixmap for each place it is shown.
    for (int side : {16, 24, 32, 48, 64})
        icon.addPixmap(symbol(name, color, QSize(side, side)));
    return icon;
}

bool hasImage(const QString& name)
{
    return findPicture(name).kind != Picture::None;
}

QSize imageSize(const QString& name)
{
    const Picture pic = findPicture(name);
    switch (pic.kind) {
    case Picture::Svg:
        if (QSvgRenderer* r = renderer(pic.path))
            return r->defaultSize();
        return {};
    case Picture::Raster:
        return QImage(pic.path).size();
    case Picture::Flag:
        return kFlagSize;
    case Picture::None:
        break;
    }
    return {};
}

QImage image(const QString& name, QSize size, qreal dpr)
{
    const Picture pic = findPicture(name);
    if (pic.kind == Picture::None) {
        reportMissing("image", name);
        return {};
    }
    // Without a usable size the picture's natural size is used: the SVG's default size, the PNG's
    // pixel size, or 64 × 48 for a flag.
    if (!size.isValid() || size.isEmpty())
        size = imageSize(name);
    // This is reached when the natural size is empty as well, for instance for an SVG whose
    // renderer is null.
    if (size.isEmpty())
        return {};
    QImage img = blank(size, dpr);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF target(QPointF(0, 0), QSizeF(size));
    switch (pic.kind) {
    case Picture::Svg:
        if (QSvgRenderer* r = renderer(pic.path))
            r->render(&p, target);
        break;
    case Picture::Raster:
        p.drawImage(target, QImage(pic.path));
        break;
    case Picture::Flag:
        drawFlag(p, pic.path, target);
        break;
    case Picture::None:
        break;
    }
    return img;
}

QImage tintedImage(const QString& name, QSize size, qreal dpr, const QColor& color)
{
    QImage img = image(name, size, dpr);
    if (!img.isNull()) {
        QPainter p(&img);
        // SourceIn keeps the picture's alpha and replaces its colours with the tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), color);
    }
    return img;
}

QString animationPath(const QString& name)
{
    // Unsafe or absent names give an empty string, without a report.
    if (!plainName(name))
        return {};
    const QString path = QStringLiteral(":/resources/animations/%1.json").arg(name);
    return QFile::exists(path) ? path : QString();
}

}  // namespace assets
