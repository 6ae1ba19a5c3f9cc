// Pictures from the network against the sandbox server on 127.0.0.1: the web-image layer behind
// OnlineImageView (placeholder, fill, cache, shared downloads, refused addresses) and the small
// ImageLoader / ImageView pair.
#include "platform/WebImage.h"
#include "ui/media/ImageLoader.h"
#include "ui/media/OnlineImageView.h"
#include "ui/controls/ProgressView.h"
#include "ui/media/WebImageView.h"
#include "core/Theme.h"

#include "Sandbox.h"
#include "support/Screenshot.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtMath>

#include <memory>

namespace WebImage = platform::WebImage;

namespace {

// The name the views take as their placeholder, and the base name of the bundled SVG that
// initTestCase checks for and that the qrc row offers as an address to refuse.
const QString kPlaceholder = QStringLiteral("tst_remoteimages_placeholder");
// The bundled test placeholder is 200 x 100: yellow, violet and green bands of 1:2:1 across.
const QColor kPlaceholderMiddle(0x7a, 0x5c, 0xff);

// The band colours differ by far more than near()'s tolerance of 10 in every channel, so a scaled
// or filtered pixel is still told apart. The same three colours also make the palette of the
// animated GIFs.
const QColor kRed(220, 30, 40);
const QColor kGreen(30, 180, 60);
const QColor kBlue(40, 70, 220);

// A picture of three bands in the proportions 1:2:1, red, green and blue, across its width
// (Qt::Horizontal) or down its height (Qt::Vertical).
QImage bands(QSize size, Qt::Orientation orientation)
{
    // The picture is opaque, so every pixel compares with an alpha of 255 once it has been
    // rendered.
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    if (orientation == Qt::Horizontal) {
        // The outer bands are a quarter each and the middle band takes the rest, so any remainder
        // goes to green. For a width of 200, q is 50: red covers x 0–49, green 50–149 and blue
        // 150–199. For a width of 20, q is 5 and green is 10 wide.
        const int q = size.width() / 4;
        p.fillRect(0, 0, q, size.height(), kRed);
        p.fillRect(q, 0, size.width() - 2 * q, size.height(), kGreen);
        p.fillRect(size.width() - q, 0, q, size.height(), kBlue);
    } else {
        // These are the same proportions taken down the height. For a height of 200, red covers
        // rows 0–49, green 50–149 and blue 150–199.
        const int q = size.height() / 4;
        p.fillRect(0, 0, size.width(), q, kRed);
        p.fillRect(0, q, size.width(), size.height() - 2 * q, kGreen);
        p.fillRect(0, size.height() - q, size.width(), q, kBlue);
    }
    return img;
}

// The picture as the bytes of an image file, PNG unless another Qt format name is given; one
// loader row serves it as JPEG.
QByteArray encoded(const QImage& img, const char* format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

// An opaque picture of one colour. It gives the red body of most pages, the local file and the
// blue pages used for the cache and size tests.
QImage solid(QSize size, const QColor& color)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    return img;
}

// The widget as it paints itself, without any window background, one pixel per point.
QImage rendered(QWidget* widget)
{
    // Premultiplied ARGB starts fully transparent, so whatever the widget leaves unpainted stays
    // at alpha 0. fullyTransparent() and the faint-fill colour comparisons rely on that.
    QImage img(widget->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    widget->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// Every channel must be within the tolerance, alpha included, so a transparent pixel never matches
// an opaque colour, while small rounding from scaling still passes.
bool near(const QColor& a, const QColor& b, int tolerance = 10)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

// Formats a colour as text, only for the failure messages of shows().
QString describe(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Whether every given point of the widget shows its colour; the first mismatch in `why`.
bool shows(QWidget* widget, const QList<QPoint>& points, const QList<QColor>& colors, QString* why = nullptr)
{
    // The widget is rendered once for all points. `points` and `colors` are parallel lists, and
    // colors[i] is the colour expected at points[i].
    const QImage img = rendered(widget);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QColor seen = img.pixelColor(points[i]);
        // The check stops at the first mismatch, so `why` describes only that point.
        if (!near(seen, colors[i])) {
            if (why)
                *why = QStringLiteral("at (%1, %2): %3, expected %4")
                           .arg(points[i].x()).arg(points[i].y()).arg(describe(seen), describe(colors[i]));
            return false;
        }
    }
    return true;
}

// True only when the widget painted nothing at all: every pixel of its rendering keeps alpha 0.
bool fullyTransparent(QWidget* widget)
{
    // The rendering starts transparent, so any pixel with alpha means the widget drew something
    // there.
    const QImage img = rendered(widget);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0)
                return false;
    return true;
}

// The faint label-colour fill of a view without a placeholder image, as drawn over nothing.
QColor faintFill()
{
    // The colour is read from the current theme each time, so after setAppearance it gives that
    // appearance's fill. A label colour of alpha 255 gives qRound(25.5), which is 26.
    QColor c = themeColors().labelColor.resolved();
    c.setAlpha(qRound(c.alpha() * 0.1));
    return c;
}

// Lets every download under way finish and hands its answer to the main thread.
void settle()
{
    // The pool is drained first, so every finished download has posted its answer before the
    // posted events are sent.
    QThreadPool::globalInstance()->waitForDone();
    // This delivers the queued answers to their receivers on the main thread.
    QCoreApplication::sendPostedEvents();
    // This handles whatever those deliveries queued in turn, such as repaints.
    QCoreApplication::processEvents();
}

// `count` frames of `size`, each one colour of a small palette in turn, as a looping GIF.
QByteArray colourCycleGif(int count, QSize size, int delayCs)
{
    // The frame colours repeat red, green, blue, so any two neighbouring frames differ.
    // animationsKeepTheirFrames relies on that when it compares frames 0 and 1.
    const QList<QRgb> palette{kRed.rgb(), kGreen.rgb(), kBlue.rgb()};
    QList<QImage> frames;
    for (int i = 0; i < count; ++i) {
        // Indexed frames share the palette as their colour table, so fill() takes a palette index
        // rather than a colour.
        QImage frame(size, QImage::Format_Indexed8);
        frame.setColorTable(palette);
        frame.fill(uint(i % palette.size()));
        frames << frame;
    }
    // The delay is in hundredths of a second per frame: 12 is expected back as 120 ms and 5 as 50
    // ms.
    return sandbox::Sandbox::animatedGif(frames, palette, delayCs);
}

}  // namespace

// One sandbox server serves every test. init() clears the image cache and the light appearance
// before each test, and cleanup() settles downloads so that no answer reaches the next test.
class TestRemoteImages : public QObject {
    Q_OBJECT

private:
    // The server is started in initTestCase before any data function runs, since the rows call
    // url(). It is stopped last, after settle(), so no download is still open.
    sandbox::Sandbox m_server;
    // Holds local.png. The directory and the file go away with the test object.
    QTemporaryDir m_temp;
    QString m_localPng;    // a real picture on disk, which must never be read
    QByteArray m_redPng;  // a solid red picture

