/*
 * Builds the app's read-only look: a palette from the bundled colour table with fixed fallbacks,
 * the system colours, the fonts and two gradients. Each is cached in a function-local static on
 * first read. One shared atomic holds the light or dark appearance. AppearanceColor::resolved()
 * reads that atomic at call time, and setAppearance() announces real changes through the
 * main-thread notifier. The colour helpers compute relative luminance and contrast ratio in the
 * sRGB sense, so a text colour can be checked against its background.
 */
#include "core/Theme.h"

#include "core/Fonts.h"
#include "platform/Dispatch.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// The process-wide appearance switch. Acquire and release ordering lets a thread that reads the
// new value also see what the setter wrote before it.
std::atomic<Appearance> g_appearance{Appearance::Light};

// An opaque colour from 0-255 components.
QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

AppearanceColor pair(QColor light, QColor dark)
{
    return AppearanceColor{std::move(light), std::move(dark)};
}

// The lookup's answer wins, and the fallback is used only when it returns none. A lookup that
// knows no names therefore yields a palette made only of fallbacks.
AppearanceColor fromCatalog(const NamedColorLookup& lookup, const char* name, const AppearanceColor& fallback)
{
    if (std::optional<AppearanceColor> c = lookup(QString::fromLatin1(name)))
        return *c;
    return fallback;
}

// The colour table bundled with the app: {"name": {"light": "#rrggbb", "dark": "#rrggbb"}}.
std::optional<AppearanceColor> bundledColor(const QString& name)
{
    // Parsed once. A missing resource or malformed JSON leaves an empty object, so every name
    // misses and the palette uses its fallbacks.
    static const QJsonObject catalog = [] {
        QFile file(QStringLiteral(":/resources/colors.json"));
        if (!file.open(QIODevice::ReadOnly))
            return QJsonObject();
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    const QJsonValue entry = catalog.value(name);
    if (!entry.isObject())
        return std::nullopt;
    const QColor light(entry.toObject().value(QStringLiteral("light")).toString());
    const QColor dark(entry.toObject().value(QStringLiteral("dark")).toString());
    // Both ends must parse as colours. An entry with one bad or missing string counts as absent
    // rather than half-filled.
    if (!light.isValid() || !dark.isValid())
        return std::nullopt;
    return AppearanceColor{light, dark};
}

FontStyle font(qreal size, QFont::Weight weight)
{
    return FontStyle{systemFontFamily(), size, weight};
}

}  // namespace

AppearanceNotifier& AppearanceNotifier::instance()
{
    // Made once and moved to the main thread, so its signal is delivered there whatever thread
    // first asks for it.
    static AppearanceNotifier* const notifier = platform::dispatch::movedToMainThread(new AppearanceNotifier);
    return *notifier;
}

Appearance appearance()
{
    return g_appearance.load(std::memory_order_acquire);
}

void setAppearance(Appearance a)
{
    // exchange returns the previous value, so setting the appearance already in force emits
    // nothing.
    if (g_appearance.exchange(a, std::memory_order_acq_rel) == a)
        return;
    AppearanceNotifier& notifier = AppearanceNotifier::instance();
    // The notifier is the context object for the emission. Capturing it by reference holds because
    // the instance is kept in a static pointer.
    platform::dispatch::onMainNowOrQueued(&notifier, [&notifier, a] { emit notifier.appearanceChanged(a); });
}

QColor withOpacity(QColor color, qreal opacity)
{
    // The clamped factor multiplies the existing alpha. Alpha 0.8 with opacity 0.5 gives 0.4, and
    // opacity 3 is clamped to 1, which keeps 0.8.
    color.setAlphaF(static_cast<float>(color.alphaF() * std::clamp<qreal>(opacity, 0, 1)));
    return color;
}

