#include "ui/assets/Assets.h"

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

#include <algorithm>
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
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u"..";
}

// Reports an unknown name once per process, so a redraw loop does not flood the log.
void reportMissing(const char* kind, const QString& name)
{
    static QSet<QString> reported;
    const QString key = QString::fromLatin1(kind) + u':' + name;
    if (reported.contains(key))
        return;
    reported.insert(key);
    platform::Console::print(QStringLiteral("No %1 named \"%2\" in the app's resources").arg(QString::fromLatin1(kind), name));
}

// Flag emoji by picture name ("united-states"), from the bundled country catalogue.
const QHash<QString, QString>& flagEmoji()
{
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
    if (!r->isValid())
        r.reset();
    return cache.emplace(path, std::move(r)).first->second.get();
}

// The width of a flag picture in points; its height follows the drawn flag's proportions.
constexpr int kFlagWidth = 64;
// How large a flag emoji is drawn to be cut: the size of the colour emoji's own bitmaps.
constexpr int kFlagGlyphPixels = 136;

// Moves in the sides of `box` until every pixel of `image` inside it is fully opaque: each step
// moves the side whose line holds the largest share of pixels that are not. Empty when nothing
// inside is opaque.
QRect opaqueInterior(const QImage& image, QRect box)
{
    const auto holes = [&image](int x0, int y0, int dx, int dy, int count) {
        int n = 0;
        for (int i = 0; i < count; ++i)
            n += qAlpha(image.pixel(x0 + i * dx, y0 + i * dy)) < 255;
        return n;
    };
    while (!box.isEmpty()) {
        const double top = holes(box.left(), box.top(), 1, 0, box.width()) / double(box.width());
        const double bottom = holes(box.left(), box.bottom(), 1, 0, box.width()) / double(box.width());
        const double left = holes(box.left(), box.top(), 0, 1, box.height()) / double(box.height());
        const double right = holes(box.right(), box.top(), 0, 1, box.height()) / double(box.height());
        const double worst = std::max({top, bottom, left, right});
        if (worst == 0)
            return box;
        if (worst == top)
            box.setTop(box.top() + 1);
        else if (worst == bottom)
            box.setBottom(box.bottom() - 1);
        else if (worst == left)
            box.setLeft(box.left() + 1);
        else
            box.setRight(box.right() - 1);
    }
    return {};
}

// A flag emoji draws a waving flag inside its glyph's box, with transparent room around it and
// along its wavy edges. The flag picture is the largest upright rectangle the drawn flag covers
// completely, so a picture that fills a frame leaves nothing of the frame showing. Cut once per
// emoji; null when the emoji font draws nothing opaque for it.
const QImage& flagPicture(const QString& emoji)
{
    static QHash<QString, QImage> cut;
    if (const auto found = cut.constFind(emoji); found != cut.cend())
        return *found;
    QFont font(emojiFontFamily());
    font.setPixelSize(kFlagGlyphPixels);
    const QFontMetricsF metrics(font);
    const QRect glyph = metrics.boundingRect(emoji).toAlignedRect().adjusted(-2, -2, 2, 2);
    QImage drawn(glyph.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        p.setFont(font);
        p.drawText(QPointF(-glyph.left(), -glyph.top()), emoji);
    }
    QPoint first(drawn.width(), drawn.height());
    QPoint last(-1, -1);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (qAlpha(drawn.pixel(x, y)) == 0)
                continue;
            first = QPoint(std::min(first.x(), x), std::min(first.y(), y));
            last = QPoint(std::max(last.x(), x), std::max(last.y(), y));
        }
    }
    const QRect interior = opaqueInterior(drawn, QRect(first, last));
    return *cut.insert(emoji, interior.isEmpty() ? QImage() : drawn.copy(interior));
}

QSize flagSize(const QString& emoji)
{
    const QImage& picture = flagPicture(emoji);
    if (picture.isNull())
        return {kFlagWidth, kFlagWidth * 3 / 4};
    return {kFlagWidth, std::max(1, qRound(kFlagWidth * double(picture.height()) / picture.width()))};
}

void drawFlag(QPainter& p, const QString& emoji, const QRectF& target)
{
    const QImage& picture = flagPicture(emoji);
    if (!picture.isNull())
        p.drawImage(target, picture);
}

QImage blank(QSize size, qreal dpr)
{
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
    if (!hasSymbol(name)) {
        reportMissing("symbol", name);
        return {};
    }
    QSvgRenderer* r = renderer(symbolPath(name));
    if (!r || size.isEmpty())
        return {};
    QImage img = blank(size, dpr);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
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
        return flagSize(pic.path);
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
    if (!size.isValid() || size.isEmpty())
        size = imageSize(name);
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
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), color);
    }
    return img;
}

QString animationPath(const QString& name)
{
    if (!plainName(name))
        return {};
    const QString path = QStringLiteral(":/resources/animations/%1.json").arg(name);
    return QFile::exists(path) ? path : QString();
}

}  // namespace assets