    // Turns a sandbox path into the full address the views and loaders are given.
    QString url(const QString& path) const { return m_server.urlFor(path); }
    // Counts the entries equal to `path` in the server's record of requests. Tests use it to tell
    // a shared or cached download (one) from a repeated one (two).
    qsizetype requestsFor(const QString& path) const { return m_server.requests().count(path); }

    // Rows of addresses that must not be read at all, for either loader.
    void addRefusedAddressRows(bool forLoader)
    {
        // Loader rows get a null string in the last column, which the loader test reads as nothing
        // published. View rows get the bundled placeholder, which must stay visible. The columns
        // match both tables: link, served path, body, status, expected requests and placeholder.
        const QString placeholder = forLoader ? QString() : kPlaceholder;
        // Each refused row has no served path and expects zero requests, so any attempt to fetch
        // the address shows up in the request count.
        auto row = [&](const char* tag, const QString& link) {
            QTest::newRow(tag) << link << QString() << QByteArray() << 200 << qsizetype(0) << placeholder;
        };
        row("empty text", QStringLiteral(""));
        row("unparsable: blank in host", QStringLiteral("http://exa mple.com/a.png"));
        row("unparsable: open bracket", QStringLiteral("http://[::1/a.png"));
        // The relative and host-less forms name /img/refused/red.png, which initTestCase serves. A
        // loader that resolved them against the sandbox would get a picture, and the request count
        // would catch it.
        row("relative", QStringLiteral("/img/refused/red.png"));
        row("no host", QStringLiteral("http:/img/refused/red.png"));
        // These rows point at pictures that really decode: the file written in initTestCase and
        // the same red PNG inline. A loader that read them would show red instead of nothing.
        row("file: a real picture", QUrl::fromLocalFile(m_localPng).toString());
        row("data: a real picture", QStringLiteral("data:image/png;base64,") + QString::fromLatin1(m_redPng.toBase64()));
        row("qrc: a bundled picture", QStringLiteral("qrc:/resources/images/%1.svg").arg(kPlaceholder));
        // The address is on the sandbox host, but the scheme is not HTTP, so nothing may reach the
        // server.
        row("ftp", QStringLiteral("ftp://127.0.0.1/red.png"));
    }

private slots:
    void initTestCase()
    {
        // Must come first: every data function builds its links through url().
        QVERIFY(m_server.start());
        QVERIFY(m_temp.isValid());
        // A 32 x 32 red PNG. cacheAnswersLaterRequests checks this size again after the cache
        // round trip.
        m_redPng = encoded(solid(QSize(32, 32), kRed));
        m_localPng = m_temp.filePath(QStringLiteral("local.png"));
        QVERIFY(solid(QSize(32, 32), kRed).save(m_localPng));
        // The placeholder picture these tests draw with is bundled with the test.
        QVERIFY(QFile::exists(QStringLiteral(":/resources/images/%1.svg").arg(kPlaceholder)));
        // The refused addresses point at pages that exist, so a read would succeed.
        m_server.setPage(QStringLiteral("/img/refused/red.png"), m_redPng, QByteArrayLiteral("image/png"));
    }

    void init()
    {
        // Every test starts from the light theme and an empty cache, so a picture downloaded by an
        // earlier test cannot answer at once here.
        setAppearance(Appearance::Light);
        WebImage::clearCache();
    }

    // Waits for downloads a test left running and delivers their answers, so none arrives in the
    // next test.
    void cleanup() { settle(); }

    void cleanupTestCase()
    {
        settle();
        m_server.stop();
    }

    // --- OnlineImageView ---

    void showsTheDownloadedPictureFillingItsFrame_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("across");  // Qt::Orientation of the bands
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<QList<QColor>>("colors");

        // The band orientation goes through an int column and is cast back to Qt::Orientation
        // before bands() is called.
        const int h = Qt::Horizontal;
        const int v = Qt::Vertical;
        // A stretched picture would show red at the left edge; a filled one only its middle.
        QTest::newRow("wide picture, square frame: sides cut")
            << QSize(200, 100) << h << QSize(56, 56) << QList<QPoint>{{2, 2}, {28, 28}, {53, 53}}
            << QList<QColor>{kGreen, kGreen, kGreen};
        // A 56 x 56 frame scales 200 x 100 to 112 x 56 and keeps the middle 56 columns, x 28–83,
        // which is all green. This frame instead has the picture's 2:1 proportions, so the factor
        // is 0.56 and nothing is cut: red is x 0–27, green 28–83 and blue 84–111.
        QTest::newRow("frame of the picture's proportions: all of it")
            << QSize(200, 100) << h << QSize(112, 56) << QList<QPoint>{{4, 28}, {56, 28}, {107, 28}}
            << QList<QColor>{kRed, kGreen, kBlue};
        // The picture is scaled to the frame's height, 240 x 120, and the middle 40 columns,
        // 100–139, lie inside the green band, 60–179.
        QTest::newRow("wide picture, tall frame")
            << QSize(200, 100) << h << QSize(40, 120) << QList<QPoint>{{2, 2}, {37, 117}}
            << QList<QColor>{kGreen, kGreen};
        // The picture is scaled to the frame's width, 120 x 240, and the middle 40 rows, 100–139,
        // lie inside the green band, 60–179.
        QTest::newRow("tall picture, wide frame: top and bottom cut")
            << QSize(100, 200) << v << QSize(120, 40) << QList<QPoint>{{2, 2}, {117, 37}}
            << QList<QColor>{kGreen, kGreen};
        // 20 x 10 scaled by 5.6 gives the same 112 x 56 as the first proportional row, with red 28
        // pixels wide, so the same points and colours hold.
        QTest::newRow("small picture scaled up")
            << QSize(20, 10) << h << QSize(112, 56) << QList<QPoint>{{4, 28}, {56, 28}, {107, 28}}
            << QList<QColor>{kRed, kGreen, kBlue};
    }

