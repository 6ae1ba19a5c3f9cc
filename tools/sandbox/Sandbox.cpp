#include "Sandbox.h"
#include "FakeNames.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPainter>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QStringBuilder>

#include <httplib.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <string_view>

namespace sandbox {

namespace {

// These content types go to httplib through constData(), so they must stay alive for as long as
// the server runs; they are namespace-level constants.
const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");
const QByteArray kJson = QByteArrayLiteral("application/json");
const QByteArray kJpeg = QByteArrayLiteral("image/jpeg");
const QByteArray kPng = QByteArrayLiteral("image/png");
const QByteArray kSvg = QByteArrayLiteral("image/svg+xml");
const QByteArray kGif = QByteArrayLiteral("image/gif");
const QByteArray kCss = QByteArrayLiteral("text/css; charset=utf-8");

QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

// Keeps the millisecond digits and appends three zeros, e.g. 12:03:05.123 UTC becomes
// "…T12:03:05.123000Z". The result is written into each message's data-created attribute.
QString isoMicro(const QDateTime& time)
{
    // The site writes microseconds; we keep milliseconds and pad.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000Z");
}

// Returns the suffix for an English count: empty for exactly 1, "s" for anything else, including
// 0.
QLatin1String plural(qint64 count)
{
    return count == 1 ? QLatin1String("") : QLatin1String("s");
}

// Works in whole minutes, truncated, and clamps a time in the future to 0 so it reads "just now".
// For example, 59 minutes gives "59 minutes ago", 61 minutes gives "1 hour ago", and 1500 minutes
// is 25 hours, which gives "1 day ago".
QString ago(const QDateTime& then, const QDateTime& now)
{
    const qint64 minutes = std::max<qint64>(0, then.secsTo(now) / 60);
    if (minutes < 1)
        return QStringLiteral("just now");
    if (minutes < 60)
        return QStringLiteral("%1 minute%2 ago").arg(minutes).arg(plural(minutes));
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QStringLiteral("%1 hour%2 ago").arg(hours).arg(plural(hours));
    const qint64 days = hours / 24;
    return QStringLiteral("%1 day%2 ago").arg(days).arg(plural(days));
}

// A first-website page. `root` starts every link to the site's own pages (see siteRoot()).
QString firstSitePage(const QString& root, const QString& title, const QString& canonical, const QString& body)
{
    // The placeholders are %1 title, %2 canonical path, %3 body and %4 root. They are filled in
    // one multi-argument arg() call, so a "%" sequence inside the body is not substituted again.
    // The title is inserted as given, so callers pass it already escaped, or as markup such as
    // "&ndash;". With an empty root, links are paths from the host's root, such as "/en/faq".
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
               "  <meta charset=\"utf-8\">\n"
               "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
               "  <title>%1 | SMS24</title>\n"
               "  <link rel=\"canonical\" href=\"%4%2\">\n"
               "  <link rel=\"stylesheet\" href=\"%4/static/css/site.min.css?v=3.2.1\">\n"
               "  <style>.placeholder { cursor: default; background: none; }</style>\n"
               "</head>\n<body>\n"
               "  <nav class=\"navbar navbar-expand-lg navbar-dark bg-primary\">\n"
               "    <div class=\"container\">\n"
               "      <a class=\"navbar-brand fw-bold\" href=\"%4/en\">SMS24</a>\n"
               "      <ul class=\"navbar-nav ms-auto\">\n"
               "        <li class=\"nav-item\"><a class=\"nav-link\" href=\"%4/en\">Countries</a></li>\n"
               "        <li class=\"nav-item\"><a class=\"nav-link\" href=\"%4/en/faq\">FAQ</a></li>\n"
               "      </ul>\n"
               "    </div>\n"
               "  </nav>\n"
               "%3"
               "  <footer class=\"footer bg-dark text-light py-4\">\n"
               "    <div class=\"container\"><span>&copy; 2026 SMS24 &middot; Sandbox Hosting</span></div>\n"
               "  </footer>\n"
               "</body>\n</html>\n")
        .arg(title, canonical, body, root);
}

// A second-website page; `root` as for the first website.
QString secondSitePage(const QString& root, const QString& title, const QString& body)
{
    // Unlike firstSitePage, the title is escaped here, because it also appears as the page
    // heading. The body is inserted as markup.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html>\n<head>\n"
               "  <meta charset=\"utf-8\">\n"
               "  <title>%1 - Temp Phone Numbers</title>\n"
               "  <link rel=\"stylesheet\" href=\"%3/dist/css/AdminLTE.min.css\">\n"
               "</head>\n<body class=\"hold-transition skin-blue layout-top-nav\">\n"
               "<div class=\"wrapper\">\n"
               "  <header class=\"main-header\"><nav class=\"navbar navbar-static-top\">"
               "<a href=\"%3/\" class=\"navbar-brand\"><b>Temp</b>Phone</a></nav></header>\n"
               "  <div class=\"content-wrapper\">\n"
               "    <section class=\"content-header\"><h1>%1</h1></section>\n"
               "    <section class=\"content\">\n"
               "%2"
               "    </section>\n"
               "  </div>\n"
               "  <footer class=\"main-footer\"><strong>&copy; 2026 TempPhone sandbox.</strong></footer>\n"
               "</div>\n</body>\n</html>\n")
        .arg(esc(title), body, root);
}

// A second-website link box: an icon, a caption and a bold line.
struct Box {
    // blockClass is the class of the outer div, which tells country boxes from number boxes.
    QString blockClass;
    QString href;
    QString iconClass;
    QString icon;  // markup
    QString text;  // markup
    QString number;  // markup
};

// All six fields are filled in one arg() call, so markup in icon, text or number cannot take up a
// later placeholder.
QString secondSiteBox(const Box& box)
{
    return QStringLiteral(
               "        <div class=\"%1\">\n"
               "          <a href=\"%2\">\n"
               "            <div class=\"info-box\">\n"
               "              <span class=\"info-box-icon %3\">%4</span>\n"
               "              <div class=\"info-box-content\">\n"
               "                <span class=\"info-box-text\">%5</span>\n"
               "                <span class=\"info-box-number\">%6</span>\n"
               "              </div>\n"
               "            </div>\n"
               "          </a>\n"
               "        </div>\n")
        .arg(box.blockClass, box.href, box.iconClass, box.icon, box.text, box.number);
}