double luminance(const QColor& color)
{
    // Undoes the sRGB transfer curve per channel, then weights the linear channels. A grey of 0.5
    // in every channel linearises to about 0.214, and that is its luminance.
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The larger luminance is always the numerator, so argument order does not matter. White
    // against black gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const QList<ThemeColors::GradientPair>& ThemeColors::gradientPairs()
{
    // Built once from the palette, which never changes.
    static const QList<GradientPair> pairs = [] {
        QList<GradientPair> out;
        const QList<QList<QColor>>& entries = themeColors().gradientColors;
        out.reserve(entries.size());
        // Relies on each palette entry holding at least one colour. With the two-colour entries
        // built in makeThemeColors, first and last are the gradient's two ends.
        for (const QList<QColor>& entry : entries)
            out.append({entry.first(), entry.last()});
        return out;
    }();
    return pairs;
}

ThemeColors makeThemeColors(const NamedColorLookup& lookup)
{
    ThemeColors c;
    // A colour missing from the table draws nothing; the two ends of the main gradient fall back
    // to the system blue.
    const AppearanceColor none{Qt::transparent, Qt::transparent};
    c.background = fromCatalog(lookup, "background", none);
    c.cardColor = fromCatalog(lookup, "cardColor", none);
    c.primary = fromCatalog(lookup, "primary", none);
    c.secondary = fromCatalog(lookup, "secondary", none);
    c.accentColor = fromCatalog(lookup, "AccentColor", none);
    // Only the main gradient's ends fall back to the system blue, so a table lacking them still
    // paints a visible gradient.
    c.mainLightColor = fromCatalog(lookup, "mainLightColor", systemColors().blue);
    c.mainDarkColor = fromCatalog(lookup, "mainDarkColor", systemColors().blue);
    c.labelColor = systemColors().label;

    c.grayColor = rgb(138, 141, 149);
    c.lightGrayColor = rgb(195, 195, 195);
    c.tealColor = rgb(14, 210, 180);
    c.orangeColor = rgb(255, 173, 15);
    c.yellowColor = rgb(255, 204, 38);
    c.amberColor = rgb(255, 192, 72);

    c.gradientColors = {
        {rgb(247, 180, 44), rgb(255, 78, 0)},    {rgb(197, 238, 124), rgb(103, 227, 157)},
        {rgb(137, 247, 254), rgb(102, 166, 255)}, {rgb(253, 157, 171), rgb(254, 70, 140)},
        {rgb(81, 247, 171), rgb(69, 213, 223)},   {rgb(48, 207, 208), rgb(51, 8, 103)},
        {rgb(110, 232, 241), rgb(53, 160, 241)},  {rgb(253, 198, 141), rgb(248, 147, 244)},
        {rgb(240, 147, 251), rgb(245, 87, 108)},  {rgb(254, 225, 64), rgb(250, 112, 154)},
        {rgb(102, 126, 234), rgb(118, 75, 162)},
    };
    return c;
}

std::optional<AppearanceColor> namedColor(const QString& name)
{
    return bundledColor(name);
}

const SystemColors& systemColors()
{
    // Aggregate initialisation, so the rows must stay in SystemColors field order, from label
    // through separator.
    static const SystemColors colors{
        pair(rgb(0, 0, 0), rgb(255, 255, 255)),
        pair(QColor(60, 60, 67, 153), QColor(235, 235, 245, 153)),
        pair(rgb(0, 122, 255), rgb(10, 132, 255)),
        pair(rgb(255, 59, 48), rgb(255, 69, 58)),
        pair(rgb(255, 149, 0), rgb(255, 159, 10)),
        pair(rgb(52, 199, 89), rgb(48, 209, 88)),
        pair(rgb(175, 82, 222), rgb(191, 90, 242)),
        pair(rgb(142, 142, 147), rgb(142, 142, 147)),
        pair(QColor(120, 120, 128, 51), QColor(120, 120, 128, 92)),
        pair(QColor(60, 60, 67, 74), QColor(84, 84, 88, 153)),
    };
    return colors;
}

const ThemeColors& themeColors()
{
    // The free function namedColor converts to the NamedColorLookup wrapper, so the process
    // palette reads the bundled table.
    static const ThemeColors colors = makeThemeColors(namedColor);
    return colors;
}

const AppearanceColor& defaultTint()
{
    return themeColors().accentColor;
}

QFont FontStyle::toFont() const
{
    return fontOf(family, pointSize, weight);
}

QString systemFontFamily()
{
    return QStringLiteral("Inter");
}

const ThemeFonts& themeFonts()
{
    // Also aggregate initialisation, in field order: heavy24, bold20, bold16, heavy16, light12,
    // regular14, regular15.
    static const ThemeFonts fonts{
        font(24, QFont::ExtraBold), font(20, QFont::Bold),  font(16, QFont::Bold),    font(16, QFont::ExtraBold),
        font(12, QFont::Light),     font(14, QFont::Normal), font(15, QFont::Normal),
    };
    return fonts;
}

size_t qHash(const GradientColor& g, size_t seed) noexcept
{
    // QColor compares an Rgb colour and its ExtendedRgb form with a tolerance, so no hash of the
    // components can agree with its equality; validity is what both equal values share.
    return qHashMulti(seed, g.color_1.isValid(), g.color_2.isValid());
}

QLinearGradient orangeGradient()
{
    QLinearGradient g(0.0, 0.0, 0.0, 1.0);
    // Object mode maps 0..1 onto the bounding box of whatever is painted, so one gradient fits a
    // button of any size.
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0.0, rgb(255, 195, 61));
    g.setColorAt(1.0, rgb(243, 129, 63));
    return g;
}

QLinearGradient mainGradient(QPointF dark, QPointF light)
{
    QLinearGradient gradient(dark, light);
    // Both colours are resolved when this is called. A gradient kept across an appearance change
    // keeps the old colours.
    gradient.setColorAt(0, themeColors().mainDarkColor.resolved());
    gradient.setColorAt(1, themeColors().mainLightColor.resolved());
    return gradient;
}