    void showsTheDownloadedPictureFillingItsFrame()
    {
        QFETCH(QSize, picture);
        QFETCH(int, across);
        QFETCH(QSize, frame);
        QFETCH(QList<QPoint>, points);
        QFETCH(QList<QColor>, colors);
        // Each row serves its picture at its own path, made from the data tag with spaces turned
        // into dashes, so the request count belongs to that row alone.
        const QString path = QStringLiteral("/img/fill/%1.png").arg(QTest::currentDataTag()).replace(u' ', u'-');
        m_server.setPage(path, encoded(bands(picture, static_cast<Qt::Orientation>(across))), QByteArrayLiteral("image/png"));

        // init() has just cleared the cache, so nothing can be shown yet.
        OnlineImageView view(url(path), kPlaceholder);
        view.resize(frame);
        // The placeholder shows until the picture is there.
        QVERIFY(view.image().isNull());
        // The centre of the frame shows the placeholder's violet middle band.
        QVERIFY(shows(&view, {{frame.width() / 2, frame.height() / 2}}, {kPlaceholderMiddle}));

        // QTRY runs the event loop, letting the answer reach the view. image() keeps the picture's
        // own pixel size, not the frame's.
        QTRY_VERIFY(!view.image().isNull());
        QCOMPARE(view.image().size(), picture);
        QString why;
        // Retried as well, because the view may need further events after the picture arrives
        // before it draws it fully.
        QTRY_VERIFY2(shows(&view, points, colors, &why), qPrintable(why));
        // The view downloads its address exactly once.
        QCOMPARE(requestsFor(path), 1);
    }

    // Whatever keeps the picture from arriving leaves the placeholder: the bundled image, filling
    // the frame like a picture would, or the faint fill when there is no placeholder name.
    void keepsThePlaceholder_data()
    {
        QTest::addColumn<QString>("link");         // null: no link
        QTest::addColumn<QString>("servedPath");   // the sandbox page behind the link, if any
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<qsizetype>("requests");
        QTest::addColumn<QString>("placeHolder");  // null: none

        // A valid picture serves as the body of failing answers, so only the status or the
        // truncation can be what refuses it.
        const QByteArray picture = encoded(bands(QSize(200, 100), Qt::Horizontal));
        // With no link there is nothing to fetch: zero requests. The three no-link rows differ
        // only in what is drawn instead.
        QTest::newRow("no link, placeholder image") << QString() << QString() << QByteArray() << 200 << qsizetype(0) << kPlaceholder;
        QTest::newRow("no link, no placeholder") << QString() << QString() << QByteArray() << 200 << qsizetype(0) << QString();
        // A placeholder name that matches no bundled image leaves the view fully transparent,
        // checked in the last branch of the test.
        QTest::newRow("unknown placeholder name draws nothing")
            << QString() << QString() << QByteArray() << 200 << qsizetype(0) << QStringLiteral("no-such-picture");
        // Refused addresses, each with the bundled placeholder and no request allowed.
        addRefusedAddressRows(false);
        // Each served row expects exactly one request, made for the link itself.
        QTest::newRow("404 with a picture body")
            << url(QStringLiteral("/img/kept/404.png")) << QStringLiteral("/img/kept/404.png") << picture << 404 << qsizetype(1) << kPlaceholder;
        QTest::newRow("500 with a picture body, no placeholder")
            << url(QStringLiteral("/img/kept/500.png")) << QStringLiteral("/img/kept/500.png") << picture << 500 << qsizetype(1) << QString();
        QTest::newRow("200 with a page, not a picture")
            << url(QStringLiteral("/img/kept/page")) << QStringLiteral("/img/kept/page") << QByteArrayLiteral("<html><p>hi</p></html>") << 200 << qsizetype(1) << kPlaceholder;
        // The first third of a valid PNG: it starts like a picture but does not decode.
        QTest::newRow("200 with a truncated picture")
            << url(QStringLiteral("/img/kept/cut.png")) << QStringLiteral("/img/kept/cut.png") << picture.left(picture.size() / 3) << 200 << qsizetype(1) << kPlaceholder;
        QTest::newRow("200 with an empty body")
            << url(QStringLiteral("/img/kept/empty.png")) << QStringLiteral("/img/kept/empty.png") << QByteArray() << 200 << qsizetype(1) << QString();
        // The sandbox answers with a redirect to the real local file. The single request is to the
        // sandbox path, and the file itself must not be read.
        QTest::newRow("redirect to a local file")
            << url(QStringLiteral("/img/kept/to-file")) << QStringLiteral("/img/kept/to-file") << QByteArray() << 302 << qsizetype(1) << kPlaceholder;
    }

    void keepsThePlaceholder()
    {
        QFETCH(QString, link);
        QFETCH(QString, servedPath);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(qsizetype, requests);
        QFETCH(QString, placeHolder);
        // Only a 302 row sets a redirect instead of a page, and a row without a served path
        // registers nothing. Every page is served with an image/png type, even the HTML one, so
        // the type alone never makes a body a picture.
        if (status == 302)
            m_server.setRedirect(servedPath, QUrl::fromLocalFile(m_localPng).toString());
        else if (!servedPath.isEmpty())
            m_server.setPage(servedPath, body, QByteArrayLiteral("image/png"), status);
        // The server's record holds the requests of every earlier test, so the test counts only
        // what follows this baseline.
        const qsizetype before = m_server.requests().size();

        // A null string becomes std::nullopt, which keeps "no link" apart from an empty link: the
        // "empty text" refused row passes QStringLiteral(""), which is empty but not null.
        OnlineImageView view(link.isNull() ? std::nullopt : std::optional<QString>(link),
                             placeHolder.isNull() ? std::nullopt : std::optional<QString>(placeHolder));
        view.resize(56, 56);
        // Lets any download the view started finish, so the counts and the drawing below are
        // final.
        settle();

        QVERIFY(view.image().isNull());
        // Zero for the no-link and refused rows, one for the rows with a served page.
        QCOMPARE(m_server.requests().size() - before, requests);
        if (!servedPath.isEmpty())
            QCOMPARE(requestsFor(servedPath), requests);

        // A corner, the centre and the opposite corner of the 56 x 56 frame.
        const QList<QPoint> points{{2, 2}, {28, 28}, {53, 53}};
        QString why;
        // No placeholder gives the faint fill everywhere. The bundled one fills the square like a
        // 2:1 picture, so only its violet middle shows. An unknown name draws nothing.
        if (placeHolder.isNull())
            QVERIFY2(shows(&view, points, {faintFill(), faintFill(), faintFill()}, &why), qPrintable(why));
        else if (placeHolder == kPlaceholder)  // the violet middle band fills a square frame
            QVERIFY2(shows(&view, points, {kPlaceholderMiddle, kPlaceholderMiddle, kPlaceholderMiddle}, &why), qPrintable(why));
        else
            QVERIFY(fullyTransparent(&view));
    }