// The style sheets: enough for a person browsing the sites to see cards, lists and chats.
const char kFirstSiteCss[] = R"css(body{margin:0;font-family:system-ui,sans-serif;color:#212529;background:#fff}
a{color:#0d6efd}.text-decoration-none{color:inherit;text-decoration:none}
.container{max-width:1140px;margin:0 auto;padding:0 16px}.container-fluid{padding:0}
.navbar{background:#0d6efd;padding:12px 0}.navbar .container{display:flex;align-items:center}
.navbar-brand{color:#fff;font-size:1.25rem;font-weight:700;text-decoration:none}
.navbar-nav{display:flex;gap:16px;list-style:none;margin:0 0 0 auto;padding:0}.nav-link{color:#ffffffd9;text-decoration:none}
.bg-light{background:#f8f9fa}.py-4{padding-top:24px;padding-bottom:24px}.border-bottom{border-bottom:1px solid #dee2e6}
.row{display:flex;flex-wrap:wrap;gap:16px;margin:16px 0}.col-md-6,.col-lg-4{flex:1 1 300px}.col-lg-8{flex:1 1 100%}
.card{border:1px solid #dee2e6;border-radius:8px}.card-body{padding:16px}.card:hover{border-color:#0d6efd}
.d-flex{display:flex}.align-items-center{align-items:center}.justify-content-between{justify-content:space-between}
.country-flag{width:40px;height:30px;margin-right:16px}.h5{font-size:1.2rem}
.text-muted{color:#6c757d}.fw-bold{font-weight:700}.text-primary{color:#0d6efd}
.breadcrumb{display:flex;gap:8px;list-style:none;padding:0}.breadcrumb-item+.breadcrumb-item:before{content:"/";color:#6c757d;padding-right:8px}
.border-start{border-left:5px solid #0dcaf0;border-radius:6px;padding:12px 16px;margin-bottom:12px}.mb-1{margin-bottom:4px}.mt-3{margin-top:12px}
.badge{background:#6c757d;color:#fff;border-radius:4px;padding:2px 6px;font-size:.75rem}
.pagination{display:flex;gap:4px;list-style:none;padding:0}.page-link{display:block;border:1px solid #dee2e6;border-radius:4px;padding:6px 12px}
.active .page-link{background:#0d6efd;color:#fff}
.footer{background:#212529;color:#f8f9fa;margin-top:32px}
)css";

// Each style sheet is registered as a route under its site's mount, at the path that the page
// templates link to.
const char kSecondSiteCss[] = R"css(body{margin:0;font-family:system-ui,sans-serif;color:#333;background:#ecf0f5}
a{color:#3c8dbc;text-decoration:none}
.main-header{background:#3c8dbc;padding:12px 16px}.navbar-brand{color:#fff;font-size:20px}
.content-wrapper{max-width:1170px;margin:0 auto;padding:16px}
.row{display:flex;flex-wrap:wrap;gap:16px}.row>div{flex:1 1 240px}
.info-box{display:flex;background:#fff;border-radius:2px;box-shadow:0 1px 1px #0000001a;min-height:80px}
.info-box-icon{display:flex;align-items:center;justify-content:center;width:80px;background:#00c0ef;font-size:32px}
.info-box-content{display:flex;flex-direction:column;justify-content:center;padding:8px 12px}
.info-box-text{color:#333}.info-box-number{font-size:18px;font-weight:700}
.box{background:#fff;border-top:3px solid #3c8dbc;border-radius:3px}
.box-header{border-bottom:1px solid #f4f4f4;padding:10px}.box-title{margin:0;font-size:18px}
.direct-chat-msg{display:grid;grid-template-columns:40px 1fr;gap:4px 10px;margin:10px}
.direct-chat-info{grid-column:1/-1;display:flex;gap:12px;font-size:12px}.direct-chat-name{font-weight:600}
.direct-chat-timestamp{color:#999}.direct-chat-img{width:40px;height:40px;border-radius:50%}
.direct-chat-text{background:#d2d6de;border-radius:5px;padding:5px 10px}
.main-footer{color:#444;padding:16px;text-align:center}
)css";

// The flag emoji of a two-letter country code: its letters as regional indicator symbols.
QString flagEmoji(std::string_view code)
{
    // Each letter is upper-cased and moved to the matching regional indicator, which starts at
    // U+1F1E6 for 'A'. For example, "us" gives U+1F1FA (offset 20) and U+1F1F8 (offset 18), which
    // together show as one flag.
    QString flag;
    for (const char letter : code) {
        const char32_t indicator = U'\U0001F1E6' + (QChar::toUpper(static_cast<char32_t>(letter)) - U'A');
        flag += QString::fromUcs4(&indicator, 1);
    }
    return flag;
}

// A flag picture for the first website's country cards: the code on a colour taken from it.
QByteArray flagSvg(const QString& code)
{
    // The hue is the hash of the code modulo 360, so a given code always gets the same colour;
    // saturation and value are fixed. The SVG is sized to the 40 by 30 box of the .country-flag
    // rule in the first style sheet.
    const QColor colour = QColor::fromHsv(static_cast<int>(qHash(code) % 360), 140, 200);
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\" viewBox=\"0 0 40 30\">"
                          "<rect width=\"40\" height=\"30\" rx=\"4\" fill=\"%1\"/>"
                          "<text x=\"20\" y=\"20\" font-family=\"sans-serif\" font-size=\"13\" font-weight=\"bold\" "
                          "fill=\"#fff\" text-anchor=\"middle\">%2</text></svg>\n")
        .arg(colour.name(), esc(code.toUpper()))
        .toUtf8();
}

// Removes only spaces and plus signs, e.g. "+1 555 010 0001" becomes "15550100001". This digit
// text names the number pages on both sites, and changeNumber() matches on it.
QString digitsOf(const QString& number)
{
    QString out = number;
    out.remove(QLatin1Char(' '));
    out.remove(QLatin1Char('+'));
    return out;
}

// `image` in a picture file format ("PNG", "JPG"), at `quality` where the format has one.
QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    // QBuffer writes straight into bytes. If save() fails, the function returns whatever was
    // written, which may be empty, and reports no error.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// The second website's chat avatar: a grey head and shoulders on a light disc.
QByteArray avatarPng()
{
    // ARGB32 is needed for the transparent corners outside the disc. An RGB32 image would have no
    // alpha channel.
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xd2, 0xd6, 0xde));
    painter.drawEllipse(QRectF(0, 0, 40, 40));
    // The shoulders ellipse runs down to y = 48, past the 40-pixel image, so the elliptical clip
    // cuts it along the edge of the disc.
    painter.setClipRegion(QRegion(0, 0, 40, 40, QRegion::Ellipse));
    painter.setBrush(QColor(0x8a, 0x91, 0x9c));
    painter.drawEllipse(QRectF(13, 8, 14, 14));
    painter.drawEllipse(QRectF(7, 24, 26, 24));
    painter.end();
    return encoded(image, "PNG");
}

// An attached photo: a lake under hills, with the sun in the sky.
QByteArray landscapePng()
{
    // The layers are painted back to front: sky gradient, sun, the two hills, then the lake band,
    // which covers the bottom of both hills.
    QImage image(640, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 260);
    sky.setColorAt(0, QColor(0x3a, 0x7b, 0xd5));
    sky.setColorAt(1, QColor(0xf6, 0xc1, 0x8b));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xe0, 0x7a));
    painter.drawEllipse(QPointF(470, 130), 46, 46);
    painter.setBrush(QColor(0x4f, 0x8a, 0x5b));
    painter.drawEllipse(QRectF(-120, 200, 520, 260));
    painter.setBrush(QColor(0x36, 0x6e, 0x47));
    painter.drawEllipse(QRectF(260, 220, 520, 240));
    QLinearGradient lake(0, 300, 0, 400);
    lake.setColorAt(0, QColor(0x5b, 0x9b, 0xd9));
    lake.setColorAt(1, QColor(0x2c, 0x5a, 0x8f));
    painter.fillRect(QRect(0, 310, 640, 90), lake);
    painter.end();
    return encoded(image, "PNG");
}

// An attached scan: a till receipt, lines of print and a total bar on white paper.
QByteArray receiptJpeg()
{
    // The paper is 280 by 432 pixels on a grey background. The rows are 26 pixels apart, starting
    // at y = 70.
    QImage image(360, 480, QImage::Format_RGB32);
    image.fill(QColor(0xe9, 0xe6, 0xdf));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(40, 24, 280, 432));
    painter.setBrush(QColor(0x9a, 0x9a, 0xa2));
    for (int line = 0; line < 12; ++line) {
        const qreal width = 120 + (line * 37) % 110;
        painter.drawRoundedRect(QRectF(64, 70 + line * 26, width, 8), 4, 4);
        painter.drawRoundedRect(QRectF(256, 70 + line * 26, 40, 8), 4, 4);
    }
    painter.setBrush(QColor(0x2b, 0x2b, 0x33));
    painter.drawRoundedRect(QRectF(64, 396, 232, 18), 4, 4);
    painter.end();
    return encoded(image, "JPG", 88);
}

// The frames of a small animation: a dot going round a ring, one eighth of a turn a frame, in
// four colours.
QList<QImage> orbitFrames(QList<QRgb>& palette)
{
    // Index 0 is the background, 1 the ring, 2 the centre and 3 the moving dot. The caller passes
    // these same four colours to animatedGif() as the global colour table.
    palette = {qRgb(0xf4, 0xf1, 0xfb), qRgb(0xd9, 0xd0, 0xf2), qRgb(0x7b, 0x4d, 0xe0), qRgb(0xff, 0x8a, 0x3d)};
    QList<QImage> frames;
    for (int step = 0; step < 8; ++step) {
        QImage image(96, 96, QImage::Format_RGB32);
        image.fill(palette[0]);
        QPainter painter(&image);
        painter.setPen(QPen(QColor(palette[1]), 8));
        painter.drawEllipse(QPointF(48, 48), 30, 30);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(palette[2]));
        painter.drawEllipse(QPointF(48, 48), 10, 10);
        // Eight steps of a quarter pi each make one full turn. Step 2 is 90°, which puts the dot
        // at (48, 78), below the centre, because y grows downwards.
        const double angle = step * M_PI / 4;
        painter.setBrush(QColor(palette[3]));
        painter.drawEllipse(QPointF(48 + 30 * std::cos(angle), 48 + 30 * std::sin(angle)), 9, 9);
        painter.end();
        // No antialiasing hint is set, so the painter uses only the four palette colours. That
        // lets the conversion to 8-bit indices map each pixel to its palette entry without
        // dithering.
        frames.append(image.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither | Qt::AvoidDither));
    }
    return frames;
}

}  // namespace

// The pixels are written without compression: every code is one pixel, and a clear code follows
// before the decoder's table would grow past 9-bit codes.
QByteArray Sandbox::animatedGif(const QList<QImage>& frames, const QList<QRgb>& palette, int delayCs)
{
    // Expects at least one frame, each in an 8-bit indexed format with the size of the first
    // frame: the canvas size comes from frames.first(), and every pixel is read as one byte from
    // its scan line. Frame delays are in hundredths of a second, as the GIF format counts them.
    QByteArray out("GIF89a");
    auto word = [&out](int value) {
        out.append(char(value & 0xff));
        out.append(char((value >> 8) & 0xff));
    };
    const QSize size = frames.first().size();
    word(size.width());
    word(size.height());
    out.append(char(0xf7));  // a global table of 256 colours
    out.append(char(0));     // background colour
    out.append(char(0));     // no aspect ratio
    for (int i = 0; i < 256; ++i) {
        // The palette is padded with black to the 256 entries that the header declares, so a
        // four-colour palette still gives a full-size table.
        const QRgb colour = palette.value(i, qRgb(0, 0, 0));
        out.append(char(qRed(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qBlue(colour)));
    }
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loop for ever

    // With a minimum code size of 8, the GIF format puts the clear code at 256 and the end code at
    // 257. The first code that the decoder adds to its table is 258.
    constexpr int kClear = 256;
    constexpr int kEnd = 257;
    // After a clear code the decoder adds one table entry for each code but the first. So 254
    // codes add 253 entries, taking the next free code from 258 to at most 511, which still fits
    // in 9 bits.
    constexpr int kCodesPerClear = 254;
    for (const QImage& frame : frames) {
        out.append("\x21\xf9\x04\x04", 4);  // graphic control: keep the frame in place
        word(delayCs);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2c));  // image descriptor: the whole canvas, no local table
        word(0);
        word(0);
        word(size.width());
        word(size.height());
        out.append(char(0));
        out.append(char(8));  // minimum code size

        QByteArray data;
        quint32 bits = 0;
        int count = 0;
        // Packs each 9-bit code least-significant bit first, as the GIF format requires, and moves
        // out whole bytes as soon as eight bits are waiting. For example, the first code 256
        // leaves bits = 256 and count = 9, writes byte 0x00, and keeps 1 bit with the value 1.
        auto put = [&](int code) {
            bits |= quint32(code) << count;
            count += 9;
            while (count >= 8) {
                data.append(char(bits & 0xff));
                bits >>= 8;
                count -= 8;
            }
        };
        // Starting the counter at its limit makes the first pixel of every frame come after a
        // clear code.
        int sinceClear = kCodesPerClear;
        for (int y = 0; y < size.height(); ++y) {
            const uchar* line = frame.constScanLine(y);
            for (int x = 0; x < size.width(); ++x) {
                if (sinceClear == kCodesPerClear) {
                    put(kClear);
                    sinceClear = 0;
                }
                put(line[x]);
                ++sinceClear;
            }
        }
        put(kEnd);
        // Writes out any bits left over after the end code, with the rest of the last byte zero.
        if (count > 0)
            data.append(char(bits & 0xff));
        // The data is split into sub-blocks of at most 255 bytes, each preceded by its length. For
        // example, a 96 by 96 frame has 9216 pixel codes, 37 clear codes and one end code: 9254
        // codes of 9 bits, which is 10411 bytes, sent as 40 full blocks and one block of 211
        // bytes.
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        // A zero-length sub-block ends the frame's image data.
        out.append(char(0));
    }
    // 0x3b is the GIF trailer byte that ends the file.
    out.append(char(0x3b));
    return out;
}

namespace {

// A small round sender picture: a radial gradient disc in a colour taken from the name.
QByteArray iconJpeg(const QString& name)
{
    // The hue comes from the hash of the name modulo 360, so each sender has its own colour while
    // the layout stays the same.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int hue = static_cast<int>(qHash(name) % 360);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(QPointF(24, 24), 40);
    gradient.setColorAt(0, QColor::fromHsv(hue, 90, 255));
    gradient.setColorAt(1, QColor::fromHsv(hue, 220, 170));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(4, 4, 56, 56));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(24, 24, 16, 16));
    painter.end();
    return encoded(image, "JPG", 85);
}

// The same list, in the same order, provides the icons.json array and the JPEG routes under
// SendersIcon/, so every listed name has a picture.
const QStringList& iconNames()
{
    static const QStringList names{QStringLiteral("orbix"), QStringLiteral("kettlo"), QStringLiteral("voltra"),
                                   QStringLiteral("tripzy"), QStringLiteral("pixelu"), QStringLiteral("mapleway")};
    return names;
}

}  // namespace

QString Sandbox::Number::digits() const
{
    return digitsOf(display);
}

// The content model must exist before any render call reads it, and the rendering runs under
// m_mutex like every other route change. m_origin is only assigned in start(), which renders the
// app configuration and, under the mount, both sites again with the bound address.
Sandbox::Sandbox(Links links)
    : m_links(links)
{
    buildContent();
    QMutexLocker lock(&m_mutex);
    renderStartPage();
    renderFirstSite();
    renderSecondSite();
    renderConfigFiles();
    renderAppConfig(m_origin);
    renderMailService();
    renderLegalPages();
    // The probe route has no body or content type, and serve() sends no content for status 204.
    putLocked(QStringLiteral("/probe"), {}, {}, 204);
}

// Stopping first joins the listener thread, so no request is still being served while the members
// are destroyed.
Sandbox::~Sandbox()
{
    stop();
}

// ---- content model ------------------------------------------------------------------------

void Sandbox::buildContent()
{
    // Message times are set back from the time of construction, and each list is kept newest
    // first. The ages on the pages are worked out when a page is rendered, so they match the
    // moment of rendering.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto msg = [&now](const char* sender, const char* content, int minutesAgo) {
        return Message{QString::fromUtf8(sender), QString::fromUtf8(content), now.addSecs(-60LL * minutesAgo)};
    };

    // With twelve messages this number has more than any other, so busiestNumberPath() returns it.
    // The newline in one message is turned into a <br> on its page.
    Number busiest{QStringLiteral("+1 555 010 0001"),
                   {msg("Orbix", "Your Orbix verification code is 482913. It expires in 10 minutes.", 2),
                    msg("Kettlo", "Kettlo: order #5521 is out for delivery today between 14:00 & 16:00.", 9),
                    msg("Voltra", "Voltra code: 615 204", 17),
                    msg("55501", "Your code: 1234\nReply STOP to end", 26),
                    msg("Tripzy", "Tripzy: your driver Ana is arriving in a blue hatchback (ZX-41).", 38),
                    msg("Pixelu", "P-552019 is your Pixelu confirmation code.", 55),
                    msg("Brindle Bank", "Brindle Bank: payment of $12.40 to Caf\xc3\xa9 Lumen approved.", 80),
                    msg("Mapleway", "Mapleway <3 Your sign-in code is 9087", 130),
                    msg("Orbix", "Your Orbix verification code is 107733. It expires in 10 minutes.", 200),
                    msg("Snackr", "Snackr: use 4410-2291 to confirm your new account.", 320),
                    msg("Kettlo", "Kettlo: order #5521 has left the sorting centre.", 600),
                    msg("Hoplite", "Hoplite security alert: new sign-in on a Linux desktop.", 1500)}};

    // Each country has a display name, the slug used in its page path, the code of its flag
    // picture, and its numbers. Numbers with an empty message list are rendered with "No messages
    // yet".
    m_countries = {
        {QStringLiteral("United States"), QStringLiteral("united-states"), QStringLiteral("us"),
         {busiest,
          {QStringLiteral("+1 555 010 0002"),
           {msg("Snackr", "Snackr: your code is 739201.", 11), msg("Tripzy", "Tripzy: 5521 is your login code.", 95)}},
          {QStringLiteral("+1 555 010 0017"), {msg("Voltra", "Voltra: 884120 is your one-time code.", 61)}}}},
        {QStringLiteral("United Kingdom"), QStringLiteral("united-kingdom"), QStringLiteral("gb"),
         {{QStringLiteral("+44 7700 900101"),
           {msg("Pixelu", "Pixelu: 302 118 is your code.", 4), msg("Cartwell", "Cartwell: your basket is waiting.", 45)}},
          {QStringLiteral("+44 7700 900202"), {msg("Mapleway", "Mapleway code 55 12 90", 12)}},
          {QStringLiteral("+44 7700 900303"), {}}}},
        {QStringLiteral("Canada"), QStringLiteral("canada"), QStringLiteral("ca"),
         {{QStringLiteral("+1 555 020 0101"), {msg("Hoplite", "Hoplite: confirm with 640021.", 7)}},
          {QStringLiteral("+1 555 020 0102"),
           {msg("Orbix", "Your Orbix verification code is 990011.", 33), msg("Kettlo", "Kettlo: welcome aboard!", 34)}}}},
        {QStringLiteral("France"), QStringLiteral("france"), QStringLiteral("fr"),
         {{QStringLiteral("+33 6 39 98 01 11"),
           {msg("Tripzy", "Tripzy : votre code est 118 404.", 3), msg("Voltra", "Voltra : code 7781.", 58)}},
          {QStringLiteral("+33 6 39 98 02 22"), {msg("Pixelu", "Pixelu : 4471 est votre code.", 19)}}}},
        {QStringLiteral("Germany"), QStringLiteral("germany"), QStringLiteral("de"),
         {{QStringLiteral("+49 171 5550101"), {msg("Snackr", "Snackr: Dein Code lautet 552911.", 6)}},
          {QStringLiteral("+49 171 5550202"), {msg("Orbix", "Orbix-Code: 200417", 21)}},
          {QStringLiteral("+49 171 5550303"),
           {msg("Brindle Bank", "Brindle Bank: Zahlung \xc3\xbc" "ber 9,99 \xe2\x82\xac freigegeben.", 70)}}}},
        {QStringLiteral("Sweden"), QStringLiteral("sweden"), QStringLiteral("se"),
         {{QStringLiteral("+46 70 555 01 01"), {msg("Mapleway", "Mapleway: din kod \xc3\xa4r 3391.", 14)}},
          {QStringLiteral("+46 70 555 01 02"), {}}}},
    };

    // A chat's age is fixed text that is shown as given, unlike the first site's message times,
    // which are worked out at render time.
    auto chat = [](const char* sender, const char* content, const char* age) {
        return Chat{QString::fromUtf8(sender), QString::fromUtf8(content), QString::fromUtf8(age)};
    };
    m_secondCountries = {
        {QStringLiteral("United States"), QStringLiteral("united-states"), QStringLiteral("+1"),
         QStringLiteral("North America"), flagEmoji("us"), QStringLiteral("+X XXX XXX XXXX"),
         {{QStringLiteral("+1 555 030 0101"),
           {chat("Voltra", "Voltra code: 330118", "3 mins ago"), chat("Kettlo", "Kettlo: your parcel is ready.", "25 mins ago"),
            chat("", "Sent without a name: 7731", "2 hours ago")}},
          {QStringLiteral("+1 555 030 0102"), {chat("Orbix", "Orbix: 118822 is your code.", "1 hour ago")}}}},
        {QStringLiteral("France"), QStringLiteral("france"), QStringLiteral("+33"), QStringLiteral("Europe"),
         flagEmoji("fr"), QStringLiteral("+XX X XX XX XX XX"),
         {{QStringLiteral("+33 6 3998 0333"),
           {chat("Pixelu", "Pixelu : code 90 11 42", "8 mins ago"), chat("Snackr", "Snackr : bienvenue !", "1 day ago")}}}},
        {QStringLiteral("United Kingdom"), QStringLiteral("united-kingdom"), QStringLiteral("+44"), QStringLiteral("Europe"),
         flagEmoji("gb"), QStringLiteral("+XX XXXX XXXXXX"),
         {{QStringLiteral("+44 7700 900404"), {chat("Hoplite", "Hoplite: 4417 confirms your device.", "12 mins ago")}}}},
        {QStringLiteral("Spain"), QStringLiteral("spain"), QStringLiteral("+34"), QStringLiteral("Europe"),
         flagEmoji("es"), QStringLiteral("+XX XXX XXX XXX"),
         {{QStringLiteral("+34 655 501 010"), {chat("Tripzy", "Tripzy: tu c\xc3\xb3" "digo es 5120.", "40 mins ago")}},
          {QStringLiteral("+34 655 501 020"), {chat("Mapleway", "Mapleway: 8870", "3 hours ago")}}}},
        {QStringLiteral("Japan"), QStringLiteral("japan"), QStringLiteral("+81"), QStringLiteral("Asia"),
         flagEmoji("jp"), QStringLiteral("+XX XX XXXX XXXX"),
         {{QStringLiteral("+81 90 5550 1234"), {chat("Orbix", "Orbix: 661203", "5 mins ago")}}}},
    };
}

// ---- rendering (callers hold m_mutex) -----------------------------------------------------

void Sandbox::putLocked(const QString& path, const QByteArray& body, const QByteArray& contentType, int status)
{
    // operator[] creates the route when the path is new. delayMs is left as it is, so a delay set
    // by a test stays in force across re-renders. The location is cleared, so a page put here
    // replaces an earlier redirect.
    Route& route = m_routes[path];
    route.status = status;
    route.body = body;
    route.contentType = contentType;
    route.location.clear();
}

QString Sandbox::siteRoot(const QString& mount) const
{
    return m_links == Links::UnderMount ? m_origin + mount : QString();
}

void Sandbox::renderStartPage()
{
    const QByteArray page = QByteArrayLiteral(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
        "  <meta charset=\"utf-8\">\n"
        "  <title>Ferrow sandbox</title>\n"
        "  <style>body { font-family: system-ui, sans-serif; max-width: 40em; margin: 2em auto; padding: 0 1em; }"
        " li { margin: .3em 0; }</style>\n"
        "</head>\n<body>\n"
        "  <h1>Ferrow sandbox</h1>\n"
        "  <p>Made-up stand-ins for every remote place the app reads. All content is invented.</p>\n"
        "  <h2>Receive-SMS websites</h2>\n"
        "  <ul>\n"
        "    <li><a href=\"/site1/en\">SMS24</a>, the first website (<code>/site1</code>)</li>\n"
        "    <li><a href=\"/site2/\">TempPhone</a>, the second website (<code>/site2</code>)</li>\n"
        "  </ul>\n"
        "  <h2>Configuration server (<code>/config</code>)</h2>\n"
        "  <ul>\n"
        "    <li><a href=\"/config/Pold/iOS/ferrow_config.json\">App configuration</a></li>\n"
        "    <li><a href=\"/config/Pold/Inboxly/scraping_config.json\">Scraping configuration</a></li>\n"
        "    <li><a href=\"/config/Pold/Inboxly/icons.json\">Senders with an icon</a></li>\n"
        "    <li><a href=\"/config/Pold/Android/tpnsite_countries.json\">The second website's countries</a></li>\n"
        "  </ul>\n"
        "  <h2>Fake-name service (<code>/fakename</code>)</h2>\n"
        "  <p><a href=\"/fakename/english-united-states/female\">An identity</a>; every path "
        "<code>/&lt;set&gt;-&lt;country&gt;/&lt;male|female&gt;</code> of an offered pair answers with a new one.</p>\n"
        "  <h2>Temporary-mail service (<code>/mail</code>)</h2>\n"
        "  <ul>\n"
        "    <li><a href=\"/mail/api/emails/mail-0001/attachments/photo-1\">A photo attachment</a> (PNG)</li>\n"
        "    <li><a href=\"/mail/api/emails/mail-0001/attachments/scan-2\">A scanned receipt</a> (JPEG)</li>\n"
        "    <li><a href=\"/mail/api/emails/mail-0001/attachments/orbit-3\">An animation</a> (GIF)</li>\n"
        "  </ul>\n"
        "  <h2>The maker's website (<code>/web</code>)</h2>\n"
        "  <ul>\n"
        "    <li><a href=\"/web/ferrow/privacy-policy/\">Privacy Policy</a></li>\n"
        "    <li><a href=\"/web/ferrow/terms-of-service/\">Terms of Service</a></li>\n"
        "    <li><a href=\"/web/eula/\">EULA</a></li>\n"
        "  </ul>\n"
        "  <h2>Connectivity probe</h2>\n"
        "  <p><code>/probe</code> answers 204 No Content.</p>\n"
        "</body>\n</html>\n");
    // The start page links use fixed paths under each mount, so they do not depend on the links
    // mode or on the port.
    putLocked(QStringLiteral("/"), page, kHtml);
}

void Sandbox::renderFirstSite()
{
    // One pass builds the country cards and registers each country's flag picture. The SVG paths
    // stay under /site1 whatever the root is.
    const QString root = siteRoot(QStringLiteral("/site1"));
    QString cards;
    for (const Country& country : std::as_const(m_countries)) {
        cards += QStringLiteral(
                     "        <div class=\"col-sm-12 col-md-6 col-lg-4\">\n"
                     "          <a href=\"%5/en/countries/%1\" class=\"text-decoration-none\">\n"
                     "            <div class=\"card card-country shadow-sm\">\n"
                     "              <div class=\"card-body d-flex align-items-center\">\n"
                     "                <img class=\"country-flag me-3\" src=\"%5/static/flags/%2.svg\" alt=\"\">\n"
                     "                <div>\n"
                     "                  <div class=\"placeholder h5\">%3</div>\n"
                     "                  <small class=\"text-muted\">%4 numbers</small>\n"
                     "                </div>\n"
                     "              </div>\n"
                     "            </div>\n"
                     "          </a>\n"
                     "        </div>\n")
                     .arg(country.slug, country.flag, esc(country.name), QString::number(country.numbers.size()), root);
        // The card's img tag points to this path through root, so the picture and the link must
        // keep the same shape.
        putLocked(QStringLiteral("/site1/static/flags/%1.svg").arg(country.flag), flagSvg(country.flag), kSvg);
    }
    const QString list = QStringLiteral(
                             "  <header class=\"bg-light py-4 border-bottom\">\n"
                             "    <div class=\"container\"><h1 class=\"h3 mb-2\">Receive SMS online</h1></div>\n"
                             "  </header>\n"
                             "  <div class=\"container-fluid mt-3 p-0\">\n"
                             "    <div class=\"container\">\n"
                             "      <div class=\"row g-3\">\n%1"
                             "      </div>\n"
                             "    </div>\n"
                             "  </div>\n")
                             .arg(cards);
    const QByteArray listPage =
        firstSitePage(root, QStringLiteral("Receive SMS Online &ndash; Free Temporary Numbers"), QStringLiteral("/en"), list).toUtf8();
    // The country list is served both with and without the trailing slash, so either form of the
    // path finds it.
    putLocked(QStringLiteral("/site1/en"), listPage, kHtml);
    putLocked(QStringLiteral("/site1/en/"), listPage, kHtml);
    putLocked(QStringLiteral("/site1/static/css/site.min.css"), QByteArray(kFirstSiteCss), kCss);

    const QString faq = QStringLiteral(
        "  <div class=\"container py-4\">\n"
        "    <h1 class=\"h3 mb-4\">Frequently asked questions</h1>\n"
        "    <h2 class=\"h5\">Can anyone read these messages?</h2>\n"
        "    <p>Yes. Every number here is public: never use one for an account you want to keep.</p>\n"
        "    <h2 class=\"h5\">How often are numbers replaced?</h2>\n"
        "    <p>Numbers that stop receiving messages are retired after a few weeks.</p>\n"
        "    <p><a href=\"%1/en\">Back to the countries</a></p>\n"
        "  </div>\n")
        .arg(root);
    putLocked(QStringLiteral("/site1/en/faq"),
              firstSitePage(root, QStringLiteral("FAQ"), QStringLiteral("/en/faq"), faq).toUtf8(), kHtml);

    for (const Country& country : std::as_const(m_countries)) {
        QString numbers;
        for (const Number& number : country.numbers) {
            // The first message is the newest, so its age is the card's "last message" time.
            const QString last = number.messages.isEmpty()
                                     ? QStringLiteral("No messages yet")
                                     : QStringLiteral("Last message ") +
                                           ago(number.messages.first().created, QDateTime::currentDateTimeUtc());
            // A card links to the number's digit form, and that is the same path renderNumber()
            // registers, e.g. "/en/numbers/15550100001".
            numbers += QStringLiteral(
                           "      <div class=\"col-sm-12 col-md-6\">\n"
                           "        <a href=\"%4/en/numbers/%1\" class=\"text-decoration-none\">\n"
                           "          <div class=\"card number-card shadow-sm\">\n"
                           "            <div class=\"card-body\">\n"
                           "              <div class=\"fw-bold text-primary placeholder\">%2</div>\n"
                           "              <small class=\"text-muted\">%3</small>\n"
                           "            </div>\n"
                           "          </div>\n"
                           "        </a>\n"
                           "      </div>\n")
                           .arg(number.digits(), esc(number.display), last, root);
        }
        const QString body = QStringLiteral(
                                 "  <div class=\"container py-4\">\n"
                                 "    <nav aria-label=\"breadcrumb\"><ol class=\"breadcrumb\">"
                                 "<li class=\"breadcrumb-item\"><a href=\"%3/en\">Countries</a></li>"
                                 "<li class=\"breadcrumb-item active\">%1</li></ol></nav>\n"
                                 "    <h1 class=\"h3 mb-4\">%1 phone numbers</h1>\n"
                                 "    <div class=\"row g-3\">\n%2"
                                 "    </div>\n"
                                 "  </div>\n")
                                 .arg(esc(country.name), numbers, root);
        putLocked(QStringLiteral("/site1/en/countries/") + country.slug,
                  firstSitePage(root, QStringLiteral("Free %1 Numbers").arg(esc(country.name)),
                                QStringLiteral("/en/countries/") + country.slug, body)
                      .toUtf8(),
                  kHtml);
        // Every number's message pages are rendered after its country page, using the same root.
        for (const Number& number : country.numbers)
            renderNumber(country, number);
    }
}

void Sandbox::renderNumber(const Country& country, const Number& number)
{
    // Always registers two routes, the number's page and its "/2" page. The first holds up to
    // firstPageSize messages and the second holds all the rest. For example, 12 messages with a
    // first page of 5 give pages = 3, yet page 1 shows messages 0 to 4 and page 2 shows messages 5
    // to 11. A first page size below 1 is treated as 1.
    const QString root = siteRoot(QStringLiteral("/site1"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString pagePath = QStringLiteral("/en/numbers/") + number.digits();
    const qsizetype perPage = std::max<qsizetype>(1, number.firstPageSize);
    const qsizetype pages = std::max<qsizetype>(1, (number.messages.size() + perPage - 1) / perPage);

    for (qsizetype page = 0; page < 2; ++page) {
        QString blocks;
        const qsizetype from = std::min(page * perPage, number.messages.size());
        const qsizetype to = page == 0 ? std::min(perPage, number.messages.size()) : number.messages.size();
        for (qsizetype i = from; i < to; ++i) {
            const Message& m = number.messages.at(i);
            QString content = esc(m.content);
            // Line breaks are swapped for <br> after escaping, so the tag survives as markup while
            // the message text stays escaped.
            content.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            blocks += QStringLiteral(
                          "        <div class=\"shadow-sm bg-light rounded border-start border-info border-5\">\n"
                          "          <div class=\"d-flex justify-content-between align-items-start\">\n"
                          "            <div class=\"mb-1\">From: %1</div>\n"
                          "            <span class=\"badge bg-secondary\">SMS</span>\n"
                          "          </div>\n"
                          "          <div class=\"placeholder text-break\">%2</div>\n"
                          "          <div class=\"mt-3\" data-created=\"%3\">\n"
                          "            <small class=\"text-muted\">%4</small>\n"
                          "          </div>\n"
                          "        </div>\n")
                          .arg(esc(m.sender), content, isoMicro(m.created), ago(m.created, now));
        }
        // With no messages, both pages show the same notice instead of an empty list.
        if (number.messages.isEmpty())
            blocks = QStringLiteral("        <p class=\"text-muted\">No messages yet.</p>\n");
        QString pagination;
        // The two-link pager appears only when the messages don't fit on the first page, and its
        // links use the full root plus the number's path.
        if (pages > 1) {
            pagination = page == 0 ? QStringLiteral(
                                         "        <nav aria-label=\"Message pages\"><ul class=\"pagination\">"
                                         "<li class=\"page-item active\"><span class=\"page-link\">1</span></li>"
                                         "<li class=\"page-item\"><a class=\"page-link\" href=\"%1/2\">2</a></li>"
                                         "</ul></nav>\n")
                                         .arg(root + pagePath)
                                   : QStringLiteral(
                                         "        <nav aria-label=\"Message pages\"><ul class=\"pagination\">"
                                         "<li class=\"page-item\"><a class=\"page-link\" href=\"%1\">1</a></li>"
                                         "<li class=\"page-item active\"><span class=\"page-link\">2</span></li>"
                                         "</ul></nav>\n")
                                         .arg(root + pagePath);
        }
        const QString body = QStringLiteral(
                                 "  <div class=\"container py-4\">\n"
                                 "    <nav aria-label=\"breadcrumb\"><ol class=\"breadcrumb\">"
                                 "<li class=\"breadcrumb-item\"><a href=\"%6/en\">Countries</a></li>"
                                 "<li class=\"breadcrumb-item\"><a href=\"%6/en/countries/%1\">%2</a></li>"
                                 "<li class=\"breadcrumb-item active\">%3</li></ol></nav>\n"
                                 "    <h1 class=\"h3\">%3</h1>\n"
                                 "    <div class=\"row\">\n"
                                 "      <div class=\"col-lg-8\" id=\"messages\">\n%4%5"
                                 "      </div>\n"
                                 "    </div>\n"
                                 "  </div>\n")
                                 .arg(country.slug, esc(country.name), esc(number.display), blocks, pagination, root);
        // The canonical path leaves out the "/site1" mount, because firstSitePage() puts root in
        // front of it, while the route itself is registered under the mount.
        const QString path = page == 0 ? pagePath : pagePath + QStringLiteral("/2");
        putLocked(QStringLiteral("/site1") + path,
                  firstSitePage(root, esc(number.display) + QStringLiteral(" &ndash; Receive SMS Online"), path, body).toUtf8(),
                  kHtml);
    }
}

void Sandbox::renderSecondSite()
{
    // The home page lists one box per country, which links to the country's domain path with a
    // trailing slash.
    const QString root = siteRoot(QStringLiteral("/site2"));
    QString countryBoxes;
    for (const SecondCountry& country : std::as_const(m_secondCountries)) {
        countryBoxes += secondSiteBox({.blockClass = QStringLiteral("country-box"),
                                       .href = QStringLiteral("%1/%2/").arg(root, country.domain),
                                       .iconClass = QStringLiteral("flag"),
                                       .icon = country.icon,
                                       .text = esc(country.name),
                                       .number = esc(country.prefix)});
    }
    const QByteArray home =
        secondSitePage(root, QStringLiteral("Free temporary phone numbers"),
                       QStringLiteral("      <div class=\"row\">\n%1      </div>\n").arg(countryBoxes))
            .toUtf8();
    // As on the first site, each listing is registered both with and without the trailing slash.
    putLocked(QStringLiteral("/site2/"), home, kHtml);
    putLocked(QStringLiteral("/site2"), home, kHtml);
    putLocked(QStringLiteral("/site2/dist/css/AdminLTE.min.css"), QByteArray(kSecondSiteCss), kCss);
    // Every chat bubble's img tag points to this avatar through root.
    putLocked(QStringLiteral("/site2/dist/img/avatar.png"), avatarPng(), kPng);

    for (const SecondCountry& country : std::as_const(m_secondCountries)) {
        QString boxes;
        for (const SecondNumber& number : country.numbers) {
            // Number boxes link to "<domain>/<digits>/page1", and that is the only page registered
            // for each number on this site.
            boxes += secondSiteBox({.blockClass = QStringLiteral("col-sm-6 col-md-4 col-lg-3 col-xs-12"),
                                    .href = QStringLiteral("%1/%2/%3/page1").arg(root, country.domain, digitsOf(number.display)),
                                    .iconClass = QStringLiteral("bg-aqua"),
                                    .icon = QStringLiteral("<i class=\"fa fa-phone\"></i>"),
                                    .text = esc(country.name),
                                    .number = esc(number.display)});

            QString chats;
            for (const Chat& c : number.chats) {
                // A message sent without a name shows its number on the right instead.
                const QString nameRow = c.sender.isEmpty()
                                            ? QStringLiteral("<span class=\"direct-chat-name pull-left\"></span>"
                                                             "<span class=\"pull-right\">%1</span>")
                                                  .arg(digitsOf(number.display).right(5))
                                            : QStringLiteral("<span class=\"direct-chat-name pull-left\">%1</span>").arg(esc(c.sender));
                chats += QStringLiteral(
                             "          <div class=\"direct-chat-msg left\">\n"
                             "            <div class=\"direct-chat-info clearfix\">%1\n"
                             "              <span class=\"timeago direct-chat-timestamp pull-left\">%2</span>\n"
                             "            </div>\n"
                             "            <img class=\"direct-chat-img\" src=\"%4/dist/img/avatar.png\" alt=\"\">\n"
                             "            <div class=\"direct-chat-text\"> %3</div>\n"
                             "          </div>\n")
                             .arg(nameRow, esc(c.age), esc(c.content), root);
            }
            const QString numberBody = QStringLiteral(
                                           "      <div class=\"box box-primary direct-chat direct-chat-primary\">\n"
                                           "        <div class=\"box-header with-border\"><h3 class=\"box-title\">%1</h3></div>\n"
                                           "        <div class=\"box-body\"><div class=\"direct-chat-messages\">\n%2"
                                           "        </div></div>\n"
                                           "      </div>\n")
                                           .arg(esc(number.display), chats);
            putLocked(QStringLiteral("/site2/%1/%2/page1").arg(country.domain, digitsOf(number.display)),
                      secondSitePage(root, number.display, numberBody).toUtf8(), kHtml);
        }
        const QByteArray page =
            secondSitePage(root, country.name + QStringLiteral(" phone numbers"),
                           QStringLiteral("      <div class=\"row\">\n%1      </div>\n").arg(boxes))
                .toUtf8();
        putLocked(QStringLiteral("/site2/%1/").arg(country.domain), page, kHtml);
        putLocked(QStringLiteral("/site2/%1").arg(country.domain), page, kHtml);
    }
}

// base is put in front of every link in the document, so the icon and destination links are
// absolute once start() passes the bound origin. The premium banner's icon, orbix.jpg, is one of
// the pictures registered by renderConfigFiles().
void Sandbox::renderAppConfig(const QString& base)
{
    const QString icons = base + QStringLiteral("/config/Pold/Inboxly/SendersIcon/");
    const QJsonObject app{
        {QStringLiteral("pending_version"), QJsonValue::Null},
        {QStringLiteral("admob"),
         QJsonObject{{QStringLiteral("ipad_ad_enabled"), true},
                     {QStringLiteral("banner_ad_enabled"), true},
                     {QStringLiteral("open_ad_enabled"), true},
                     {QStringLiteral("reward_ad_enabled"), true},
                     {QStringLiteral("native_ad_enabled"), true},
                     {QStringLiteral("interstitial_ad_enabled"), true},
                     {QStringLiteral("show_full_ad_after"), 3},
                     {QStringLiteral("use_xmark_native"), false}}},
        {QStringLiteral("black_banner"),
         QJsonObject{{QStringLiteral("is_active"), false},
                     {QStringLiteral("on_number_card"), false},
                     {QStringLiteral("on_premium_banner"), false},
                     {QStringLiteral("random_display"), QJsonArray{true, false, false}}}},
        {QStringLiteral("premium_banner"),
         QJsonObject{{QStringLiteral("is_active"), true},
                     {QStringLiteral("title"), QStringLiteral("Ferrow Premium")},
                     {QStringLiteral("description"), QStringLiteral("Private numbers only you can read, and no ads.")},
                     {QStringLiteral("icon"), icons + QStringLiteral("orbix.jpg")},
                     {QStringLiteral("trade_mark"), QStringLiteral("Ferrow")},
                     {QStringLiteral("call_to_action"), QStringLiteral("Try it free")},
                     {QStringLiteral("destination_link"), base + QStringLiteral("/site1/en")}}},
    };
    // QJsonDocument::toJson() writes the indented form; only the fake-name answers use the compact
    // form.
    putLocked(QStringLiteral("/config/Pold/iOS/ferrow_config.json"), QJsonDocument(app).toJson(), kJson);
}

void Sandbox::renderConfigFiles()
{

    // Each selector names a class attribute exactly as the first site's templates write it.
    // Changing a class in renderFirstSite() or renderNumber() requires the same change here, or
    // the selectors no longer find their elements.
    auto item = [](const char* id) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("class")}, {QStringLiteral("id"), QString::fromUtf8(id)}};
    };
    // The sender markup is written as "From: <name>". These prefixes are listed from longest to
    // shortest, and the message list reuses them with two more entries.
    const QJsonArray fromEntries{QStringLiteral("From: "), QStringLiteral("From:"), QStringLiteral("From "), QStringLiteral("From")};
    QJsonArray messageRemove = fromEntries;
    messageRemove.append(QStringLiteral("#> "));
    messageRemove.append(QStringLiteral("s2 < \" >"));
    const QJsonObject scraping{
        {QStringLiteral("countries_main_content"), item("container-fluid mt-3 p-0")},
        {QStringLiteral("country_element"), item("col-sm-12 col-md-6 col-lg-4")},
        {QStringLiteral("country_name"), item("placeholder h5")},
        {QStringLiteral("country_should_remove"), QJsonArray{}},
        {QStringLiteral("phone_number"), item("fw-bold text-primary placeholder")},
        {QStringLiteral("phone_number_should_remove"), QJsonArray{}},
        {QStringLiteral("messages_element"), item("shadow-sm bg-light rounded border-start border-info border-5")},
        {QStringLiteral("message_sender"), item("mb-1")},
        {QStringLiteral("message_content"), item("placeholder text-break")},
        {QStringLiteral("message_should_remove"), messageRemove},
        {QStringLiteral("sender_should_remove"), fromEntries},
        {QStringLiteral("message_times_element"), item("mt-3")},
        {QStringLiteral("message_time_slice"),
         QJsonObject{{QStringLiteral("from"), QStringLiteral("data-created=\"")}, {QStringLiteral("to"), QStringLiteral("\">")}}},
        {QStringLiteral("time_should_remove"), QJsonArray{}},
    };
    putLocked(QStringLiteral("/config/Pold/Inboxly/scraping_config.json"), QJsonDocument(scraping).toJson(), kJson);

    // The name list and the icon routes come from iconNames(), so the list and the pictures always
    // agree.
    putLocked(QStringLiteral("/config/Pold/Inboxly/icons.json"),
              QJsonDocument(QJsonArray::fromStringList(iconNames())).toJson(), kJson);
    for (const QString& name : iconNames()) {
        const QString path = QStringLiteral("/config/Pold/Inboxly/SendersIcon/") + name + QStringLiteral(".jpg");
        putLocked(path, iconJpeg(name), kJpeg);
    }

    QJsonArray countries;
    // The countries document is built from the same model that renders the second site, so each
    // domain listed here has a page under /site2.
    for (const SecondCountry& c : std::as_const(m_secondCountries)) {
        countries.append(QJsonObject{{QStringLiteral("name"), c.name},
                                     {QStringLiteral("domain"), c.domain},
                                     {QStringLiteral("prefix"), c.prefix},
                                     {QStringLiteral("continent"), c.continent},
                                     {QStringLiteral("icon"), c.icon},
                                     {QStringLiteral("format"), c.format}});
    }
    putLocked(QStringLiteral("/config/Pold/Android/tpnsite_countries.json"), QJsonDocument(countries).toJson(), kJson);
}

void Sandbox::renderMailService()
{
    // Every attachment route shares the mail's attachments path, and each picture is served with
    // its own content type.
    const QString attachments = QStringLiteral("/mail/api/emails/%1/attachments/").arg(kMailId);
    putLocked(attachments + kPhotoAttachmentId, landscapePng(), kPng);
    putLocked(attachments + kScanAttachmentId, receiptJpeg(), kJpeg);
    QList<QRgb> palette;
    const QList<QImage> frames = orbitFrames(palette);
    // The palette filled in by orbitFrames() becomes the GIF's global colour table, so the frames'
    // pixel indices point to the colours they were drawn with.
    putLocked(attachments + kAnimationAttachmentId, animatedGif(frames, palette, kAnimationFrameCs), kGif);
}

void Sandbox::renderLegalPages()
{
    // path is appended to "/web", so a page's route is its path under that mount.
    struct Page {
        const char* path;  // below the mount, as the app asks for it
        const char* title;
        const char* body;  // HTML paragraphs
    };
    // Each page links to the other two relatively, so the links hold under any mount.
    static constexpr Page kPages[] = {
        {"/ferrow/privacy-policy/", "Privacy Policy",
         "  <p>Ferrow keeps what it needs on your device only: the country and number you chose, the numbers you\n"
         "  used before, the identities you saved, your temporary e-mail address and your settings. None of it is\n"
         "  sent to us.</p>\n"
         "  <p>To show you the messages of a number, the app reads the public receive-SMS websites that list it.\n"
         "  Anyone can read those messages: never use a number from the app for anything private.</p>\n"
         "  <p>The app shows ads. Where the law asks for it, you are asked first whether the ads may be chosen to\n"
         "  suit you; you can change your answer in the app's settings.</p>\n"
         "  <p>Questions? Write to us from the app's Settings, \"Contact us\".</p>\n"
         "  <p><a href=\"../terms-of-service/\">Terms of Service</a> &middot; <a href=\"../../eula/\">EULA</a></p>\n"},
        {"/ferrow/terms-of-service/", "Terms of Service",
         "  <p>Ferrow gives you throw-away contact details for sign-ups and verifications: public virtual numbers,\n"
         "  a temporary e-mail address and made-up identities.</p>\n"
         "  <p>The numbers are shared with everyone who uses the same public websites. Do not use them for\n"
         "  accounts you want to keep, for banking, or for anything against the law or against the terms of the\n"
         "  service you sign up to.</p>\n"
         "  <p>The identities are invented. Do not use them to pass yourself off as someone else.</p>\n"
         "  <p>The app is provided as it is, without any promise that a number, a message or a service will be\n"
         "  there when you need it.</p>\n"
         "  <p><a href=\"../privacy-policy/\">Privacy Policy</a> &middot; <a href=\"../../eula/\">EULA</a></p>\n"},
        {"/eula/", "End User License Agreement",
         "  <p>Pold grants you a personal, non-transferable licence to use its apps on the devices you own or\n"
         "  control, under the terms of the store you got them from.</p>\n"
         "  <p>You may not copy, change, sell or take apart the apps, except where the law allows it.</p>\n"
         "  <p>The apps are provided as they are. Pold is not liable for any loss that comes from using them, as\n"
         "  far as the law allows.</p>\n"
         "  <p><a href=\"../ferrow/privacy-policy/\">Privacy Policy</a> &middot; "
         "<a href=\"../ferrow/terms-of-service/\">Terms of Service</a></p>\n"},
    };
    // Titles and bodies are inserted without escaping, because the bodies are markup and the
    // titles contain no special characters.
    for (const Page& page : kPages) {
        const QString html = QStringLiteral(
                                 "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
                                 "  <meta charset=\"utf-8\">\n"
                                 "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                                 "  <title>%1 &ndash; Pold</title>\n"
                                 "  <style>body { font-family: system-ui, sans-serif; max-width: 40em; margin: 2em auto;"
                                 " padding: 0 1em; line-height: 1.5; }</style>\n"
                                 "</head>\n<body>\n"
                                 "  <h1>%1</h1>\n%2"
                                 "</body>\n</html>\n")
                                 .arg(QString::fromUtf8(page.title), QString::fromUtf8(page.body));
        putLocked(QStringLiteral("/web") + QString::fromUtf8(page.path), html.toUtf8(), kHtml);
    }
}

// ---- route table ----------------------------------------------------------------------------

void Sandbox::setPage(const QString& path, const QByteArray& body, const QByteArray& contentType, int status)
{
    // This is the public form of putLocked(). It takes the lock itself, so callers must not
    // already hold m_mutex.
    QMutexLocker lock(&m_mutex);
    putLocked(path, body, contentType, status);
}

void Sandbox::setStatus(const QString& path, int status)
{
    QMutexLocker lock(&m_mutex);
    // For a path with no route this creates an entry with an empty body. serve() then answers with
    // that status and an empty text/plain body, and the default 404 page is used only when the
    // status is 404.
    m_routes[path].status = status;
}

void Sandbox::setDelay(const QString& path, int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    // A negative delay is stored as 0, which serve() treats as no delay.
    m_routes[path].delayMs = std::max(0, milliseconds);
}

void Sandbox::removePage(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    // The entry is kept, not erased, so a delay set for the path still applies to its 404. An
    // unknown path is left without an entry.
    const auto it = m_routes.find(path);
    if (it == m_routes.end())
        return;
    it->status = 404;
    it->body.clear();
    it->contentType.clear();
    it->location.clear();
}

void Sandbox::setRedirect(const QString& path, const QString& target, int status)
{
    QMutexLocker lock(&m_mutex);
    // serve() adds the stored target as the Location header, and sends the small plain-text body
    // with the redirect status.
    Route& route = m_routes[path];
    route.status = status;
    route.location = target.toUtf8();
    route.body = QByteArrayLiteral("Moved");
    route.contentType = QByteArrayLiteral("text/plain");
}

void Sandbox::setFakeNameSeed(quint64 seed)
{
    // Clearing the counts restarts each path's sequence, so the same seed gives the same
    // identities again in the same order.
    QMutexLocker lock(&m_mutex);
    m_fakeNameSeed = seed;
    m_fakeNameCounts.clear();
}

// path is the part after "/fakename", e.g. "/english-united-states/male". The n-th request for a
// path, counted from 0, uses seed + n. So repeated requests get new identities, while a fixed seed
// and the same order of requests repeat them exactly.
Sandbox::Route Sandbox::fakeNameRoute(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    // A delay or status a test set for the path stays in force.
    Route route = m_routes.value(QStringLiteral("/fakename") + path);
    // The post-increment gives this request the count before it and makes the next request for the
    // path use the next seed.
    const quint64 asked = m_fakeNameCounts[path]++;
    const std::optional<QJsonObject> identity = fakenames::identityFor(path, m_fakeNameSeed + asked);
    if (!identity)
        return route;  // 404 and its page
    // The route's 404 becomes 200 only when an identity exists; any other status a test set, such
    // as 500, is kept along with the identity.
    if (route.status == 404)
        route.status = 200;
    route.body = QJsonDocument(*identity).toJson(QJsonDocument::Compact);
    route.contentType = kJson;
    return route;
}

Sandbox::Route Sandbox::routeFor(const QString& path) const
{
    QMutexLocker lock(&m_mutex);
    // Returns a copy, so the caller can use the route after the lock is released while other
    // threads keep changing the table.
    return m_routes.value(path);
}

QStringList Sandbox::requests() const
{
    QMutexLocker lock(&m_mutex);
    // The list holds each request's full target, query string included, in the order serve()
    // received them.
    return m_requests;
}

void Sandbox::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

void Sandbox::setLogger(std::function<void(const QString&)> logger)
{
    QMutexLocker lock(&m_mutex);
    m_logger = std::move(logger);
}

bool Sandbox::changeNumber(const QString& numberPath, const std::function<void(Number&)>& change)
{
    // Only the last path segment is compared, so "/site1/en/numbers/15550100001" and "15550100001"
    // both find the number. A "/2" page path would not match.
    const QString digits = numberPath.section(QLatin1Char('/'), -1);
    QMutexLocker lock(&m_mutex);
    for (Country& country : m_countries) {
        for (Number& number : country.numbers) {
            if (number.digits() != digits)
                continue;
            // The change and the re-render happen under the lock. Only this number's two message
            // pages are rendered again, and the first match ends the search.
            change(number);
            renderNumber(country, number);
            return true;
        }
    }
    return false;
}

bool Sandbox::addMessage(const QString& numberPath, const QString& sender, const QString& content)
{
    return changeNumber(numberPath, [&](Number& number) {
        QDateTime created = QDateTime::currentDateTimeUtc();
        // Strictly newer than the top message, even when two arrive within one millisecond.
        if (!number.messages.isEmpty() && created <= number.messages.first().created)
            created = number.messages.first().created.addMSecs(1);
        // Prepending keeps the list newest first, which the page order and the "last message" card
        // text rely on.
        number.messages.prepend(Message{sender, content, created});
    });
}

bool Sandbox::setMessages(const QString& numberPath, const QList<Message>& newestFirst, qsizetype firstPageSize)
{
    return changeNumber(numberPath, [&](Number& number) {
        // The list is stored as given, so it must already be newest first. firstPageSize sets how
        // many messages renderNumber() puts on the first page.
        number.messages = newestFirst;
        number.firstPageSize = firstPageSize;
    });
}

QString Sandbox::busiestNumberPath() const
{
    QMutexLocker lock(&m_mutex);
    const Number* best = nullptr;
    // The comparison is strictly greater, so when two numbers have the same count the first one in
    // country order wins. With no numbers at all the result is an empty string.
    for (const Country& country : m_countries)
        for (const Number& number : country.numbers)
            if (!best || number.messages.size() > best->messages.size())
                best = &number;
    return best ? QStringLiteral("/site1/en/numbers/") + best->digits() : QString();
}

// ---- serving --------------------------------------------------------------------------------

bool Sandbox::waitOrStop(int milliseconds)
{
    std::unique_lock lock(m_stopMutex);
    // Returns true when the whole wait passed, and false as soon as stop() has set m_stopping,
    // even part way through. The predicate also guards against spurious wakeups.
    return !m_stopSignal.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_stopping; });
}

void Sandbox::setCompression(bool enabled)
{
    QMutexLocker lock(&m_mutex);
    m_compression = enabled;
}

void Sandbox::serve(const httplib::Request& request, httplib::Response& response)
{
    // httplib answers a client that accepts "br" with brotli at its top quality, about 2 ms a
    // kilobyte, which would make this server far slower than the sites it stands in for. It
    // picks the encoding from the request after this handler returns, so the offer is cut
    // down here: to the other encodings, or to none while compression is off. (httplib's
    // request object is not const; handlers only receive it by const reference.)
    bool compression = true;
    {
        QMutexLocker lock(&m_mutex);
        compression = m_compression;
    }
    auto& headers = const_cast<httplib::Request&>(request).headers;
    // Every Accept-Encoding entry is rewritten, whatever the client offered. For example, "gzip,
    // br, deflate" becomes "gzip, deflate", and with compression off the value becomes empty, so
    // no encoding is chosen.
    for (auto it = headers.find("Accept-Encoding"); it != headers.end() && it->first == "Accept-Encoding"; ++it) {
        QStringList offered;
        for (const QString& coding : QString::fromStdString(it->second).split(QLatin1Char(',')))
            if (compression && !coding.trimmed().startsWith(QLatin1String("br")))
                offered << coding.trimmed();
        it->second = offered.join(QStringLiteral(", ")).toStdString();
    }

    // The path, without the query, selects the route, while the full target is what gets recorded
    // and logged.
    const QString path = QString::fromStdString(request.path);
    const QString target = QString::fromStdString(request.target);
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(target);
    }
    Route route = routeFor(path);
    // A fake-name answer is generated only when nothing fixed was put at that path: a page set
    // with setPage or a redirect is served unchanged. mid(9) keeps the leading slash of the part
    // after "/fakename".
    if (path.startsWith(QLatin1String("/fakename/")) && route.body.isEmpty() && route.location.isEmpty())
        route = fakeNameRoute(path.mid(9));
    // The delay is waited out before the answer is written. If stop() interrupts the wait, the
    // client gets 503 rather than the route's content.
    if (route.delayMs > 0 && !waitOrStop(route.delayMs)) {
        response.status = 503;
    } else {
        response.status = route.status;
        if (!route.location.isEmpty())
            response.set_header("Location", route.location.toStdString());
        // A 404 without its own body gets a small HTML page. A 204 or 304 gets no content at all,
        // as HTTP allows no body with those statuses.
        if (route.status == 404 && route.body.isEmpty()) {
            const QByteArray notFound = QByteArrayLiteral("<!DOCTYPE html><html><body><h1>404 Not Found</h1></body></html>\n");
            response.set_content(notFound.constData(), static_cast<size_t>(notFound.size()), kHtml.constData());
        } else if (route.status != 204 && route.status != 304) {
            // A route with no content type, such as one made by setStatus(), is sent as
            // text/plain.
            const QByteArray type = route.contentType.isEmpty() ? QByteArrayLiteral("text/plain") : route.contentType;
            response.set_content(route.body.constData(), static_cast<size_t>(route.body.size()), type.constData());
        }
    }

    // The logger is copied under the lock and called after it is released, so the lock is not held
    // while the logger runs.
    std::function<void(const QString&)> logger;
    {
        QMutexLocker lock(&m_mutex);
        logger = m_logger;
    }
    if (logger)
        logger(QStringLiteral("%1 %2 -> %3").arg(QString::fromStdString(request.method), target).arg(response.status));
}

bool Sandbox::start(quint16 port)
{
    // A running sandbox is not started a second time; stop() must come first.
    if (m_server)
        return false;
    auto server = std::make_unique<httplib::Server>();
    // Idle keep-alive connections are closed after one second.
    server->set_keep_alive_timeout(1);
    // Answers go out at once: with Nagle's algorithm a client that keeps its connection open
    // waits for the delayed acknowledgement (tens of milliseconds) on every later answer.
    server->set_tcp_nodelay(true);
    // Only GET is routed, and the pattern matches every path, so all lookups go through serve().
    server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) { serve(request, response); });

    int bound = -1;
    // Port 0 lets the system choose a free port, and bind_to_any_port() returns it, or a negative
    // value on failure. The server binds only to the loopback address.
    if (port == 0)
        bound = server->bind_to_any_port("127.0.0.1");
    else if (server->bind_to_port("127.0.0.1", port))
        bound = port;
    if (bound <= 0)
        return false;

    {
        // A sandbox started again after stop() must not have its delays end at once, so the stop
        // flag is reset before serving begins.
        std::lock_guard lock(m_stopMutex);
        m_stopping = false;
    }
    // m_port must be set before baseUrl(), which builds the origin from it.
    m_port = static_cast<quint16>(bound);
    {
        QMutexLocker lock(&m_mutex);
        m_origin = baseUrl().toString();
        renderAppConfig(m_origin);
        // Links that name this server's address are written again now that it has a port.
        if (m_links == Links::UnderMount) {
            renderFirstSite();
            renderSecondSite();
        }
    }

    m_server = std::move(server);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The thread keeps a raw pointer to the server. This holds because stop() joins the thread
    // before it resets m_server.
    m_thread = std::thread([server = m_server.get(), finished] {
        server->listen_after_bind();
        finished->store(true);
    });
    // stop() only closes the socket of a running server, so wait until the loop has begun.
    while (!m_server->is_running() && !finished->load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // If the loop ended before it reported running, listening failed. Stopping then joins the
    // thread and clears the server and port.
    if (finished->load()) {
        stop();
        return false;
    }
    return true;
}

void Sandbox::stop()
{
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    // Waking the waiters makes delayed requests return 503 at once, so the server can stop without
    // waiting out their delays.
    m_stopSignal.notify_all();
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
    // Once the server and thread are gone, a second call finds nothing to stop or join and only
    // sets the flag and port again.
    m_port = 0;
}

bool Sandbox::isRunning() const
{
    // This is true only while the server exists and its listen loop is running; after stop()
    // m_server is null.
    return m_server && m_server->is_running();
}

quint16 Sandbox::port() const
{
    return m_port;
}

QUrl Sandbox::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QString Sandbox::urlFor(const QString& path) const
{
    // The path is appended as given, so it should start with "/", e.g. "/site1/en".
    return baseUrl().toString() + path;
}

}  // namespace sandbox
