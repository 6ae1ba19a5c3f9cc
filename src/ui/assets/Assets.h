#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

// The app's bundled artwork, looked up by name the way the screens name it:
//   symbols     ":/resources/symbols/<name>.svg"    one-colour glyphs ("xmark", "checkmark.seal.fill"), tinted
//   images      ":/resources/images/<name>.svg|png" pictures in their own colours ("app_icon", "ic_error")
//   flags       a country's flag picture, named by the country's name lower-cased with blanks as "-"
//               ("united-states"), cut from the country's flag emoji as drawn: the rectangle the
//               flag covers completely, in its own proportions
//   animations  ":/resources/animations/<name>.json" vector animations ("check_mark")
// Every lookup is for the GUI thread; an unknown name gives an empty result and one console line.
namespace assets {

// Whether a symbol of that name is bundled.
bool hasSymbol(const QString& name);
// The symbol drawn `size` (points) large in `color`, at the device pixel ratio `dpr`. Symbols keep
// their aspect ratio and are centred in `size`. Empty when the symbol is unknown.
QPixmap symbol(const QString& name, const QColor& color, QSize size, qreal dpr = 1.0);
// The symbol as an icon in `color`, for buttons and labels.
QIcon symbolIcon(const QString& name, const QColor& color);

// Whether a picture of that name is bundled (flags included).
bool hasImage(const QString& name);
// The picture's own size in points (an SVG's view box, a PNG's pixel size); invalid when unknown.
QSize imageSize(const QString& name);
// The picture drawn `size` (points) large, stretched to it; its own size when `size` is invalid.
// Null when unknown.
QImage image(const QString& name, QSize size = {}, qreal dpr = 1.0);
// The same picture in one colour: every pixel it paints takes `color`, keeping its own coverage.
// `size` must be valid here.
QImage tintedImage(const QString& name, QSize size, qreal dpr, const QColor& color);

// The resource path of a vector animation, or empty when none of that name is bundled.
QString animationPath(const QString& name);

}  // namespace assets