    void faintFillFollowsTheAppearance()
    {
        // A view with neither a link nor a placeholder, so it draws the faint fill.
        OnlineImageView view(std::nullopt, std::nullopt);
        view.resize(20, 20);
        // faintFill() reads the theme anew, so `dark` is the dark appearance's fill.
        setAppearance(Appearance::Dark);
        const QColor dark = faintFill();
        // rgb() holds alpha in its top byte; masking it off checks that the dark label colour is
        // white in RGB.
        QCOMPARE(dark.rgb() & 0xffffff, 0xffffffu);
        // Rendering paints the view afresh, so it must follow the appearance without being told.
        QVERIFY(shows(&view, {{10, 10}}, {dark}));
        setAppearance(Appearance::Light);
        QVERIFY(shows(&view, {{10, 10}}, {faintFill()}));
    }

    // --- the web-image layer ---

    void cacheAnswersLaterRequests()
    {
        const QString path = QStringLiteral("/img/cache/red.png");
        m_server.setPage(path, m_redPng, QByteArrayLiteral("image/png"));

        OnlineImageView first(url(path), std::nullopt);
        first.resize(30, 30);
        // The first view makes the only download; its answer fills the cache.
        QTRY_VERIFY(!first.image().isNull());
        QCOMPARE(requestsFor(path), 1);

        // A later view of the same address shows the picture at once, without a request.
        OnlineImageView second(url(path), std::nullopt);
        second.resize(30, 30);
        // Checked straight after construction without running the event loop, so the picture must
        // come from the cache at once.
        QVERIFY(!second.image().isNull());
        QVERIFY(shows(&second, {{15, 15}}, {kRed}));
        // Any request the second view might have started would finish here and show up in the
        // count.
        settle();
        QCOMPARE(requestsFor(path), 1);

        // The layer's own requests are answered from the cache too, later and at the scale asked.
        std::optional<platform::Result<QImage>> answer;
        QObject context;
        // Asks for the picture at a device pixel ratio of 2.0. The answer goes to the callback
        // while `context` lives.
        WebImage::load(QUrl(url(path)), &context, [&](const platform::Result<QImage>& image) { answer = image; }, 2.0);
        // Even an answer already cached is delivered later, through the event loop.
        QVERIFY(!answer);  // never before load() returns
        QTRY_VERIFY(answer.has_value());
        QVERIFY(answer->ok());
        // The pixels stay 32 x 32. Only the ratio changes, so the picture would draw at 16 x 16
        // points.
        QCOMPARE(answer->value().size(), QSize(32, 32));
        QCOMPARE(answer->value().devicePixelRatio(), 2.0);
        QCOMPARE(requestsFor(path), 1);

        // Every view that shows the picture at one ratio shares its pixels: no copy per view,
        // whether it comes from the cache now or from the request's answer.
        const QImage atTwo = WebImage::cached(QUrl(url(path)), 2.0);
        const QImage again = WebImage::cached(QUrl(url(path)), 2.0);
        QCOMPARE(atTwo.devicePixelRatio(), 2.0);
        // Equal bit pointers mean the images share one pixel buffer rather than holding equal
        // copies.
        QCOMPARE(atTwo.constBits(), again.constBits());
        QCOMPARE(atTwo.constBits(), answer->value().constBits());
        // cached() without a ratio is the same buffer the second view shows.
        QCOMPARE(WebImage::cached(QUrl(url(path))).constBits(), second.image().constBits());

        // Without the cache the address is read again.
        WebImage::clearCache();
        OnlineImageView third(url(path), std::nullopt);
        // After the cache is cleared, a new view starts empty and must download again, which
        // raises the count to 2.
        QVERIFY(third.image().isNull());
        QTRY_VERIFY(!third.image().isNull());
        QCOMPARE(requestsFor(path), 2);
    }

    void failuresAndOversizedPicturesAreNotKept()
    {
        // A failure is not remembered: once the server has the picture, the next view gets it.
        const QString path = QStringLiteral("/img/cache/later.png");
        // The page holds a valid picture but answers 404, so the first view fails.
        m_server.setPage(path, m_redPng, QByteArrayLiteral("image/png"), 404);
        {
            OnlineImageView view(url(path), std::nullopt);
            settle();
            QVERIFY(view.image().isNull());
        }
        // Only the status changes; the body stays the red PNG.
        m_server.setStatus(path, 200);
        OnlineImageView view(url(path), std::nullopt);
        QTRY_VERIFY(!view.image().isNull());
        // Two requests: the failed answer was not kept, so the second view asked again.
        QCOMPARE(requestsFor(path), 2);

        // A picture larger than the whole cache is shown but not kept.
        const QString big = QStringLiteral("/img/cache/big.png");
        m_server.setPage(big, encoded(solid(QSize(100, 100), kBlue)), QByteArrayLiteral("image/png"));
        // Kept so the limit in force before can be put back at the end.
        const qsizetype limit = WebImage::cacheLimit();
        // The test treats a decoded 100 x 100 picture as larger than a cache limit of 1000.
        WebImage::setCacheLimit(1000);
        OnlineImageView large(url(big), std::nullopt);
        large.resize(10, 10);
        QTRY_VERIFY(!large.image().isNull());
        // The view still draws the picture it got, though the cache refused to keep it.
        QTRY_VERIFY(shows(&large, {{5, 5}}, {kBlue}));
        QVERIFY(WebImage::cached(QUrl(url(big))).isNull());
        WebImage::setCacheLimit(limit);
    }

    // A picture of too many pixels is refused before it is decoded; a large one is decoded only
    // as large as it is shown.
    void largePicturesAreBoundedAndDecodedAtTheShownSize()
    {
        // 5600 x 5600 one-bit pixels: a few kilobytes of PNG that would take over 100 MB to show.
        QImage huge(5600, 5600, QImage::Format_Mono);
        // Every pixel is the same, so the PNG compresses to little. At four bytes a pixel, 5600 x
        // 5600 would be 125,440,000 bytes.
        huge.fill(1);
        const QByteArray hugePng = encoded(huge);
        // Small on the wire, under 300 KiB, so the refusal can only come from the pixel count and
        // not from the download size.
        QVERIFY(hugePng.size() < 300 * 1024);
        const QString hugePath = QStringLiteral("/img/bounded/huge.png");
        m_server.setPage(hugePath, hugePng, QByteArrayLiteral("image/png"));
        {
            OnlineImageView view(url(hugePath), kPlaceholder);
            view.resize(40, 40);
            settle();
            QVERIFY(view.image().isNull());
            // The page is downloaded once and refused when decoded; the view keeps no image.
            QCOMPARE(requestsFor(hugePath), 1);
        }
        // The same bytes given straight to decode() fail with a message about the size.
        const platform::Result<QImage> refused = WebImage::decode(hugePng);
        QVERIFY(!refused.ok());
        QVERIFY2(refused.error().message.contains(QStringLiteral("too large")), qPrintable(refused.error().message));

        const QString bigPath = QStringLiteral("/img/bounded/big.png");
        m_server.setPage(bigPath, encoded(solid(QSize(2000, 1500), kBlue)), QByteArrayLiteral("image/png"));
        std::optional<platform::Result<QImage>> answer;
        QObject context;
        // Target 40 x 40 at ratio 1.0. Covering both sides of 2000 x 1500 takes the factor
        // 40/1500, which gives 53.3 x 40, so the decoded size is 53 x 40.
        WebImage::load(QUrl(url(bigPath)), &context, [&](const platform::Result<QImage>& image) { answer = image; }, 1.0,
                       QSize(40, 40));
        QTRY_VERIFY(answer.has_value());
        QVERIFY(answer->ok());
        QCOMPARE(answer->value().size(), QSize(53, 40));  // covers 40 x 40, proportions kept
        // The cache keeps the reduced picture, not the full 2000 x 1500.
        QCOMPARE(WebImage::cached(QUrl(url(bigPath))).size(), QSize(53, 40));

        // The 40-by-40 view of the house-ad card decodes its bytes the same way.
        ImageLoader loader(url(bigPath));
        ImageView icon(&loader);
        // An ImageView is 40 x 40, so its decoding gives the same 53 x 40 as the load() above.
        QTRY_COMPARE(icon.image().size(), QSize(53, 40));
    }

    void concurrentRequestsShareOneDownload()
    {
        // The 300 ms delay keeps the download open while the other views and requests join it.
        const QString path = QStringLiteral("/img/shared/slow.png");
        m_server.setPage(path, m_redPng, QByteArrayLiteral("image/png"));
        m_server.setDelay(path, 300);

        // Three views of the same address, all created before the load() calls below.
        std::vector<std::unique_ptr<OnlineImageView>> views;
        for (int i = 0; i < 3; ++i)
            views.push_back(std::make_unique<OnlineImageView>(url(path), std::nullopt));
        QObject context;
        QList<int> order;
        bool allOnMain = true;
        for (int i = 1; i <= 3; ++i)
            WebImage::load(QUrl(url(path)), &context, [&, i](const platform::Result<QImage>& image) {
                allOnMain = allOnMain && QThread::currentThread() == qApp->thread();
                if (image)
                    order << i;
            });
        // Another address is not folded into that download.
        const QString other = QStringLiteral("/img/shared/other.png");
        m_server.setPage(other, m_redPng, QByteArrayLiteral("image/png"));
        OnlineImageView otherView(url(other), std::nullopt);

        for (const auto& view : views)
            QTRY_VERIFY(!view->image().isNull());
        // Callbacks run in the order their load() calls were made.
        QTRY_COMPARE(order, (QList<int>{1, 2, 3}));
        QVERIFY(allOnMain);
        QTRY_VERIFY(!otherView.image().isNull());
        // The three views and the three load() calls together made one request.
        QCOMPARE(requestsFor(path), 1);
        QCOMPARE(requestsFor(other), 1);
        // Server settings outlast the test, so the delay is removed for later tests.
        m_server.setDelay(path, 0);
    }

    // Views and loaders may go away while their download runs; nothing reaches them afterwards,
    // and whoever still waits is answered.
    void destroyingBeforeTheAnswerIsSafe()
    {
        const QString path = QStringLiteral("/img/gone/slow.png");
        m_server.setPage(path, m_redPng, QByteArrayLiteral("image/png"));
        m_server.setDelay(path, 300);

        // The view is deleted while its download runs; the survivor shares that download and must
        // still be answered.
        auto* view = new OnlineImageView(url(path), QStringLiteral("tst_remoteimages_placeholder"));
        view->resize(40, 40);
        OnlineImageView survivor(url(path), std::nullopt);
        // Each ImageLoader downloads on its own: one is free-standing, the other is owned by the
        // view `icon` and dies with it.
        auto* loader = new ImageLoader(url(path));
        auto* icon = new ImageView(std::make_unique<ImageLoader>(url(path)));

        // A completion that destroys a later request's context: that request is dropped.
        auto* first = new QObject;
        auto* second = new QObject;
        bool secondAnswered = false;
        // The first request's callback deletes the context of the second request. Both callbacks
        // capture by reference, and `second` is deleted only inside that callback.
        WebImage::load(QUrl(url(path)), first, [&](const platform::Result<QImage>&) { delete second; });
        WebImage::load(QUrl(url(path)), second, [&](const platform::Result<QImage>&) { secondAnswered = true; });

        // Shared download + two loaders of their own, all on the wire before anyone goes away.
        QTRY_COMPARE(requestsFor(path), 3);
        delete view;
        delete loader;
        delete icon;

        // The survivor gets the picture from the download the deleted view shared.
        QTRY_VERIFY(!survivor.image().isNull());
        settle();
        // The second callback never ran, because its context was deleted before the answer came to
        // it.
        QVERIFY(!secondAnswered);
        // `first` has no parent, so the test frees it once its callback has run.
        delete first;
        m_server.setDelay(path, 0);
    }

    // --- ImageLoader and ImageView ---

    void loaderPublishesOnceOnTheMainThread()
    {
        const QString path = QStringLiteral("/loader/once.png");
        const QByteArray bytes = encoded(bands(QSize(80, 40), Qt::Horizontal));
        m_server.setPage(path, bytes, QByteArrayLiteral("image/png"));

        // The loader starts downloading on construction; until the answer comes its data is empty.
        ImageLoader loader(url(path));
        QVERIFY(loader.data().isEmpty());
        QSignalSpy changed(&loader, &ImageLoader::didChange);
        bool onMain = false;
        QByteArray dataWhenSignalled;
        // Records the thread and the loader's data at the moment the signal fires.
        connect(&loader, &ImageLoader::didChange, this, [&] {
            onMain = QThread::currentThread() == qApp->thread();
            dataWhenSignalled = loader.data();
        });

        QTRY_COMPARE(changed.count(), 1);
        // The signal carries the bytes as its first argument, byte for byte as served.
        QCOMPARE(changed.first().first().toByteArray(), bytes);
        QCOMPARE(loader.data(), bytes);
        QCOMPARE(dataWhenSignalled, bytes);  // data is set before the signal
        QVERIFY(onMain);

        // No second publication, and no cache: a second loader downloads again.
        ImageLoader again(url(path));
        QSignalSpy againChanged(&again, &ImageLoader::didChange);
        QTRY_COMPARE(againChanged.count(), 1);
        // Gives the first loader every chance to signal again before its count is checked.
        settle();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(requestsFor(path), 2);
    }

    void imageViewShowsWhatTheLoaderDelivers_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("servedPath");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<qsizetype>("requests");
        QTest::addColumn<QString>("published");  // "picture", "bytes" or null for nothing

        // One 80 x 40 picture serves the PNG row and, encoded again, the JPEG row.
        const QByteArray picture = encoded(bands(QSize(80, 40), Qt::Horizontal));
        // Each served row expects one request. A null `published` becomes a null string, which
        // means nothing is published.
        auto served = [&](const char* tag, const QString& path, const QByteArray& body, int status, const char* published) {
            QTest::newRow(tag) << url(path) << path << body << status << qsizetype(1)
                               << (published ? QString::fromLatin1(published) : QString());
        };
        served("png", QStringLiteral("/loader/v/pic.png"), picture, 200, "picture");
        served("jpeg", QStringLiteral("/loader/v/pic.jpg"), encoded(bands(QSize(80, 40), Qt::Horizontal), "JPEG"), 200, "picture");
        // A successful answer is published as bytes even when they are not a picture; the view
        // then shows nothing.
        served("page, not a picture", QStringLiteral("/loader/v/page"), QByteArrayLiteral("<html>hello</html>"), 200, "bytes");
        served("truncated picture", QStringLiteral("/loader/v/cut.png"), picture.left(40), 200, "bytes");
        // Error statuses publish nothing, even when the body is a valid picture.
        served("404 with a picture body", QStringLiteral("/loader/v/404.png"), picture, 404, nullptr);
        served("503 page", QStringLiteral("/loader/v/503"), QByteArrayLiteral("busy"), 503, nullptr);
        // A successful but empty answer publishes nothing either.
        served("empty body", QStringLiteral("/loader/v/empty"), QByteArray(), 200, nullptr);
        served("redirect to a local file", QStringLiteral("/loader/v/to-file"), QByteArray(), 302, nullptr);
        // Refused addresses: no request and nothing published.
        addRefusedAddressRows(true);
    }

    void imageViewShowsWhatTheLoaderDelivers()
    {
        QFETCH(QString, link);
        QFETCH(QString, servedPath);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(qsizetype, requests);
        QFETCH(QString, published);
        if (status == 302)
            m_server.setRedirect(servedPath, QUrl::fromLocalFile(m_localPng).toString());
        else if (!servedPath.isEmpty())
            m_server.setPage(servedPath, body, QByteArrayLiteral("image/png"), status);
        const qsizetype before = m_server.requests().size();

        // The view takes ownership of the loader; the raw pointer is kept to inspect it, and it
        // stays valid while the view lives.
        auto owned = std::make_unique<ImageLoader>(link);
        ImageLoader* loader = owned.get();
        QSignalSpy changed(loader, &ImageLoader::didChange);
        ImageView view(std::move(owned));
        QCOMPARE(loader->parent(), &view);  // the view keeps its loader
        QCOMPARE(view.imageLoader(), loader);
        // An ImageView has a fixed size of 40 x 40: its minimum equals its maximum.
        QCOMPARE(view.size(), QSize(40, 40));
        QCOMPARE(view.minimumSize(), view.maximumSize());
        QVERIFY(view.image().isNull());
        // Until bytes arrive, the view draws nothing; it has no placeholder.
        QVERIFY(fullyTransparent(&view));

        settle();
        // One request for a served row, none for a refused one.
        QCOMPARE(m_server.requests().size() - before, requests);

        if (published.isNull()) {
            QCOMPARE(changed.count(), 0);
            QVERIFY(loader->data().isEmpty());
        } else {
            QCOMPARE(changed.count(), 1);
            // The published data is the served body, byte for byte.
            QCOMPARE(loader->data(), body);
        }
        if (published == QLatin1String("picture")) {
            // Decoded off the main thread.
            QTRY_COMPARE(view.image().size(), QSize(80, 40));
            // Filled and centred in the square: only the green middle shows.
            QString why;
            QVERIFY2(shows(&view, {{2, 2}, {20, 20}, {37, 37}}, {kGreen, kGreen, kGreen}, &why), qPrintable(why));
        } else {
            // For bytes that do not decode and for nothing published alike, the view stays empty
            // and transparent.
            QVERIFY(view.image().isNull());
            QVERIFY(fullyTransparent(&view));
        }
    }

    void imageViewShowsBytesThatArrivedBeforeIt()
    {
        const QString path = QStringLiteral("/loader/early.png");
        // The loader finishes before any view exists; the view must pick up data that is already
        // there.
        m_server.setPage(path, m_redPng, QByteArrayLiteral("image/png"));
        ImageLoader loader(url(path));
        QSignalSpy changed(&loader, &ImageLoader::didChange);
        QTRY_COMPARE(changed.count(), 1);

        // Built from a borrowed pointer, so the view does not become the loader's parent.
        ImageView view(&loader);
        QVERIFY(!loader.parent());  // a watched loader stays with its owner
        // The existing bytes are decoded even though no new signal will come.
        QTRY_VERIFY(!view.image().isNull());  // decoded off the main thread
        QVERIFY(shows(&view, {{20, 20}}, {kRed}));
    }

    // --- how it looks ---

    // --- Animated pictures and WebImageView ---

    // An animated picture keeps its frames and how long each shows; a still one is one frame. The
    // first frame is what load() and cached() give. Frames past the bound are left out, and a
    // frame that asks for no time stays the fallback time.
    void animationsKeepTheirFrames_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("duration");
        // A still PNG is one frame; its duration is not checked because only animated rows compare
        // durations.
        QTest::newRow("still") << encoded(solid(QSize(8, 8), kRed)) << 1 << WebImage::kFrameFallbackMs;
        // A delay of 12 hundredths comes back as 120 ms.
        QTest::newRow("eight frames") << colourCycleGif(8, QSize(6, 4), 12) << 8 << 120;
        // Frames that give no delay get WebImage::kFrameFallbackMs.
        QTest::newRow("no delay") << colourCycleGif(3, QSize(6, 4), 0) << 3 << WebImage::kFrameFallbackMs;
        // Five frames more than the bound are served, and only kMaxFrames are kept. The frames are
        // 2 x 2 to keep the GIF small.
        QTest::newRow("past the bound") << colourCycleGif(WebImage::kMaxFrames + 5, QSize(2, 2), 5)
                                        << WebImage::kMaxFrames << 50;
    }
    void animationsKeepTheirFrames()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, frames);
        QFETCH(int, duration);
        // Each row has its own path, made from its data tag.
        const QString path = QStringLiteral("/anim/%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        m_server.setPage(path, body, QByteArrayLiteral("image/gif"));
        const QUrl address(url(path));

        QObject context;
        std::optional<WebImage::Frames> got;
        // Asks for all frames at a device pixel ratio of 2.0.
        WebImage::loadFrames(address, &context, [&](const platform::Result<WebImage::Frames>& r) {
            QVERIFY(r.ok());
            got = r.value();
        }, 2.0);
        QTRY_VERIFY(got.has_value());
        QCOMPARE(got->images.size(), frames);
        QCOMPARE(got->durations.size(), frames);
        if (frames > 1)
            QCOMPARE(got->durations.first(), duration);
        QCOMPARE(got->images.first().devicePixelRatio(), 2.0);
        QCOMPARE(got->isAnimated(), frames > 1);
        // With three frames or more, frame 0 is red and frame 1 green, so their first pixels must
        // differ.
        if (frames > 2)
            QVERIFY(got->images[0].pixel(0, 0) != got->images[1].pixel(0, 0));

        // The same download serves the still picture and the cache.
        QImage first;
        // A still-picture request for the same address, made after loadFrames(), is answered from
        // that download: the request count stays 1.
        WebImage::load(address, &context, [&](const platform::Result<QImage>& r) { first = r.valueOr(QImage()); });
        QTRY_VERIFY(!first.isNull());
        // The still picture is the animation's first frame.
        QCOMPARE(first.pixel(0, 0), got->images.first().pixel(0, 0));
        QCOMPARE(WebImage::cachedFrames(address)->images.size(), frames);
        QCOMPARE(requestsFor(path), qsizetype(1));
    }

    // The view: the placeholder with a turning indicator while the download runs, then the
    // picture at the column's width and its own proportions, played frame by frame while shown.
    // A failed download leaves the placeholder without the indicator; a new address takes the
    // place of the old one, whose late answer is ignored.
    void webImageViewLoadsPlaysAndReplaces()
    {
        const QString slow = QStringLiteral("/anim/slow.gif");
        const QString other = QStringLiteral("/anim/other.png");
        // Three frames of 40 x 20 at 50 ms each, answered after 300 ms so the loading state can be
        // seen.
        m_server.setPage(slow, colourCycleGif(3, QSize(40, 20), 5), QByteArrayLiteral("image/gif"));
        m_server.setDelay(slow, 300);
        m_server.setPage(other, encoded(solid(QSize(10, 10), kBlue)), QByteArrayLiteral("image/png"));

        QWidget column;
        column.resize(200, 400);
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new WebImageView(QUrl(url(slow)), &column);
        // Both entries are green, so the check at (3, 3) holds whichever of the two the view uses.
        view->setPlaceholderColor({kGreen, kGreen});
        layout->addWidget(view);
        layout->addStretch(1);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));

        QVERIFY(view->isLoading());
        QVERIFY(view->indicator()->isVisible());
        QVERIFY(view->indicator()->isSpinning());
        // While loading, the view is the default placeholder height.
        QCOMPARE(view->height(), WebImageView::kDefaultPlaceholderHeight);
        QVERIFY(near(rendered(view).pixelColor(3, 3), kGreen));

        QTRY_VERIFY(!view->isLoading());
        QVERIFY(!view->indicator()->isVisible());
        QCOMPARE(view->frameCount(), 3);
        // The picture is 40 x 20, so at the column's width of 200 the height becomes 100.
        QTRY_COMPARE(view->height(), 100);  // 200 wide, 2:1
        QVERIFY(view->isPlaying());
        const int shown = view->currentFrame();
        // While playing, the shown frame moves on.
        QTRY_VERIFY(view->currentFrame() != shown);
        // Playing stops while the view is hidden and resumes once it is shown again.
        column.hide();
        QVERIFY(!view->isPlaying());
        column.show();
        QVERIFY(view->isPlaying());

        // Replaced while the first is on its way: only the second shows.
        WebImage::clearCache();
        view->setAddress(QUrl(url(slow)));
        // The second address replaces the first before the slow answer comes; the PNG answers at
        // once.
        view->setAddress(QUrl(url(other)));
        QTRY_VERIFY(!view->isLoading());
        QCOMPARE(view->frameCount(), 1);
        // 400 ms is longer than the 300 ms delay, so the slow answer has arrived by now and must
        // have been ignored.
        QTest::qWait(400);
        QCOMPARE(view->frameCount(), 1);
        QVERIFY(near(view->image().pixelColor(0, 0), kBlue));

        // Failures and no address keep the placeholder.
        view->setAddress(QUrl(url(QStringLiteral("/anim/missing.png"))));
        QTRY_VERIFY(!view->isLoading());
        QVERIFY(view->image().isNull());
        QVERIFY(!view->indicator()->isVisible());
        // With no address, nothing loads and the green placeholder shows.
        view->setAddress(std::nullopt);
        QVERIFY(!view->isLoading());
        QVERIFY(near(rendered(view).pixelColor(3, 3), kGreen));
        // Server delays outlast the test, so this one is removed.
        m_server.setDelay(slow, 0);
    }

    // A large picture is decoded only as wide as the view shows it, at twice the density at least,
    // keeping its proportions.
    void webImageViewDecodesALargePictureAtItsWidth()
    {
        const QString path = QStringLiteral("/anim/large.png");
        // A 2400 x 1200 picture, much wider than the 200-point column.
        m_server.setPage(path, encoded(bands(QSize(2400, 1200), Qt::Horizontal)), QByteArrayLiteral("image/png"));
        QWidget column;
        column.resize(200, 400);
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        // The view starts without an address; it is given one only once it is shown at the
        // column's width.
        auto* view = new WebImageView(std::nullopt, &column);
        layout->addWidget(view);
        layout->addStretch(1);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        view->setAddress(QUrl(url(path)));
        QTRY_VERIFY(!view->image().isNull());
        // The width decoded is the view's width times its device pixel ratio, at least 2, rounded
        // up: 400 at a ratio of 1 or 2, so 400 x 200; 600 x 300 at a ratio of 3.
        const int dense = qCeil(200 * std::max<qreal>(view->devicePixelRatioF(), 2));
        QCOMPARE(view->image().size(), QSize(dense, dense / 2));
        QTRY_COMPARE(view->height(), 100);
    }

    void screenshots()
    {
        // Builds a 168 x 168 PNG: a diagonal gradient with a white bold letter in the middle.
        auto avatar = [](const QColor& from, const QColor& to, const QString& letter) {
            QImage img(QSize(168, 168), QImage::Format_RGB32);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient g(0, 0, 168, 168);
            g.setColorAt(0, from);
            g.setColorAt(1, to);
            p.fillRect(img.rect(), g);
            QFont f;
            f.setPixelSize(84);
            f.setBold(true);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(img.rect(), Qt::AlignCenter, letter);
            return encoded(img);
        };
        const QList<std::pair<QColor, QColor>> gradients{{QColor(247, 180, 44), QColor(255, 78, 0)},
                                                         {QColor(137, 247, 254), QColor(102, 166, 255)},
                                                         {QColor(253, 157, 171), QColor(254, 70, 140)},
                                                         {QColor(81, 247, 171), QColor(69, 213, 223)}};
        const QStringList letters{QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("M"), QStringLiteral("T")};
        for (int i = 0; i < 4; ++i) {
            const QString path = QStringLiteral("/shots/avatar%1.png").arg(i);
            m_server.setPage(path, avatar(gradients[i].first, gradients[i].second, letters[i]), QByteArrayLiteral("image/png"));
            // Delayed so that the first screenshot, taken right after show(), still shows the
            // views waiting.
            m_server.setDelay(path, 300);
        }
        m_server.setPage(QStringLiteral("/shots/wide.png"), encoded(bands(QSize(400, 200), Qt::Horizontal)), QByteArrayLiteral("image/png"));
        m_server.setDelay(QStringLiteral("/shots/wide.png"), 300);
        m_server.setPage(QStringLiteral("/shots/icon.png"), avatar(QColor(102, 126, 234), QColor(118, 75, 162), QStringLiteral("F")), QByteArrayLiteral("image/png"));
        m_server.setDelay(QStringLiteral("/shots/icon.png"), 300);
        // A 404 and a page that is not a picture, for the placeholder row and the icon row.
        m_server.setPage(QStringLiteral("/shots/missing.png"), QByteArrayLiteral("gone"), QByteArrayLiteral("text/plain"), 404);
        m_server.setPage(QStringLiteral("/shots/page"), QByteArrayLiteral("<html>no</html>"), QByteArrayLiteral("text/html"));

        QWidget phone;
        phone.resize(screenshot::kPhoneSize);
        auto* layout = new QVBoxLayout(&phone);
        layout->setContentsMargins(16, 24, 16, 24);
        layout->setSpacing(10);
        // Captions are plain text, so the row titles are never read as markup.
        auto caption = [&](const QString& text) {
            auto* label = new QLabel(text);
            label->setTextFormat(Qt::PlainText);
            layout->addWidget(label);
            return label;
        };
        QList<OnlineImageView*> views;
        // Appends every view to `views` in creation order: 0–3 the placeholder row, 4–7 the
        // pictures, 8–9 the wide frames. Round rows are masked to an ellipse.
        auto rowOf = [&](const QList<std::pair<std::optional<QString>, std::optional<QString>>>& specs, QSize size, bool round) {
            auto* row = new QHBoxLayout;
            row->setSpacing(12);
            for (const auto& [link, placeHolder] : specs) {
                auto* v = new OnlineImageView(link, placeHolder);
                v->setFixedSize(size);
                if (round)
                    v->setMask(QRegion(QRect(QPoint(0, 0), size), QRegion::Ellipse));
                views << v;
                row->addWidget(v);
            }
            row->addStretch();
            layout->addLayout(row);
        };

        caption(QStringLiteral("Placeholders: image, faint fill, 404, not a URL"));
        // None of these four can get a picture: no link twice, a 404, and text that is not an
        // address.
        rowOf({{std::nullopt, kPlaceholder},
               {std::nullopt, std::nullopt},
               {url(QStringLiteral("/shots/missing.png")), std::nullopt},
               {QStringLiteral("not a url at all"), kPlaceholder}},
              QSize(56, 56), true);
        caption(QStringLiteral("Sender pictures"));
        rowOf({{url(QStringLiteral("/shots/avatar0.png")), std::nullopt},
               {url(QStringLiteral("/shots/avatar1.png")), std::nullopt},
               {url(QStringLiteral("/shots/avatar2.png")), kPlaceholder},
               {url(QStringLiteral("/shots/avatar3.png")), std::nullopt}},
              QSize(56, 56), true);
        caption(QStringLiteral("Wide picture in square and wide frames"));
        rowOf({{url(QStringLiteral("/shots/wide.png")), std::nullopt}, {url(QStringLiteral("/shots/wide.png")), std::nullopt}},
              QSize(56, 56), false);
        // The second wide view is made 180 x 90 after its row was built, to show the wide picture
        // in a wide frame.
        views.last()->setFixedSize(180, 90);
        caption(QStringLiteral("Icons 40 x 40: picture, page, not a URL"));
        auto* icons = new QHBoxLayout;
        icons->setSpacing(12);
        // Three icons, each owning its loader: a picture, an HTML page and "::", which is not an
        // address.
        QList<ImageView*> iconViews{new ImageView(std::make_unique<ImageLoader>(url(QStringLiteral("/shots/icon.png")))),
                                    new ImageView(std::make_unique<ImageLoader>(url(QStringLiteral("/shots/page")))),
                                    new ImageView(std::make_unique<ImageLoader>(QStringLiteral("::")))};
        for (ImageView* icon : iconViews)
            icons->addWidget(icon);
        icons->addStretch();
        layout->addLayout(icons);
        layout->addStretch();

        // The window colours come from the current theme, so this runs again after the switch to
        // dark.
        auto paintBackground = [&] {
            QPalette palette = phone.palette();
            palette.setColor(QPalette::Window, themeColors().background.resolved());
            palette.setColor(QPalette::WindowText, themeColors().labelColor.resolved());
            phone.setPalette(palette);
            phone.setAutoFillBackground(true);
        };
        paintBackground();
        phone.show();
        // Taken while the delayed downloads are still running, so it shows the views still
        // waiting.
        screenshot::save(&phone, QStringLiteral("remoteimages_placeholders"));

        // Views from index 4 on have downloadable pictures: the four senders and both wide frames.
        for (int i = 4; i < views.size(); ++i)
            QTRY_VERIFY(!views[i]->image().isNull());
        // Only the first icon gets a picture; the page and "::" stay empty.
        QTRY_VERIFY(!iconViews.first()->image().isNull());
        QTest::qWait(400);  // the fade-in
        // The placeholder row never gets a picture.
        for (int i = 0; i < 4; ++i)
            QVERIFY(views[i]->image().isNull());
        screenshot::save(&phone, QStringLiteral("remoteimages_loaded"));

        setAppearance(Appearance::Dark);
        paintBackground();
        screenshot::save(&phone, QStringLiteral("remoteimages_loaded_dark"));
        // The avatar delays are removed so the server does not slow later requests to these paths.
        for (int i = 0; i < 4; ++i)
            m_server.setDelay(QStringLiteral("/shots/avatar%1.png").arg(i), 0);
    }
};

QTEST_MAIN(TestRemoteImages)
#include "tst_remoteimages.moc"
