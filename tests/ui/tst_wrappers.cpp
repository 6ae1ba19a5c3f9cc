// The platform view wrappers: the sealed HTML page, the vector-animation player and its view, the
// frosted pane, the mail composer and the picture picker.

#include <QApplication>
#include <QBackingStore>
#include <QPaintEngine>
#include <QGraphicsOpacityEffect>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <cmath>

#include "platform/AppLifecycle.h"
#include "support/ConsoleCapture.h"
#include "support/Pixels.h"
#include "support/Screenshot.h"
#include "ui/assets/Assets.h"
#include "core/Fonts.h"
#include "support/MailBodies.h"
#include "ui/text/HTMLWebView.h"
#include "ui/prompts/ImagePickerView.h"
#include "ui/media/LottiePlayer.h"
#include "ui/media/LottieView.h"
#include "ui/prompts/MailView.h"
#include "ui/prompts/SystemPrompts.h"
#include "core/Theme.h"
#include "platform/Application.h"
#include "ui/effects/VisualEffectView.h"
#include "ui/motion/Fader.h"
#include "ui/view/Appearance.h"

namespace {

// Waits until the page `view` was last asked for is on show (pages are read on the global queue).
bool settled(HTMLWebView* view)
{
    // Polls the view's loading flag while letting events run, for at most ten seconds. It returns
    // false on timeout rather than failing, so each caller wraps it in QVERIFY. For PageAndBlank,
    // both pages must settle before their pixels are compared.
    return QTest::qWaitFor([view] { return !view->isLoading(); }, 10000);
}

// A text browser whose pictures are all blank, as a sealed page's are.
class BlankImagesBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    // Only image requests are answered here. Style sheets and every other resource type still go
    // through the ordinary text browser. Every picture therefore draws as nothing, while the rest
    // of the page behaves exactly as a plain browser's would.
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::ImageResource)
            return QTextBrowser::loadResource(type, name);
        // A 1×1 premultiplied image filled with Qt::transparent is all zero, so whatever size the
        // page lays the picture out at, it adds no colour.
        QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }
};

// A widget of one colour, standing for the screen behind a view.
class Fill : public QWidget {
public:
    // Holds its colour in m_color, and paintEvent reads it on every paint.
    explicit Fill(QColor color, QWidget* parent = nullptr) : QWidget(parent), m_color(color) {}
    // Lets a test change what lies behind a view after it is shown, as the blur and appearance
    // tests do.
    void setColor(QColor color)
    {
        m_color = color;
        // Schedules a repaint. Without it, the new colour would appear only when something else
        // happened to repaint this widget.
        update();
    }

protected:
    // Fills the whole widget on each paint, so it needs no autoFillBackground and no palette.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

// Vertical stripes of two colours, `width` points each.
class Stripes : public QWidget {
public:
    // m_width must be positive: paintEvent steps and divides by it.
    Stripes(QColor a, QColor b, int width, QWidget* parent = nullptr) : QWidget(parent), m_a(a), m_b(b), m_width(width) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Steps across in stripe-wide strides and chooses the colour by the stripe's index: even
        // indices get m_a, odd get m_b. With width 6, x = 0 is a, 6 is b and 12 is a again. A last
        // stripe wider than what is left is clipped by the widget.
        for (int x = 0; x < width(); x += m_width)
            p.fillRect(x, 0, m_width, height(), (x / m_width) % 2 ? m_b : m_a);
    }

private:
    QColor m_a, m_b;
    int m_width;
};

// Every link handed to the desktop, answered with `accept`.
struct OpenedLinks {
    // In the order the opener was called; tests check both the count and the exact string.
    QList<QUrl> urls;
    // The value the opener reports back. A test sets it to false to act as if no program took the
    // link.
    bool accept = true;
    // Installs an opener that captures this object, so the object must not move or be copied while
    // installed. That is why copying is deleted below.
    OpenedLinks()
    {
        platform::Application::setOpener([this](const QUrl& url) {
            urls << url;
            return accept;
        });
    }
    // Clears the opener when the test ends, so no later test writes into this destroyed object. If
    // two instances were alive, the inner one's destructor would clear the outer one's opener too.
    ~OpenedLinks() { platform::Application::setOpener({}); }
    OpenedLinks(const OpenedLinks&) = delete;
    OpenedLinks& operator=(const OpenedLinks&) = delete;
};

// A page over the screen's background beside the same page with its text ("MMMM") blanked out:
// the pixels that differ between the two are the text's, those of the blank page what is drawn
// under it.
struct PageAndBlank {
    // Both hosts start grey and are recoloured to the appearance's background in showIn. The views
    // are their children and are destroyed with them.
    Fill host{Qt::gray};
    Fill blankHost{Qt::gray};
    HTMLWebView* view = nullptr;
    HTMLWebView* blank = nullptr;

    // The two hosts get the same size and the views fill them, so a pixel at (x, y) in one
    // snapshot matches the same point of the page in the other.
    PageAndBlank(const QString& html, QSize size)
    {
        for (Fill* h : {&host, &blankHost})
            h->resize(size);
        view = new HTMLWebView(html, &host);
        // html is a const reference, so a copy is edited. Each "MMMM" becomes four non-breaking
        // spaces, which HTML does not collapse. The paragraph keeps a line but draws no glyphs.
        blank = new HTMLWebView(QString(html).replace(QStringLiteral("MMMM"), QStringLiteral("&#160;&#160;&#160;&#160;")),
                                &blankHost);
        view->setGeometry(host.rect());
        blank->setGeometry(blankHost.rect());
        host.show();
        blankHost.show();
    }

    // Both pages in the appearance `a`, over its screen background, once they are on show.
    bool showIn(Appearance a)
    {
        // Switches the global appearance first, so both views restyle before the hosts take the
        // new background and the pages are waited on.
        setAppearance(a);
        for (Fill* h : {&host, &blankHost})
            h->setColor(themeColors().background.resolved(a));
        // Short-circuits: if the first page never settles, the second is not waited on and the
        // caller's QVERIFY fails at once.
        return settled(view) && settled(blank);
    }
};

// QWidget::grab renders the widget and its children into a pixmap, not from the screen. Converting
// to ARGB32 makes pixel reads and whole-image equality independent of the pixmap's native format.
QImage snapshot(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Calls test once per pixel, row by row; the count is exact, with no sampling.
int countPixels(const QImage& img, const std::function<bool(QRgb)>& test)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += test(img.pixel(x, y)) ? 1 : 0;
    return n;
}

// Used as a plain red picture to put on disk, and as the picker's previous selection.
QImage solid(QSize size, QColor color)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(color);
    return img;
}

// A picture in three equal upright bands, left to right.
QImage bands(QSize size, QColor left, QColor middle, QColor right)
{
    QImage img(size, QImage::Format_ARGB32);
    QPainter p(&img);
    // Integer division sends any remainder to the right band. For width 300 the bands are 100, 100
    // and 100; for 301 they are 100, 100 and 101.
    const int third = size.width() / 3;
    p.fillRect(0, 0, third, size.height(), left);
    p.fillRect(third, 0, third, size.height(), middle);
    p.fillRect(2 * third, 0, size.width() - 2 * third, size.height(), right);
    return img;
}

// A phone-sized screen with something to look at behind the views under test.
QWidget* phoneHost()
{
    // Top-level and without a parent: callers own it, and hold it in a unique_ptr.
    auto* host = new QWidget;
    host->resize(screenshot::kPhoneSize);
    // With autoFillBackground on, the palette's Window colour is painted under the children, so a
    // pane over an empty part still has the theme background behind it.
    host->setAutoFillBackground(true);
    QPalette pal = host->palette();
    pal.setColor(QPalette::Window, themeColors().background.resolved());
    host->setPalette(pal);
    return host;
}

// A colourful scene: overlapping discs on a gradient.
class Scene : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Everything here is computed from the loop index, with no randomness. Every run draws the
    // same picture, so full and partial blur takes can be compared exactly.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor(255, 195, 61));
        g.setColorAt(0.5, QColor(236, 72, 153));
        g.setColorAt(1, QColor(59, 130, 246));
        p.fillRect(rect(), g);
        const QList<QColor> colors{QColor(16, 185, 129), QColor(250, 250, 250), QColor(30, 30, 60), QColor(245, 158, 11)};
        // Fourteen discs with radii 30 + (i·17) mod 50, from 30 to 79. Centres are multiples taken
        // modulo the size: i = 1 gives radius 47 at (97, 151).
        for (int i = 0; i < 14; ++i) {
            p.setBrush(colors[i % colors.size()]);
            p.setPen(Qt::NoPen);
            const int r = 30 + (i * 17) % 50;
            p.drawEllipse(QPoint((i * 97) % width(), (i * 151) % height()), r, r);
        }
        p.setPen(Qt::black);
        p.setFont(systemFont(28, QFont::Bold));
        // One caption every 120 rows from row 60 down, adding dark detail for the blur to smooth.
        for (int y = 60; y < height(); y += 120)
            p.drawText(QRect(0, y, width(), 40), Qt::AlignCenter, QStringLiteral("Behind the glass"));
    }
};

// A square of one colour that changes by itself, as an animation's frame does, and tells of it the
// way animations do; it counts the times it is painted on screen (not into a picture).
class ChangingSquare : public QWidget, public SelfDrawnView {
public:
    using QWidget::QWidget;
    // Grabs into a pixmap go through a different paint device and are not counted. The tests read
    // this number to tell whether the square reached the screen.
    int paintedOnScreen = 0;
    // Keeps what VisualEffectView::contentChanged returned for the last colour change.
    // blurPaneCoversWhatLiesUnder expects it to be true exactly when no pane covers the square.
    bool lastShown = false;

    // Calls no update() itself. Any repaint after a change comes only through the report to
    // VisualEffectView.
    void setColor(QColor color)
    {
        m_color = color;
        lastShown = VisualEffectView::contentChanged(this, rect());
    }
    // The same fill that paintEvent uses, exposed through SelfDrawnView.
    void drawContent(QPainter& p) override { p.fillRect(rect(), m_color); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // A window not yet shown has no backing store, hence the null check first. A paint counts
        // only when the painter draws into the window's own backing store.
        if (window()->backingStore() && p.paintEngine()->paintDevice() == window()->backingStore()->paintDevice())
            ++paintedOnScreen;
        drawContent(p);
    }

private:
    QColor m_color = Qt::yellow;
};

// Progress samples of a player, every few milliseconds for `seconds` or until it stops.
QList<double> sampleProgress(LottieAnimationView* player, double seconds)
{
    // The first sample is taken before any waiting, so a player that is already stopped yields
    // exactly one sample.
    QList<double> samples{player->currentProgress()};
    QElapsedTimer clock;
    clock.start();
    // Ends early once the player stops. For a run that plays once, the last sample is its final
    // progress.
    while (clock.elapsed() < seconds * 1000 && player->isPlaying()) {
        // At speed 2 a 0.5 s run gives about 33 samples. A wrap therefore shows as one drop of
        // more than 0.5, while ordinary steps forwards or backwards stay small.
        QTest::qWait(15);
        samples << player->currentProgress();
    }
    return samples;
}

}  // namespace

// QtTest runs each private slot as a test. A slot named x_data supplies the rows for x, and
// cleanup runs after every test function.
class TestWrappers : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Brings the app back to Active, so a test stopped while in the background leaves no
        // paused players behind.
        platform::AppLifecycle::instance().setState(platform::AppLifecycle::State::Active);
        // Clears the picture folder that pickerPicks and screenshots point at their temporary
        // directories, which no longer exist afterwards.
        ImagePickerView::setLibraryFolder({});
    }

    // ---- HTML -----------------------------------------------------------------------------------

    void htmlEmptyPageIsClear()
    {
        // The exact colour checked is the host's. Any pixel the view paints itself, even a white
        // page background, would make the count non-zero.
        const QColor behind(20, 160, 90);
        Fill host(behind);
        host.resize(200, 200);
        // Starts from an empty string, the smallest page there is.
        auto* view = new HTMLWebView(QString(), &host);
        view->setGeometry(host.rect());
        host.show();
        QVERIFY(settled(view));
        const QImage img = snapshot(&host);
        // QColor equality compares every channel exactly, so even faint anti-aliasing would fail.
        QCOMPARE(countPixels(img, [&](QRgb c) { return QColor(c) != behind; }), 0);
        QVERIFY(view->plainText().isEmpty());
    }

    // Links take the tint of the appearance in force, and follow a change of it; a link that
    // names its own colour keeps it.
    void htmlLinksTakeTheTint()
    {
        // Counts pixels within 7 of the given colour in each channel, enough to absorb slight
        // rounding in how the text is drawn.
        const auto linkPixels = [](HTMLWebView* view, const QColor& color) {
            return countPixels(snapshot(view), [&](QRgb c) {
                const QColor seen(c);
                return qAbs(seen.red() - color.red()) < 8 && qAbs(seen.green() - color.green()) < 8 &&
                       qAbs(seen.blue() - color.blue()) < 8;
            });
        };
        QWidget host;
        host.resize(300, 120);
        // Forty-pixel text gives the link well over 100 pixels in its colour.
        auto* view = new HTMLWebView(QStringLiteral("<p style=\"font-size:40px\"><a href=\"https://example.com\">MMMM</a></p>"),
                                     &host);
        view->setGeometry(host.rect());
        host.show();
        // Returning to Light at the end checks that the tint follows a second switch back, not
        // only the first.
        for (const Appearance a : {Appearance::Light, Appearance::Dark, Appearance::Light}) {
            setAppearance(a);
            QVERIFY(settled(view));
            QVERIFY2(linkPixels(view, systemColors().blue.resolved(a)) > 100, a == Appearance::Dark ? "dark" : "light");
        }
        // Replacing the page reloads it with an explicit colour on the anchor.
        view->setHtmlString(QStringLiteral("<p style=\"font-size:40px\"><a style=\"color:#00c000\" href=\"https://example.com\">MMMM</a></p>"));
        QVERIFY(settled(view));
        QVERIFY(linkPixels(view, QColor(0, 0xc0, 0)) > 100);
        // Zero pixels in the tint: the named colour replaces it instead of being drawn beside it.
        QCOMPARE(linkPixels(view, systemColors().blue.resolved()), 0);
    }

    void htmlReloadsOnEveryUpdate()
    {
        QWidget host;
        host.resize(200, 200);
        auto* view = new HTMLWebView(QStringLiteral("<p>first</p>"), &host);
        view->setGeometry(host.rect());
        host.show();
        // loaded counts finished loads. resourceRefused fires each time the page asks for
        // something it may not fetch.
        QSignalSpy loads(view, &HTMLWebView::loaded);
        QSignalSpy asked(view, &HTMLWebView::resourceRefused);
        // The picture's address is on the loopback host, and the view never fetches it, so only
        // the refusal is seen.
        const QString page = QStringLiteral("<p>same</p><img src=\"http://127.0.0.1:9/pixel.png\" width=10 height=10>");
        QVERIFY(settled(view));
        // Drops the signals from the first page, so count i stands for the i-th call to
        // setHtmlString.
        loads.clear();
        for (int i = 1; i <= 3; ++i) {
            // The same string each time: a view that skipped unchanged pages would show one load
            // here, not three.
            view->setHtmlString(page);
            QVERIFY(settled(view));
            // Grabbing paints the view, so any picture asked for during layout or painting is
            // asked for before the counts are read.
            snapshot(view);
            QCOMPARE(loads.count(), i);
            // The page is parsed and laid out afresh each time: it asks for its image again.
            QCOMPARE(asked.count(), i);
        }
        // Only the text is checked: the picture adds nothing readable.
        QVERIFY(view->plainText().startsWith(QStringLiteral("same")));
    }

    // A page within the bounds is drawn as the text browser draws it as it comes: the bounding
    // changes nothing an ordinary newsletter shows, its four levels of tables, colours and links
    // included. Pages past them show every word (tst_htmlrichtext, tst_maildetails).
    void htmlOrdinaryPagesDrawAsTheyCome()
    {
        // A generated mail body whose tables are nested four levels deep.
        const QString page = mailbodies::newsletter(4);
        QWidget host;
        // 358 wide and tall enough that the whole newsletter is drawn without scrolling.
        host.resize(358, 1400);
        auto* view = new HTMLWebView(page, &host);
        view->setGeometry(host.rect());
        host.show();
        QVERIFY(settled(view));
        // Reaches into the view for the text browser that shows the page, so the control below can
        // copy its settings.
        auto* shown = view->findChild<QTextBrowser*>();
        QVERIFY(shown);

        // The same page handed whole to a text browser set up as the view sets up its own.
        QWidget plainHost;
        plainHost.resize(host.size());
        // Blank pictures on the control side as well, since the sealed view shows none.
        auto* plain = new BlankImagesBrowser(&plainHost);
        plain->setGeometry(plainHost.rect());
        plain->setFrameShape(QFrame::NoFrame);
        // The control hides its scroll bar, and copies the palette, default font and default style
        // sheet from the view's browser. After that, the only difference is the path the page took
        // to get there.
        plain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        plain->setPalette(shown->palette());
        plain->document()->setDefaultFont(shown->document()->defaultFont());
        plain->document()->setDefaultStyleSheet(shown->document()->defaultStyleSheet());
        plainHost.show();
        plain->setHtml(page);
        // Pixel-exact equality: any change the view's bounding made to an ordinary page would show
        // here.
        QCOMPARE(snapshot(shown), snapshot(plain));
    }

    // Text that names no colour reads on the background the page paints for it, in either
    // appearance: in the web's default dark colour on a background of the page's own (the page's,
    // a table's, a block's), in the label colour of the appearance where the page paints none,
    // and in its own colour where it names one.
    void htmlTextReadsOnThePagesOwnBackground_data()
    {
        QTest::addColumn<QString>("html");
        // Each entry names the colour expected in one band of the snapshot, taken from top to
        // bottom.
        QTest::addColumn<QStringList>("texts");  // per line of text: "web", "label" or a colour

        const QString big = QStringLiteral("<p style=\"font-size:40px; font-weight:bold\">MMMM</p>");
        // Each row gives the page a light background of its own in a different way. For all of
        // them, "web" means the text must be black in both appearances.
        QTest::newRow("body bgcolor") << "<body bgcolor=\"#ffffff\">" + big + "</body>" << QStringList{"web"};
        QTest::newRow("body style") << "<body style=\"background:#fff\">" + big + "</body>" << QStringList{"web"};
        QTest::newRow("body in the style sheet")
            << "<html><head><style>body { background-color: #fafafa }</style></head><body>" + big + "</body></html>"
            << QStringList{"web"};
        QTest::newRow("top table") << "<table width=\"100%\" bgcolor=\"#ffffff\"><tr><td>" + big + "</td></tr></table>"
                                   << QStringList{"web"};
        QTest::newRow("top table's cell")
            << "<table width=\"100%\"><tr><td style=\"background-color:#f4f4f4\">" + big + "</td></tr></table>"
            << QStringList{"web"};
        QTest::newRow("top div") << "<div style=\"background-color:#ffffff\">" + big + "</div>" << QStringList{"web"};
        // With no background of the page's own, the text takes the appearance's label colour.
        QTest::newRow("no background") << big << QStringList{"label"};
        QTest::newRow("transparent background") << "<body style=\"background-color:transparent\">" + big + "</body>"
                                                << QStringList{"label"};
        QTest::newRow("text of its own colour")
            << "<body bgcolor=\"#ffffff\"><p style=\"font-size:40px; font-weight:bold; color:#c00000\">MMMM</p></body>"
            << QStringList{"#c00000"};
        // Two bands: the first line sits in the white table and is black, while the line after it
        // stands on the screen background and takes the label colour.
        QTest::newRow("text after the page's table")
            << "<table width=\"100%\" bgcolor=\"#ffffff\"><tr><td>" + big + "</td></tr></table>" + big
            << QStringList{"web", "label"};
    }
    void htmlTextReadsOnThePagesOwnBackground()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, texts);
        // The guard runs even when a QVERIFY returns early, so later tests always start in Light.
        const auto restore = qScopeGuard([] { setAppearance(Appearance::Light); });
        // The pixels that differ in colour between the page and the blank one are the text's.
        PageAndBlank pages(html, QSize(300, 90 * int(texts.size())));
        // Spaces in the data tag become dashes, so each row's screenshot gets its own file name.
        const QString name = QStringLiteral("html-own-background-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        for (const Appearance a : {Appearance::Light, Appearance::Dark}) {
            QVERIFY(pages.showIn(a));
            const QImage shot = snapshot(&pages.host);
            const QImage without = snapshot(&pages.blankHost);
            screenshot::save(&pages.host, a == Appearance::Dark ? name + QStringLiteral("-dark") : name);
            // With two lines, the bands are rows 0–89 and 90–179. Each line's glyphs are assumed
            // to fall within their band.
            const int bandHeight = shot.height() / int(texts.size());
            for (qsizetype line = 0; line < texts.size(); ++line) {
                const QString& text = texts.at(line);
                // "web" means black; "label" means the label colour resolved for the appearance
                // being checked; anything else is parsed as a colour name such as "#c00000".
                const QColor expected = text == QLatin1String("web")     ? QColor(Qt::black)
                                        : text == QLatin1String("label") ? systemColors().label.resolved(a)
                                                                          : QColor(text);
                // Tolerance of 23 in each channel, looser than the link test's, since the glyphs
                // are bold and anti-aliased at their edges.
                const auto near = [&expected](QRgb c) {
                    return qAbs(qRed(c) - expected.red()) < 24 && qAbs(qGreen(c) - expected.green()) < 24 &&
                           qAbs(qBlue(c) - expected.blue()) < 24;
                };
                // The glyphs of "MMMM" cover well over 300 pixels of their line's band.
                int textPixels = 0;
                // A pixel counts only where the shot is near the colour and the blank page at the
                // same spot is not. A background that itself matches the colour therefore adds
                // nothing.
                for (int y = int(line) * bandHeight; y < (int(line) + 1) * bandHeight; ++y)
                    for (int x = 0; x < shot.width(); ++x)
                        textPixels += near(shot.pixel(x, y)) && !near(without.pixel(x, y)) ? 1 : 0;
                QVERIFY2(textPixels > 300, qPrintable(QStringLiteral("%1, line %2: %3 text pixels in %4")
                                                          .arg(a == Appearance::Dark ? "dark" : "light")
                                                          .arg(line + 1)
                                                          .arg(textPixels)
                                                          .arg(expected.name())));
            }
        }
    }

    // Every text of a page reads on what is drawn under it, in either appearance: colours the view
    // cannot read draw no black bar and no black text; text the page coloured for a background it
    // does not have here (the light page it assumed, a picture never loaded) is drawn to read on
    // what is there. Colours that read as they are stay as they are.
    void htmlTextReadsOnWhatIsDrawnUnderIt_data()
    {
        QTest::addColumn<QString>("html");
        // An empty value means the test asks only that the text reads against what is under it,
        // not that it keeps any particular colour.
        QTest::addColumn<QString>("colour");  // the text's own colour, kept; or empty: any that reads

        const QString big = QStringLiteral("font-size:40px; font-weight:bold");
        // The CSS-wide keywords and currentColor, each used as a background, as a cell's
        // background and as a text colour.
        for (const char* value : {"inherit", "initial", "unset", "currentColor"}) {
            const QString v = QLatin1String(value);
            // qPrintable makes a temporary byte array; newRow takes the name as a C string.
            QTest::newRow(qPrintable("background-color " + v))
                << "<p style=\"" + big + "; background-color:" + v + "\">MMMM</p>" << QString();
            QTest::newRow(qPrintable("cell background " + v))
                << "<table width=\"100%\"><tr><td style=\"background:" + v + "\"><p style=\"" + big + "\">MMMM</p></td></tr></table>"
                << QString();
            QTest::newRow(qPrintable("colour " + v)) << "<p style=\"" + big + "; color:" + v + "\">MMMM</p>" << QString();
        }
        // bgcolor is an HTML attribute, not CSS, so this keyword reaches the view by a different
        // path.
        QTest::newRow("bgcolor inherit")
            << "<table width=\"100%\" bgcolor=\"inherit\"><tr><td><p style=\"" + big + "\">MMMM</p></td></tr></table>" << QString();
        QTest::newRow("black text") << "<p style=\"" + big + "; color:#000000\">MMMM</p>" << QString();
        QTest::newRow("black font") << "<p style=\"" + big + "\"><font color=\"black\">MMMM</font></p>" << QString();
        // The pictures are never loaded, so these text colours were chosen for a background that
        // is not there.
        QTest::newRow("dark text on a refused background picture")
            << "<div style=\"background-image:url(https://e.example/bg.jpg); color:#111111\"><p style=\"" + big + "\">MMMM</p></div>"
            << QString();
        QTest::newRow("dark text in a cell with a refused background picture")
            << "<table width=\"100%\"><tr><td background=\"https://e.example/bg.jpg\" style=\"color:#222\"><p style=\"" + big +
                   "\">MMMM</p></td></tr></table>"
            << QString();
        QTest::newRow("white text on a refused background picture")
            << "<table width=\"100%\"><tr><td style=\"background-image:url(https://e.example/bg.jpg)\"><p style=\"" + big +
                   "; color:#ffffff\">MMMM</p></td></tr></table>"
            << QString();
        // Colours that already read on both backgrounds must come through unchanged, hence a given
        // value.
        QTest::newRow("bright green") << "<p style=\"" + big + "; color:#00c000\">MMMM</p>" << QStringLiteral("#00c000");
        QTest::newRow("grey") << "<p style=\"" + big + "; color:#888888\">MMMM</p>" << QStringLiteral("#888888");
        QTest::newRow("white on blue") << "<p style=\"" + big + "; color:#ffffff; background-color:#2a6df4\">MMMM</p>"
                                       << QStringLiteral("#ffffff");
    }
    void htmlTextReadsOnWhatIsDrawnUnderIt()
    {
        QFETCH(QString, html);
        QFETCH(QString, colour);
        const auto restore = qScopeGuard([] { setAppearance(Appearance::Light); });
        // One line of text, so a 300×90 page.
        PageAndBlank pages(html, QSize(300, 90));
        const QString name = QStringLiteral("html-reads-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        // Only the "white on blue" row has the page paint a colour of its own. For every other
        // row, the blank page must be the screen background everywhere.
        const bool paintsItsOwn = html.contains(QStringLiteral("#2a6df4"));
        for (const Appearance a : {Appearance::Light, Appearance::Dark}) {
            QVERIFY(pages.showIn(a));
            // The colour the hosts were given by showIn, used to check the blank page pixel by
            // pixel.
            const QColor screen = themeColors().background.resolved(a);
            const QImage shot = snapshot(&pages.host);
            const QImage without = snapshot(&pages.blankHost);
            screenshot::save(&pages.host, a == Appearance::Dark ? name + QStringLiteral("-dark") : name);
            const char* const appearance = a == Appearance::Dark ? "dark" : "light";
            if (!paintsItsOwn) {
                // No bar, nor anything else: the page paints nothing of its own.
                const int painted = countPixels(without, [&screen](QRgb c) { return QColor(c) != screen; });
                QVERIFY2(painted == 0, qPrintable(QStringLiteral("%1: %2 pixels painted").arg(appearance).arg(painted)));
            }
            // The glyphs of "MMMM" cover well over 300 pixels, each drawn to read on what is under it.
            int readable = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor text = shot.pixelColor(x, y);
                    const QColor under = without.pixelColor(x, y);
                    // With no colour given, a pixel counts when pixels::contrast between the page
                    // and the blank page at that spot is at least 2.0.
                    if (colour.isEmpty())
                        readable += pixels::contrast(text, under) >= 2.0 ? 1 : 0;
                    else
                        readable += pixels::near(text, QColor(colour), 24) && !pixels::near(under, QColor(colour), 24) ? 1 : 0;
                }
            QVERIFY2(readable > 300, qPrintable(QStringLiteral("%1: %2 pixels of text").arg(appearance).arg(readable)));
        }
    }

    void htmlLoadsNoResources_data()
    {
        QTest::addColumn<QString>("html");
        // Compared as a string with each refused URL, so its exact spelling matters. For example,
        // the ":" path is expected back in its "qrc:" form.
        QTest::addColumn<QString>("asked");   // the resource the page names, which must be refused
        // For the network rows this is false: an ordinary browser fetches nothing over the network
        // either, so there is nothing to contrast with.
        QTest::addColumn<bool>("control");    // an ordinary text browser would show it

        // %DIR% is replaced with the temporary directory at run time, in both the page and the
        // expected URL.
        const QString red = QStringLiteral("%DIR%/red.png");
        const QString css = QStringLiteral("%DIR%/red.css");
        const QString icon = QStringLiteral("/resources/images/app_icon.svg");
        const QString text = QStringLiteral("<p style=\"font-size:40px; font-weight:bold\">MMMM</p>");
        // A fixed 60×60 size gives a picture that did load plenty of red pixels to count.
        const auto img = [](const QString& src) { return "<img src=\"" + src + "\" width=60 height=60>"; };
        QTest::newRow("http image") << img("http://127.0.0.1:9/red.png") << "http://127.0.0.1:9/red.png" << false;
        QTest::newRow("https image") << img("https://127.0.0.1:9/red.png") << "https://127.0.0.1:9/red.png" << false;
        QTest::newRow("file url image") << img("file://" + red) << "file://" + red << true;
        QTest::newRow("absolute path image") << img(red) << red << true;
        QTest::newRow("relative image") << img("red.png") << "red.png" << true;
        QTest::newRow("qrc image") << img("qrc:" + icon) << "qrc:" + icon << true;
        // Written with a bare ":" but expected back as "qrc:", the form the view reports it in.
        QTest::newRow("resource path image") << img(":" + icon) << "qrc:" + icon << true;
        QTest::newRow("linked style sheet") << "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"file://" + css +
                                                   "\"></head><body>" + text + "</body></html>"
                                            << "file://" + css << true;
        QTest::newRow("imported style sheet") << "<html><head><style>@import url(\"file://" + css +
                                                     "\");</style></head><body>" + text + "</body></html>"
                                              << "file://" + css << true;
        QTest::newRow("body background") << "<body background=\"file://" + red + "\">" + text + "</body>"
                                         << "file://" + red << true;
        QTest::newRow("table background") << "<table background=\"file://" + red +
                                                 "\" width=100 height=100><tr><td>cell</td></tr></table>"
                                          << "file://" + red << true;
    }

    void htmlLoadsNoResources()
    {
        QFETCH(QString, html);
        QFETCH(QString, asked);
        QFETCH(bool, control);

        // The temporary directory and its files are removed when the test returns.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(solid(QSize(60, 60), Qt::red).save(dir.filePath(QStringLiteral("red.png"))));
        QFile sheet(dir.filePath(QStringLiteral("red.css")));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        // If either the sheet or the picture is applied, red appears: the sheet makes the body and
        // the text red.
        sheet.write("body { background-color: #ff0000; } p { color: #ff0000; }");
        sheet.close();
        // Both the page and the expected URL get the same real path.
        html.replace(QStringLiteral("%DIR%"), dir.path());
        asked.replace(QStringLiteral("%DIR%"), dir.path());
        // The relative "red.png" row is resolved against the working directory. It is moved into
        // the temporary directory until both pages are drawn, then put back.
        const QString previousDir = QDir::currentPath();
        QDir::setCurrent(dir.path());  // where a relative name would be looked for

        // Anything a resource would bring is in colour; the page's own text and lines are not.
        const auto coloured = [](QRgb c) { return QColor(c).hsvSaturation() > 100 && QColor(c).value() > 60; };
        const QColor behind(255, 255, 255);

        Fill host(behind);
        host.resize(240, 240);
        // Created empty and filled only after the spy is connected, so the page's own refusals are
        // all recorded.
        auto* view = new HTMLWebView(QString(), &host);
        view->setGeometry(host.rect());
        host.show();
        QSignalSpy refused(view, &HTMLWebView::resourceRefused);
        view->setHtmlString(html);
        QVERIFY(settled(view));
        const QImage sealed = snapshot(&host);

        // The same page in an ordinary text browser, to show that the resource is there to load.
        Fill plainHost(behind);
        plainHost.resize(240, 240);
        auto* plain = new QTextBrowser(&plainHost);
        plain->setGeometry(plainHost.rect());
        plainHost.show();
        plain->setHtml(html);
        // Grabbed while the working directory still points at the files, so the relative picture
        // can load in the control.
        const QImage unsealed = snapshot(&plainHost);
        QDir::setCurrent(previousDir);

        // Not a single pixel of red may reach the sealed page.
        QCOMPARE(countPixels(sealed, coloured), 0);
        QList<QUrl> urls;
        // Each spy entry holds the signal's arguments; the first is the refused URL.
        for (const QList<QVariant>& args : refused)
            urls << args.at(0).toUrl();
        // Another refusal may come too. The check is only that the resource the page names is
        // among those refused.
        QVERIFY2(std::any_of(urls.cbegin(), urls.cend(), [&](const QUrl& u) { return u.toString() == asked; }),
                 qPrintable(QStringLiteral("asked for: ") + QUrl::toStringList(urls).join(u' ')));
        if (control)
            QVERIFY(countPixels(unsealed, coloured) > 100);
    }

    void htmlOpensOnlyWebLinks_data()
    {
        QTest::addColumn<QString>("href");
        // An empty value means the desktop must not be handed anything at all.
        QTest::addColumn<QString>("opened");  // empty: nothing leaves the app

        QTest::newRow("http") << "http://example.com/a?b=1" << "http://example.com/a?b=1";
        QTest::newRow("https") << "https://example.com/" << "https://example.com/";
        // The scheme and host come back in lower case and the path keeps its case.
        QTest::newRow("upper-case scheme") << "HTTPS://EXAMPLE.COM/x" << "https://example.com/x";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("data") << "data:text/html,<b>hi</b>" << "";
        QTest::newRow("mailto") << "mailto:someone@example.com" << "";
        QTest::newRow("relative") << "next/page.html" << "";
        // Looks like the web but names no host, so it is treated like any other link that may not
        // leave.
        QTest::newRow("host-less http") << "http:///nothing" << "";
    }

    void htmlOpensOnlyWebLinks()
    {
        QFETCH(QString, href);
        QFETCH(QString, opened);
        OpenedLinks links;
        QWidget host;
        host.resize(300, 200);
        // The href is HTML-escaped, so quotes or angle brackets in it do not break the attribute.
        auto* view = new HTMLWebView(QStringLiteral("<p style=\"font-size:30px\"><a href=\"%1\">open this link</a></p>")
                                         .arg(href.toHtmlEscaped()),
                                     &host);
        view->setGeometry(host.rect());
        host.show();
        // Waits for the window to be exposed, so the click is delivered to a mapped, laid-out
        // widget.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(settled(view));
        auto* browser = view->findChild<QTextBrowser*>();
        QVERIFY(browser);
        QTextCursor cursor(browser->document());
        // Position 3 falls inside the first word of the link text, so the caret rectangle there
        // lies on the anchor.
        cursor.setPosition(3);
        const QPoint at = browser->cursorRect(cursor).center();
        // Mouse events of a text browser are handled by its viewport, which is why the click goes
        // there and not to the browser.
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);

        if (opened.isEmpty()) {
            QVERIFY2(links.urls.isEmpty(), qPrintable(QUrl::toStringList(links.urls).join(u' ')));
        } else {
            // Exactly one URL: a link opened twice, or the opener being called for something else,
            // fails.
            QCOMPARE(links.urls.size(), 1);
            QCOMPARE(links.urls.first().toString(), opened);
        }
        // The page never navigates itself.
        QCOMPARE(view->plainText().trimmed(), QStringLiteral("open this link"));
    }

    // ---- Vector animation -----------------------------------------------------------------------

    void lottieCheckMarkDraws()
    {
        // Fails with a clear message if the bundled asset cannot be found, rather than through the
        // pixel checks further down.
        QVERIFY2(!assets::animationPath(QStringLiteral("check_mark")).isEmpty(), "check_mark is bundled");
        QWidget host;
        host.resize(120, 120);
        // Given no player, the view supplies its own, reached through animationView();
        // lottieBackground passes one in.
        auto* view = new LottieView(QStringLiteral("check_mark"), 1.0, LottieLoopMode::playOnce(), nullptr, &host);
        view->setGeometry(10, 10, 100, 100);
        host.show();
        LottieAnimationView* player = view->animationView();
        // The player fills the view in the view's own coordinates, though the view sits at (10,
        // 10) in its host.
        QCOMPARE(player->geometry(), QRect(0, 0, 100, 100));
        QVERIFY(player->isPlaying());
        QCOMPARE(player->contentMode(), LottieAnimationView::ContentMode::AspectFit);
        QCOMPARE(player->backgroundBehavior(), LottieAnimationView::BackgroundBehavior::PauseAndRestore);

        // Waits up to QTRY's default timeout, since the animation runs in real time.
        QTRY_VERIFY(player->currentProgress() > 0.3);
        const QImage early = snapshot(view);
        // Either well past the middle, or already finished, whichever comes first on a slow
        // machine.
        QTRY_VERIFY(player->currentProgress() > 0.7 || !player->isPlaying());
        QTest::qWait(100);
        const QImage later = snapshot(view);
        const auto opaque = [](QRgb c) { return qAlpha(c) > 128; };
        QVERIFY(countPixels(early, opaque) > 0);
        QVERIFY(countPixels(later, opaque) > 0);
        // Two frames from different moments must differ, which proves the drawing follows
        // progress.
        QVERIFY(early != later);
    }

    void lottieLoopModes_data()
    {
        QTest::addColumn<LottieLoopMode>("mode");
        QTest::addColumn<double>("watchSeconds");
        QTest::addColumn<bool>("stops");
        // A drop in progress of more than half the range counts as a wrap; a smaller drop counts
        // as running backwards.
        QTest::addColumn<int>("wraps");     // jumps from the end back to the start
        QTest::addColumn<bool>("reverses");  // runs backwards at some point

        // check_mark runs 1 s; at speed 2, half a second.
        QTest::newRow("play once") << LottieLoopMode::playOnce() << 3.0 << true << 0 << false;
        QTest::newRow("loop") << LottieLoopMode::loop() << 1.4 << false << 2 << false;
        QTest::newRow("auto reverse") << LottieLoopMode::autoReverse() << 1.4 << false << 0 << true;
        QTest::newRow("repeat twice") << LottieLoopMode::repeat(2) << 4.0 << true << 1 << false;
    }

    void lottieLoopModes()
    {
        QFETCH(LottieLoopMode, mode);
        QFETCH(double, watchSeconds);
        QFETCH(bool, stops);
        QFETCH(int, wraps);
        QFETCH(bool, reverses);

        // Speed 2.0 is what makes the 0.5 s runs the data rows rely on.
        LottieView view(QStringLiteral("check_mark"), 2.0, mode);
        view.resize(60, 60);
        view.show();
        LottieAnimationView* player = view.animationView();
        // Connected before sampling, so a finish during the watch is caught.
        QSignalSpy finished(player, &LottieAnimationView::finished);
        const QList<double> samples = sampleProgress(player, watchSeconds);

        int seenWraps = 0;
        bool seenReverse = false;
        // Each sample is compared with the one before it. 0.98 → 0.03 is a step of −0.95, a wrap;
        // 0.60 → 0.57 is −0.03, running backwards.
        for (qsizetype i = 1; i < samples.size(); ++i) {
            const double step = samples[i] - samples[i - 1];
            if (step < -0.5)
                ++seenWraps;
            else if (step < 0)
                seenReverse = true;
        }
        // The stop flag must match the row; the finished signal is sent once, and only for runs
        // that stop.
        QCOMPARE(!player->isPlaying(), stops);
        QCOMPARE(finished.count(), stops ? 1 : 0);
        if (stops) {
            QCOMPARE(player->currentProgress(), 1.0);
            // Frames are numbered from zero, so a finished run rests on frameCount − 1 with
            // progress exactly 1.0.
            QCOMPARE(player->currentFrame(), player->animation()->frameCount - 1);
            QCOMPARE(seenWraps, wraps);
        } else {
            // Loops are only bounded below, since a slow machine samples fewer runs in the same
            // time.
            QVERIFY2(seenWraps >= wraps, qPrintable(QString::number(seenWraps)));
        }
        QCOMPARE(seenReverse, reverses);
    }

    void lottieMissingNameShowsNothing()
    {
        // Captures console output for the life of the test; a missing name must not log anything.
        ConsoleCapture console;
        LottieView view(QStringLiteral("no_such_animation"), 1.0, LottieLoopMode::loop());
        view.resize(80, 80);
        view.show();
        // With no animation loaded, the player has nothing to play and stays stopped.
        QVERIFY(!view.animationView()->animation());
        QVERIFY(!view.animationView()->isPlaying());
        QTest::qWait(50);
        // Every pixel fully transparent: no placeholder, frame or background is drawn.
        QCOMPARE(countPixels(snapshot(&view), [](QRgb c) { return qAlpha(c) != 0; }), 0);
        QVERIFY(console.lines().isEmpty());
    }

    void lottieBackground_data()
    {
        QTest::addColumn<LottieAnimationView::BackgroundBehavior>("behavior");
        QTest::addColumn<bool>("resumes");
        QTest::newRow("pause and restore") << LottieAnimationView::BackgroundBehavior::PauseAndRestore << true;
        QTest::newRow("pause") << LottieAnimationView::BackgroundBehavior::Pause << false;
    }

    void lottieBackground()
    {
        QFETCH(LottieAnimationView::BackgroundBehavior, behavior);
        QFETCH(bool, resumes);
        auto& lifecycle = platform::AppLifecycle::instance();

        // At half speed the check mark takes 2 s, so nothing here reaches its end.
        auto* player = new LottieAnimationView;
        // Set before the view takes the player, then read back to show that the view replaces it.
        player->setBackgroundBehavior(behavior);
        LottieView view(QStringLiteral("check_mark"), 0.5, LottieLoopMode::playOnce(), player);
        QCOMPARE(player->backgroundBehavior(), LottieAnimationView::BackgroundBehavior::PauseAndRestore);
        // Set again after the view has applied its own, so the rest of the test runs under the
        // row's behaviour.
        player->setBackgroundBehavior(behavior);  // the view sets its own; this test looks at both
        view.resize(60, 60);
        view.show();
        // Waits until the animation is visibly moving, so pausing has progress to keep.
        QTRY_VERIFY(player->currentProgress() > 0.1);

        // The lifecycle change takes effect at once: the player is stopped as soon as setState
        // returns.
        lifecycle.setState(platform::AppLifecycle::State::Background);
        QVERIFY(!player->isPlaying());
        const double stood = player->currentProgress();
        // 400 ms away would add 0.2 at half speed if the clock kept running, far more than the
        // check below allows.
        QTest::qWait(400);
        QCOMPARE(player->currentProgress(), stood);

        QElapsedTimer back;
        back.start();
        // The time is measured from the return, so it bounds the movement that is allowed
        // afterwards.
        lifecycle.setState(platform::AppLifecycle::State::Active);
        QCOMPARE(player->isPlaying(), resumes);
        // Resuming starts from the same point, with no jump for the time spent away.
        QCOMPARE(player->currentProgress(), stood);
        QTest::qWait(120);
        if (resumes) {
            // Onwards from where it stood; the time away does not count. At half speed the 1 s
            // animation moves half the seconds since it came back.
            const double moved = player->currentProgress() - stood;
            // Half a second of animation per second of time, plus 0.02 of slack. After 125 ms:
            // 0.125 × 0.5 + 0.02 = 0.0825.
            const double allowed = static_cast<double>(back.elapsed()) / 1000.0 * 0.5 + 0.02;
            QVERIFY(moved > 0);
            QVERIFY2(moved <= allowed, qPrintable(QStringLiteral("%1 > %2").arg(moved).arg(allowed)));
        } else {
            QCOMPARE(player->currentProgress(), stood);
        }
    }

    void lottieLaterInputsDoNotReachThePlayer()
    {
        // Quarter speed and an endless loop, so the checks below are not cut short by the end.
        LottieView view(QStringLiteral("check_mark"), 0.25, LottieLoopMode::loop());
        view.resize(60, 60);
        view.show();
        LottieAnimationView* player = view.animationView();
        // Changes every input to the view after creation: name, speed and loop mode.
        view.updateInputs(QStringLiteral("message_loader"), 4.0, LottieLoopMode::playOnce());
        // The view keeps the new speed, while the player it already built keeps all of its first
        // settings.
        QCOMPARE(view.speed(), 4.0);
        QCOMPARE(player->animationSpeed(), 0.25);
        QCOMPARE(player->loopMode(), LottieLoopMode::loop());
        QCOMPARE(player->animation()->name, QStringLiteral("check_mark"));

        // At a quarter speed the 1 s animation moves a quarter of the seconds that pass.
        QTRY_VERIFY(player->currentProgress() > 0);
        // Taken once the player has moved, so the start of playback is not part of the
        // measurement.
        const double start = player->currentProgress();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(400);
        const double moved = player->currentProgress() - start;
        // After 400 ms the bound is 0.4 × 0.25 + 0.05 = 0.15, while speed 4 would have moved 1.6.
        const double allowed = static_cast<double>(clock.elapsed()) / 1000.0 * 0.25 + 0.05;
        QVERIFY2(moved > 0 && moved <= allowed, qPrintable(QStringLiteral("%1 > %2").arg(moved).arg(allowed)));
    }

    // ---- Blur -----------------------------------------------------------------------------------

    void blurShowsWhatLiesBehind_data()
    {
        QTest::addColumn<std::optional<BlurStyle>>("style");
        // Lightness bounds, from 0 to 255, for every pixel of the middle row. A light style lifts
        // the mix of red and blue and a dark one sinks it.
        QTest::addColumn<int>("minLightness");
        QTest::addColumn<int>("maxLightness");
        QTest::newRow("no style (regular)") << std::optional<BlurStyle>() << 150 << 235;
        QTest::newRow("dark") << std::optional<BlurStyle>(BlurStyle::Dark) << 20 << 90;
        QTest::newRow("extra light") << std::optional<BlurStyle>(BlurStyle::ExtraLight) << 200 << 250;
    }

    void blurShowsWhatLiesBehind()
    {
        QFETCH(std::optional<BlurStyle>, style);
        QFETCH(int, minLightness);
        QFETCH(int, maxLightness);

        QWidget host;
        host.resize(300, 300);
        // Red and blue stripes 6 px wide: unblurred, one pixel to the next differs by 255 in red
        // and blue.
        auto* stripes = new Stripes(Qt::red, Qt::blue, 6, &host);
        stripes->setGeometry(host.rect());
        auto* pane = new VisualEffectView(style, &host);
        // The pane covers the middle 120×120 of the 300×300 stripes.
        pane->setGeometry(90, 90, 120, 120);
        // Above the pane: must not be part of what it blurs.
        auto* above = new Fill(Qt::green, &host);
        // Created after the pane, so it is stacked above it and lies inside the pane's area.
        above->setGeometry(140, 140, 20, 20);
        host.show();
        // Takes what lies behind the pane now, rather than waiting for a later round.
        pane->refresh();

        // The pane's own drawing, without what lies above it.
        const QImage img = snapshot(pane);
        int worstStripe = 0;
        int purple = 255;
        // Skips 10 px at each edge, where the blur meets the edge of what it took.
        for (int x = 10; x < img.width() - 10; ++x) {
            const QColor c = img.pixelColor(x, img.height() / 2);
            // The largest gap between red and blue along the row; 255 would be an untouched
            // stripe.
            worstStripe = std::max(worstStripe, std::abs(c.red() - c.blue()));
            // How far the weaker of red and blue stands above green. Mixed stripes give purple;
            // white or grey would give about zero.
            purple = std::min(purple, std::min(c.red(), c.blue()) - c.green());
            QVERIFY2(c.lightness() >= minLightness && c.lightness() <= maxLightness,
                     qPrintable(QStringLiteral("lightness %1").arg(c.lightness())));
        }
        QVERIFY2(worstStripe < 30, qPrintable(QString::number(worstStripe)));  // stripes smoothed away
        QVERIFY2(purple > 12, qPrintable(QString::number(purple)));            // red and blue mixed
        // A single greenish pixel would mean the square above was taken into the blur.
        QCOMPARE(countPixels(img, [](QRgb c) { return qGreen(c) > qRed(c) + 20 && qGreen(c) > qBlue(c) + 20; }), 0);
        // With no style given, the pane reports Regular.
        QCOMPARE(pane->style(), style.value_or(BlurStyle::Regular));
    }

    // A page that waits beside the screen (asked to refresh while hidden there) and then comes
    // into place blurs what lies behind it where it now stands from its first paint, before the
    // take that follows a move comes round.
    void blurFirstPaintShowsWhereThePaneStands()
    {
        QWidget host;
        host.resize(300, 300);
        (new Fill(Qt::red, &host))->setGeometry(host.rect());
        auto* page = new QWidget(&host);
        // Placed just outside the 300-wide host, beside the screen.
        page->setGeometry(300, 0, 300, 300);
        (new Fill(Qt::green, page))->setGeometry(page->rect());
        auto* pane = new VisualEffectView(BlurStyle::Regular, page);
        pane->setGeometry(0, 0, 300, 60);
        // Hidden before the host is shown, so the refresh below happens while the page is off
        // screen and hidden.
        page->hide();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        pane->refresh();
        page->show();
        // Delivers the show and move events now, without running timers. The snapshot therefore
        // sees the first paint before any later take.
        QCoreApplication::sendPostedEvents();
        page->move(0, 0);
        QCoreApplication::sendPostedEvents();

        // A point in the middle of the pane once the page is in place; the green of the page's own
        // fill lies behind it there.
        const QColor middle = snapshot(&host).pixelColor(150, 30);
        QVERIFY2(middle.green() > middle.red() + 60,
                 qPrintable(QStringLiteral("%1,%2,%3").arg(middle.red()).arg(middle.green()).arg(middle.blue())));
    }

    void blurDefaultIsRegular()
    {
        QWidget host;
        host.resize(340, 160);
        (new Stripes(Qt::black, Qt::yellow, 5, &host))->setGeometry(host.rect());
        // Apart, with the same stripes behind each and around each within the blur's reach.
        auto* none = new VisualEffectView(std::nullopt, &host);
        none->setGeometry(30, 30, 100, 100);
        auto* regular = new VisualEffectView(BlurStyle::Regular, &host);
        regular->setGeometry(200, 30, 100, 100);
        host.show();
        none->refresh();
        regular->refresh();
        QCOMPARE(none->style(), BlurStyle::Regular);
        // Whole-image equality: nullopt and Regular must draw exactly alike.
        QCOMPARE(snapshot(none), snapshot(regular));
    }

    // A pane inside plain containers (a bar's row, a screen's column) shows what lies under them,
    // not the window colour they do not paint; a container that fills its background hides it.
    void blurSeesThroughPlainContainers()
    {
        QWidget host;
        host.resize(200, 200);
        (new Fill(Qt::red, &host))->setGeometry(host.rect());
        // Neither column nor bar fills its background, so red from the host lies behind the pane.
        auto* column = new QWidget(&host);
        column->setGeometry(host.rect());
        auto* bar = new QWidget(column);
        bar->setGeometry(40, 40, 120, 120);
        auto* pane = new VisualEffectView(BlurStyle::Light, bar);
        pane->setGeometry(bar->rect());
        host.show();
        pane->refresh();
        // (60, 60) is the centre of the 120×120 pane.
        QColor middle = snapshot(pane).pixelColor(60, 60);
        QVERIFY2(middle.red() > middle.blue() + 60 && middle.red() > middle.green() + 60, qPrintable(middle.name()));

        // Filling the column's background puts blue between the red host and the pane.
        QPalette filled = column->palette();
        filled.setColor(QPalette::Window, Qt::blue);
        column->setPalette(filled);
        column->setAutoFillBackground(true);
        pane->refresh();
        middle = snapshot(pane).pixelColor(60, 60);
        QVERIFY2(middle.blue() > middle.red() + 60, qPrintable(middle.name()));

        // The pane covers the bar whole and keeps it from painting on screen; what the bar fills
        // its background with is still what lies behind the pane.
        QTRY_VERIFY(pane->isOpaqueCover());
        // Reuses the palette object with a new Window colour, now applied to the bar, which is the
        // pane's direct parent.
        filled.setColor(QPalette::Window, Qt::green);
        bar->setPalette(filled);
        bar->setAutoFillBackground(true);
        pane->refresh();
        middle = snapshot(pane).pixelColor(60, 60);
        QVERIFY2(middle.green() > middle.red() + 60 && middle.green() > middle.blue() + 60, qPrintable(middle.name()));
    }

    // A pane shown for a while follows what changes behind it at its next round.
    void blurFollowsAChangeBehind()
    {
        QWidget host;
        host.resize(200, 200);
        auto* behind = new Fill(Qt::red, &host);
        behind->setGeometry(host.rect());
        auto* pane = new VisualEffectView(BlurStyle::Light, &host);
        pane->setGeometry(50, 50, 100, 100);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Grabs the pane afresh on each call, so each QTRY check reads the latest drawing.
        const auto middle = [pane] { return snapshot(pane).pixelColor(50, 50); };
        QTRY_VERIFY(middle().red() > middle().blue() + 60);
        // Lets the pane go through rounds with nothing new, so the change below is caught by a
        // round already running, not by the first one.
        QTest::qWait(600);  // a round or more with nothing new behind
        behind->setColor(Qt::blue);
        // Allows two seconds, longer than the default, for the next round to pick up the change.
        QTRY_VERIFY_WITH_TIMEOUT(middle().blue() > middle().red() + 60, 2000);
    }

    // A change of a view behind the pane is taken again and blurred again only around where it
    // happened, at the pane's reduced resolution, and comes out as a take of everything would.
    void blurTakesOnlyWhatChanged_data()
    {
        QTest::addColumn<bool>("selfDrawn");
        QTest::newRow("a view that reports its own frames") << true;
        QTest::newRow("any other repaint behind") << false;
    }
    void blurTakesOnlyWhatChanged()
    {
        QFETCH(bool, selfDrawn);
        // phoneHost returns a window without a parent; the unique_ptr deletes it, and every child,
        // at the end of the test.
        std::unique_ptr<QWidget> host(phoneHost());
        auto* scene = new Scene(host.get());
        scene->setGeometry(host->rect());
        // The square and the plain fill share one rectangle; only the row's kind is visible, so
        // the same spot changes either way.
        auto* square = new ChangingSquare(host.get());
        square->setGeometry(150, 400, 60, 40);
        auto* plain = new Fill(Qt::yellow, host.get());
        plain->setGeometry(150, 400, 60, 40);
        plain->setVisible(!selfDrawn);
        square->setVisible(selfDrawn);
        // A full-window pane over the scene, so any change under it reaches the screen only
        // through the blur.
        auto* pane = new VisualEffectView(std::nullopt, host.get());
        pane->setGeometry(host->rect());
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QTRY_VERIFY(pane->isOpaqueCover());
        const QImage before = snapshot(pane);

        if (selfDrawn)
            square->setColor(Qt::darkBlue);
        else
            plain->setColor(Qt::darkBlue);
        // Waits until the pane's drawing changes at all, which marks that the next take has been
        // done.
        QTRY_VERIFY(snapshot(pane) != before);
        // Around the square, as far as the blur spreads a change (and a cell more), no further.
        const int reach = 3 * VisualEffectView::kBlurRadius / 2 + VisualEffectView::kCell;
        const QRect around = QRect(150, 400, 60, 40).adjusted(-reach, -reach, reach, reach);
        QVERIFY2(around.contains(pane->lastBlurred()),
                 qPrintable(QStringLiteral("blurred %1,%2 %3x%4")
                                .arg(pane->lastBlurred().x())
                                .arg(pane->lastBlurred().y())
                                .arg(pane->lastBlurred().width())
                                .arg(pane->lastBlurred().height())));
        const QImage changed = snapshot(pane);
        // A pixel far from the square must be exactly what it was, so nothing beyond the area was
        // redrawn.
        QCOMPARE(changed.pixelColor(10, 10), before.pixelColor(10, 10));
        // (180, 420) is the centre of the square, at 150 + 30 and 400 + 20.
        const QColor middle = changed.pixelColor(180, 420);
        // Dark blue replaced yellow: the pixel must change, and its blue must not fall by more
        // than a small margin.
        QVERIFY2(middle.blue() > before.pixelColor(180, 420).blue() - 5 && middle != before.pixelColor(180, 420),
                 qPrintable(middle.name()));

        pane->refresh();  // everything taken again
        // At most one step in any channel between the partial take and a full one. Partial takes
        // therefore leave no seams behind.
        QVERIFY2(pixels::largestDifference(snapshot(pane), changed) <= 1,
                 qPrintable(QString::number(pixels::largestDifference(snapshot(pane), changed))));
        screenshot::save(host.get(), QStringLiteral("blur-took-a-change"));
    }

    // On a light/dark switch the whole pane shows its new backdrop on screen, in either direction,
    // though only a control over it is repainted by itself (it follows the appearance too).
    void blurFollowsTheAppearanceWhole()
    {
        const auto restore = qScopeGuard([] { setAppearance(Appearance::Light); });
        QWidget host;
        host.resize(300, 300);
        (new Stripes(Qt::red, Qt::blue, 6, &host))->setGeometry(host.rect());
        auto* pane = new VisualEffectView(std::nullopt, &host);
        pane->setGeometry(host.rect());
        // Starts in the label colour, and is recoloured by the callback on each switch of
        // appearance.
        auto* control = new Fill(themeColors().labelColor.resolved(), &host);
        control->setGeometry(130, 130, 40, 40);
        view::followAppearance(control, [control] { control->setColor(themeColors().labelColor.resolved()); });
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_VERIFY(pane->isOpaqueCover());
        for (const Appearance a : {Appearance::Dark, Appearance::Light}) {
            setAppearance(a);
            // Three passes let the switch's repaints, and the take they cause, run before the
            // screen is read.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();  // the repaints and the take that follow the switch
            // pixels::onScreen gives what the window holds on screen, while snapshot draws afresh.
            // Within 2 of each other, no stale part of the pane is left showing.
            const QImage shown = pixels::onScreen(&host).convertToFormat(QImage::Format_ARGB32);
            QVERIFY(!shown.isNull());
            const QImage drawn = snapshot(&host);
            QVERIFY2(pixels::largestDifference(shown, drawn) <= 2, a == Appearance::Dark ? "dark" : "light");
        }
    }

    // A square pane over an opaque backdrop keeps what lies under it from being painted on screen;
    // what changes there by itself shows only through the pane. A pane that lets something show
    // through (rounded, in a fading parent or one faded part-way, hidden) does not, and is not opaque itself: a fading
    // parent's every step paints what lies under it afresh.
    void blurPaneCoversWhatLiesUnder_data()
    {
        // 0 square, 1 rounded corners, 2 an opacity effect on the parent, 3 the pane hidden, 4 a
        // Fader at half on the parent.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("opaque");  // the pane itself
        QTest::addColumn<bool>("covers");  // what lies under its parent
        QTest::newRow("square") << 0 << true << true;
        QTest::newRow("rounded") << 1 << false << false;
        QTest::newRow("in a fading parent") << 2 << false << false;
        QTest::newRow("hidden") << 3 << false << false;
        QTest::newRow("in a parent faded part-way") << 4 << false << false;
    }
    void blurPaneCoversWhatLiesUnder()
    {
        QFETCH(int, kind);
        QFETCH(bool, opaque);
        QFETCH(bool, covers);
        QWidget host;
        host.resize(300, 300);
        (new Stripes(Qt::red, Qt::blue, 6, &host))->setGeometry(host.rect());
        // Created before the overlay, so it lies under the pane.
        auto* square = new ChangingSquare(&host);
        square->setGeometry(100, 100, 50, 50);
        // A plain, full-size parent for the pane. It is the widget whose opaque-paint attribute is
        // checked.
        auto* overlay = new QWidget(&host);
        overlay->setGeometry(host.rect());
        auto* pane = new VisualEffectView(BlurStyle::Light, overlay);
        pane->setGeometry(overlay->rect());
        if (kind == 1)
            pane->setCornerRadius(12);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Waits for either the first take or the cover state, so the changes below come after the
        // pane has settled.
        QTRY_VERIFY(!pane->lastBlurred().isEmpty() || pane->isOpaqueCover());
        // Kinds 2 to 4 are applied after the pane has settled, so it must give up a cover it may
        // already have claimed.
        if (kind == 2) {
            auto* fade = new QGraphicsOpacityEffect(overlay);
            fade->setOpacity(0.5);
            overlay->setGraphicsEffect(fade);
        }
        if (kind == 3)
            pane->hide();
        if (kind == 4)
            new Fader(overlay, 0.5);
        // Gives the pane time to notice the change before its state is read.
        QTest::qWait(50);
        QCOMPARE(pane->isOpaqueCover(), opaque);
        // A covered parent that is all pane is opaque too, so the square's parent paints nothing
        // under it either.
        QCOMPARE(overlay->testAttribute(Qt::WA_OpaquePaintEvent), covers);

        // The count before the change, so only paints caused by it are compared.
        const int painted = square->paintedOnScreen;
        square->setColor(Qt::green);
        // The report must say the change shows directly exactly when nothing covers it.
        QCOMPARE(square->lastShown, !covers);
        QTest::qWait(150);
        // Covered, the square must not reach the screen in the next 150 ms; uncovered, it must.
        QCOMPARE(square->paintedOnScreen > painted, !covers);
    }

    // ---- Mail -----------------------------------------------------------------------------------

    void mailSendsOneSafeLink_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        // The path the mailto link must decode to, after recipients are trimmed and joined.
        QTest::addColumn<QString>("path");         // the recipients, decoded
        QTest::addColumn<QString>("sentSubject");  // as it arrives
        QTest::addColumn<QString>("sentBody");

        // "&", "?" and "cc=" inside the subject and body must stay text, and must not become query
        // items of their own.
        QTest::newRow("ampersand and question mark")
            << "ann@example.com" << "Q&A? now" << "a&cc=eve@example.com?x=1"
            << "ann@example.com" << "Q&A? now" << "a&cc=eve@example.com?x=1";
        // Percent signs and sequences that look encoded must arrive exactly as typed, without
        // being decoded twice.
        QTest::newRow("percent") << "ann@example.com" << "100% sure %0A%26" << "50%25 off %"
                                 << "ann@example.com" << "100% sure %0A%26" << "50%25 off %";
        // A line break in the subject becomes a space. In the body, "\n" becomes "\r\n" and an
        // existing "\r\n" is kept, so the "bcc:" line stays part of the body text.
        QTest::newRow("line breaks") << "ann@example.com" << "one\ntwo" << "first\nbcc: eve@example.com\r\nlast"
                                     << "ann@example.com" << "one two"
                                     << "first\r\nbcc: eve@example.com\r\nlast";
        // A "?" in the recipient stays in the path, so it adds no query of its own.
        QTest::newRow("recipient with a query") << "ann@example.com?bcc=eve@example.com" << "" << ""
                                                << "ann@example.com?bcc=eve@example.com" << "" << "";
        // Separators ";" and "," with spaces around them give two addresses joined by a bare
        // comma; the trailing comma adds nothing.
        QTest::newRow("two recipients") << " ann@example.com ; bob+x@example.com, " << "hi" << ""
                                        << "ann@example.com,bob+x@example.com" << "hi" << "";
    }

    void mailSendsOneSafeLink()
    {
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, path);
        QFETCH(QString, sentSubject);
        QFETCH(QString, sentBody);

        OpenedLinks links;
        QWidget host;
        host.resize(screenshot::kPhoneSize);
        QStringList events;
        std::optional<MailResult> result;
        bool showing = true;
        // Both bindings log their writes to events, so the order of result and showing can be
        // checked.
        auto* mail = new MailView(Binding<bool>([&] { return showing; }, [&](bool v) { showing = v; events << QStringLiteral("showing=%1").arg(v); }),
                                  Binding<std::optional<MailResult>>([&] { return result; }, [&](const std::optional<MailResult>& r) {
                                      result = r;
                                      events << QStringLiteral("result");
                                  }),
                                  &host);
        // A QPointer goes null when the view is destroyed, which is how its removal is seen.
        QPointer<MailView> alive(mail);
        host.show();
        QCOMPARE(mail->geometry(), host.rect());
        QVERIFY(mail->toField()->text().isEmpty());
        QVERIFY(mail->subjectField()->text().isEmpty());
        QVERIFY(mail->bodyField()->toPlainText().isEmpty());
        // Send starts disabled while all fields are empty, and is enabled once they are filled.
        QVERIFY(!mail->sendButton()->isEnabled());

        mail->toField()->setText(to);
        mail->subjectField()->setText(subject);
        mail->bodyField()->setPlainText(body);
        QVERIFY(mail->sendButton()->isEnabled());
        QTest::mouseClick(mail->sendButton(), Qt::LeftButton);

        // One click hands exactly one link to the desktop.
        QCOMPARE(links.urls.size(), 1);
        const QUrl url = links.urls.first();
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(QUrl::FullyDecoded), path);
        // Subject first, then body, each only when not empty; an empty field adds no item at all.
        QList<std::pair<QString, QString>> expected;
        if (!sentSubject.isEmpty())
            expected.append({QStringLiteral("subject"), sentSubject});
        if (!sentBody.isEmpty())
            expected.append({QStringLiteral("body"), sentBody});
        QCOMPARE(QUrlQuery(url).queryItems(QUrl::FullyDecoded), expected);
        // Encoding and parsing the URL again must give the same URL, so nothing in it is
        // ambiguous.
        QCOMPARE(QUrl::fromEncoded(url.toEncoded()), url);

        // The result is written before showing turns false, so an owner that reacts to the close
        // already has the result.
        QCOMPARE(events, QStringList({QStringLiteral("result"), QStringLiteral("showing=0")}));
        QVERIFY(result && std::get<MailComposeResult>(*result) == MailComposeResult::Sent);
        QVERIFY(mail->isHidden());
        // The view goes away only after control returns to the event loop, hence the QTRY.
        QTRY_VERIFY(!alive);
    }

    void mailFinishes_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("openerAccepts");
        QTest::addColumn<int>("links");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<MailComposeResult>("outcome");

        QTest::newRow("cancel") << "cancel" << true << 0 << false << MailComposeResult::Cancelled;
        QTest::newRow("escape key") << "escape" << true << 0 << false << MailComposeResult::Cancelled;
        QTest::newRow("sent") << "send" << true << 1 << false << MailComposeResult::Sent;
        // An opener that declines acts as if no mail program is set up, and must end in an error
        // with a message.
        QTest::newRow("no mail client") << "send" << false << 1 << true << MailComposeResult::Failed;
    }

    void mailFinishes()
    {
        QFETCH(QString, action);
        QFETCH(bool, openerAccepts);
        QFETCH(int, links);
        QFETCH(bool, isError);
        QFETCH(MailComposeResult, outcome);

        OpenedLinks opened;
        opened.accept = openerAccepts;
        QWidget host;
        host.resize(screenshot::kPhoneSize);
        // The owner keeps the flag in a State and takes the sheet down itself when it goes false,
        // as a screen does.
        State showing(true);
        std::optional<MailResult> result;
        bool resultBeforeClose = false;
        auto* mail = new MailView(Binding<bool>::of(&showing),
                                  Binding<std::optional<MailResult>>([&] { return result; },
                                                                     [&](const std::optional<MailResult>& r) { result = r; }),
                                  &host);
        QPointer<MailView> alive(mail);
        // Records whether the result was set at the moment of closing, then deletes the view as
        // its owner would. Deleting a null pointer does nothing.
        connect(&showing, &State::valueChanged, &host, [&] {
            resultBeforeClose = result.has_value();
            delete alive.data();
        });
        host.show();
        mail->toField()->setText(QStringLiteral("ann@example.com"));
        if (action == u"cancel")
            QTest::mouseClick(mail->cancelButton(), Qt::LeftButton);
        else if (action == u"escape")
            QTest::keyClick(mail, Qt::Key_Escape);
        else
            QTest::mouseClick(mail->sendButton(), Qt::LeftButton);

        // The cancel and escape rows hand nothing to the desktop; both send rows hand one link.
        QCOMPARE(opened.urls.size(), links);
        QVERIFY(resultBeforeClose);
        QCOMPARE(showing.value().toBool(), false);
        QVERIFY(!alive);
        QVERIFY(result.has_value());
        if (isError) {
            QVERIFY(std::holds_alternative<MailError>(*result));
            QVERIFY(!std::get<MailError>(*result).message.isEmpty());
        } else {
            QVERIFY(std::holds_alternative<MailComposeResult>(*result));
            QCOMPARE(std::get<MailComposeResult>(*result), outcome);
        }
    }

    void mailClosedFromOutside()
    {
        QWidget host;
        State showing(true);
        int writes = 0;
        auto* mail = new MailView(Binding<bool>::of(&showing),
                                  Binding<std::optional<MailResult>>([] { return std::optional<MailResult>(); },
                                                                     [&](const std::optional<MailResult>&) { ++writes; }),
                                  &host);
        QPointer<MailView> alive(mail);
        host.show();
        // Closed by its owner, not by the user: the view must hide and go away without writing any
        // result.
        showing.setValue(false);
        QVERIFY(mail->isHidden());
        QTRY_VERIFY(!alive);
        QCOMPARE(writes, 0);
    }

    void mailAsksBeforeDroppingAMessage_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        // Escape is pressed in the message field; Cancel is the composer's own button.
        QTest::addColumn<QString>("leave");   // how the composer is left: "Cancel" or "Escape"
        QTest::addColumn<QString>("answer");  // the question's button pressed, or "Escape"; empty: none asked
        // True when the composer must close with Cancelled; false when it must stay open with the
        // text untouched.
        QTest::addColumn<bool>("dropped");
        QTest::newRow("message, Escape, Delete Draft") << "" << "Hello\nthere" << "Escape" << "Delete Draft" << true;
        QTest::newRow("message, Cancel, Delete Draft") << "" << "Hello" << "Cancel" << "Delete Draft" << true;
        QTest::newRow("message, Escape, back to it") << "" << "Hello" << "Escape" << "Escape" << false;
        QTest::newRow("subject, Cancel, the sheet's Cancel") << "Help" << "" << "Cancel" << "Cancel" << false;
        // A subject and message of only spaces, newlines and tabs count as nothing typed, so no
        // question is asked.
        QTest::newRow("blanks only: nothing to lose") << " " << " \n\t" << "Escape" << "" << true;
    }
    // Leaving the composer with a subject or a message typed asks first whether to delete the
    // draft; going back keeps every word and the composer open, with the focus in it.
    void mailAsksBeforeDroppingAMessage()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, leave);
        QFETCH(QString, answer);
        QFETCH(bool, dropped);
        QWidget host;
        host.resize(screenshot::kPhoneSize);
        State showing(true);
        std::optional<MailResult> result;
        auto* mail = new MailView(Binding<bool>::of(&showing),
                                  Binding<std::optional<MailResult>>([&] { return result; },
                                                                     [&](const std::optional<MailResult>& r) { result = r; }),
                                  &host);
        QPointer<MailView> alive(mail);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The window must be active for setFocus to take effect and for keys to reach the field.
        host.activateWindow();
        mail->subjectField()->setText(subject);
        mail->bodyField()->setPlainText(body);
        mail->bodyField()->setFocus();
        QTRY_VERIFY(mail->bodyField()->hasFocus());
        if (leave == u"Escape")
            QTest::keyClick(mail->bodyField(), Qt::Key_Escape);
        else
            QTest::mouseClick(mail->cancelButton(), Qt::LeftButton);

        // In the blanks-only row the composer may already be gone, so the question is looked up
        // only while it lives.
        QPointer<prompts::ActionSheetView> question = alive ? mail->discardQuestion() : nullptr;
        QCOMPARE(question != nullptr, !answer.isEmpty());
        if (question) {
            QVERIFY(!result);
            QVERIFY(!question->isHidden());
            // One button besides the sheet's own Cancel: button("Cancel") still finds that one for
            // the row that presses it.
            QCOMPARE(question->buttons().size(), 1);
            // Escape goes to whatever holds focus, as a real key press would.
            if (answer == u"Escape")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                question->button(answer)->click();
            // Waits until the question is destroyed before checking the composer's state.
            QTRY_VERIFY(!question);
        }
        if (dropped) {
            QTRY_VERIFY(!alive);
            QCOMPARE(result, std::optional<MailResult>(MailComposeResult::Cancelled));
            QCOMPARE(showing.value().toBool(), false);
        } else {
            QVERIFY(alive && mail->isVisible());
            QVERIFY(!result);
            QCOMPARE(mail->subjectField()->text(), subject);
            QCOMPARE(mail->bodyField()->toPlainText(), body);
            // Going back returns focus to a widget inside the composer, not merely to the window.
            QVERIFY(mail->isAncestorOf(QApplication::focusWidget()));
        }
    }

    // Tab leaves the message for the next control, as Shift+Tab does going back: it types nothing.
    void mailTabLeavesTheMessage()
    {
        QWidget host;
        // Constant bindings: this test never closes the composer or reads a result.
        auto* mail = new MailView(Binding<bool>::constant(true), Binding<std::optional<MailResult>>::constant(std::nullopt), &host);
        host.resize(screenshot::kPhoneSize);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        host.activateWindow();
        mail->bodyField()->setFocus();
        QTRY_VERIFY(mail->bodyField()->hasFocus());
        QTest::keyClicks(mail->bodyField(), QStringLiteral("Hi"));
        // Tab must move focus out of the message field and insert no tab character into it.
        QTest::keyClick(mail->bodyField(), Qt::Key_Tab);
        QVERIFY(!mail->bodyField()->hasFocus());
        QCOMPARE(mail->bodyField()->toPlainText(), QStringLiteral("Hi"));
    }

    void mailAvailability_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<bool>("can");
        QTest::newRow("unset") << QByteArray() << true;
        QTest::newRow("zero") << QByteArray("0") << true;
        QTest::newRow("set") << QByteArray("1") << false;
    }

    void mailAvailability()
    {
        QFETCH(QByteArray, setting);
        QFETCH(bool, can);
        // A null array means the variable is unset, which is not the same as set to an empty
        // value.
        if (setting.isNull())
            qunsetenv("FERROW_NO_MAIL");
        else
            qputenv("FERROW_NO_MAIL", setting);
        QCOMPARE(MailView::canSendMail(), can);
        // Unset again, so other tests see mail as available.
        qunsetenv("FERROW_NO_MAIL");
    }

    // ---- Picture picker -------------------------------------------------------------------------

    void pickerPicks_data()
    {
        QTest::addColumn<bool>("allowEditing");
        // "pick" calls pick(0); "click" clicks the first thumbnail; "cancel" presses the cancel
        // button.
        QTest::addColumn<QString>("how");  // pick, click or cancel
        QTest::addColumn<QSize>("size");   // of the selection afterwards
        QTest::addColumn<QColor>("centre");
        QTest::addColumn<QColor>("corner");
        QTest::addColumn<bool>("dismissedAs");

        // Editing keeps the centred 100×100 of the 300×100 picture. That is all middle band, so
        // both the centre and the corner are green.
        QTest::newRow("edited: the centred square") << true << "pick" << QSize(100, 100) << QColor(Qt::green)
                                                    << QColor(Qt::green) << false;
        // Unedited, the whole picture comes back: the centre (150, 50) is green and the corner (0,
        // 0) red.
        QTest::newRow("original") << false << "pick" << QSize(300, 100) << QColor(Qt::green) << QColor(Qt::red) << false;
        QTest::newRow("clicked") << false << "click" << QSize(300, 100) << QColor(Qt::green) << QColor(Qt::red) << false;
        // Cancelling leaves the 7×7 magenta picture set before, and reports the dismissal as
        // cancelled.
        QTest::newRow("cancel keeps the previous") << true << "cancel" << QSize(7, 7) << QColor(Qt::magenta)
                                                   << QColor(Qt::magenta) << true;
    }

    void pickerPicks()
    {
        QFETCH(bool, allowEditing);
        QFETCH(QString, how);
        QFETCH(QSize, size);
        QFETCH(QColor, centre);
        QFETCH(QColor, corner);
        QFETCH(bool, dismissedAs);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString wide = dir.filePath(QStringLiteral("wide.png"));
        QVERIFY(bands(QSize(300, 100), Qt::red, Qt::green, Qt::blue).save(wide));
        // A file with a picture's name but not a picture's bytes, which the picker must leave out.
        QFile broken(dir.filePath(QStringLiteral("broken.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        ImagePickerView::setLibraryFolder(dir.path());

        QWidget host;
        host.resize(screenshot::kPhoneSize);
        QStringList events;
        // A previous selection, so the cancel row can show that it is kept.
        std::optional<QImage> selected = solid(QSize(7, 7), Qt::magenta);
        auto* picker = new ImagePickerView(
            Binding<std::optional<QImage>>([&] { return selected; },
                                           [&](const std::optional<QImage>& img) {
                                               selected = img;
                                               events << QStringLiteral("selected");
                                           }),
            allowEditing, ImagePickerView::SourceType::PhotoLibrary,
            [&](bool cancelled) { events << QStringLiteral("dismissed(%1)").arg(cancelled); }, &host);
        QPointer<ImagePickerView> alive(picker);
        host.show();
        // The library is read in the background; isLoaded turns true once the list of pictures is
        // ready.
        QTRY_VERIFY(picker->isLoaded());
        QCOMPARE(picker->imagePaths(), QStringList{wide});  // the broken file is not offered

        if (how == u"pick") {
            picker->pick(0);
        } else if (how == u"click") {
            auto* scroll = picker->findChild<QScrollArea*>();
            QVERIFY(scroll);
            // (10, 10) of the scroll area's content lands on the first thumbnail, the only picture
            // in the folder.
            QTest::mouseClick(scroll->widget(), Qt::LeftButton, {}, QPoint(10, 10));
        } else {
            // The cancel button is found by its object name.
            QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
        }

        // The dismissal comes first, then the selection, and a cancel makes no selection at all.
        QStringList expected{QStringLiteral("dismissed(%1)").arg(dismissedAs)};
        if (how != u"cancel")
            expected << QStringLiteral("selected");
        QCOMPARE(events, expected);
        QVERIFY(selected.has_value());
        QCOMPARE(selected->size(), size);
        // Reads the centre of whatever size came back, for example (50, 50) for the edited square.
        QCOMPARE(selected->pixelColor(size.width() / 2, size.height() / 2), centre);
        QCOMPARE(selected->pixelColor(0, 0), corner);
        // Hidden at once, and destroyed once control returns to the event loop.
        QVERIFY(picker->isHidden());
        QTRY_VERIFY(!alive);
    }

    void pickerWithoutCamera()
    {
        QWidget host;
        host.resize(screenshot::kPhoneSize);
        bool cancelled = false;
        auto* picker = new ImagePickerView(Binding<std::optional<QImage>>::constant(std::nullopt), false,
                                           ImagePickerView::SourceType::Camera, [&](bool c) { cancelled = c; }, &host);
        host.show();
        // No camera is available here, so the picker shows a notice in place of a viewfinder.
        QVERIFY(!ImagePickerView::isSourceTypeAvailable(ImagePickerView::SourceType::Camera));
        // Nothing to load for a camera, so the picker is ready at once, with no wait.
        QVERIFY(picker->isLoaded());
        QVERIFY(picker->imagePaths().isEmpty());
        const QList<QLabel*> labels = picker->findChildren<QLabel*>();
        // A visible label whose text mentions "camera".
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                            [](QLabel* l) { return l->isVisible() && l->text().contains(QStringLiteral("camera")); }));
        screenshot::save(&host, QStringLiteral("picker_camera"));
        // Cancelling reports a cancelled dismissal to the callback.
        picker->cancel();
        QVERIFY(cancelled);
    }

    // ---- Screenshots ----------------------------------------------------------------------------

    void screenshots()
    {
        // Screenshots are written only when a folder is set; otherwise the whole test is skipped.
        if (screenshot::folder().isEmpty())
            QSKIP("FERROW_SCREENSHOTS is not set");

        {
            // Each block builds and destroys its own window, so the screenshots do not overlap.
            std::unique_ptr<QWidget> host(phoneHost());
            auto* layout = new QVBoxLayout(host.get());
            layout->setContentsMargins(16, 60, 16, 16);
            // A mail with a remote picture that is never loaded, a link and a bordered table.
            auto* view = new HTMLWebView(QStringLiteral(
                    "<h2>Your order has shipped</h2>\n"
                    "<p>Hi Sam, your parcel left our warehouse this morning. Track it at\n"
                    "<a href=\"https://example.com/track/123\">example.com/track/123</a>.</p>\n"
                    "<div><img src=\"https://tracker.example.com/open.gif\" width=\"300\" height=\"80\" alt=\"banner\"></div>\n"
                    "<table border=\"1\" cellpadding=\"6\" cellspacing=\"0\">\n"
                    "<tr><th>Item</th><th>Qty</th><th>Price</th></tr>\n"
                    "<tr><td>Desk lamp</td><td>1</td><td>$39.00</td></tr>\n"
                    "<tr><td>Bulbs, warm white</td><td>4</td><td>$12.00</td></tr>\n"
                    "</table>\n"
                    "<h3>Questions?</h3>\n"
                    "<p>Reply to this mail or write to <b>help@example.com</b>.</p>\n"),
                                         host.get());
            layout->addWidget(view);
            host->show();
            QVERIFY(settled(view));
            screenshot::save(host.get(), QStringLiteral("html_mail"));
        }
        {
            std::unique_ptr<QWidget> host(phoneHost());
            auto* scene = new Scene(host.get());
            scene->setGeometry(host->rect());
            auto* regular = new VisualEffectView(std::nullopt, host.get());
            // Two rounded panes, regular and dark, over the scene, one above the other.
            regular->setGeometry(30, 150, 330, 200);
            regular->setCornerRadius(16);
            auto* dark = new VisualEffectView(BlurStyle::Dark, host.get());
            dark->setGeometry(30, 480, 330, 200);
            dark->setCornerRadius(16);
            // A caption inside each pane, white on the dark one and black on the regular one.
            for (auto [pane, text] : {std::pair{regular, "Regular"}, std::pair{dark, "Dark"}}) {
                auto* label = new QLabel(QString::fromLatin1(text), pane);
                label->setFont(systemFont(22, QFont::DemiBold));
                label->setStyleSheet(pane == dark ? QStringLiteral("color: white") : QStringLiteral("color: black"));
                label->move(20, 20);
            }
            host->show();
            // Both panes take what lies behind them before the screenshot is saved.
            regular->refresh();
            dark->refresh();
            screenshot::save(host.get(), QStringLiteral("blur_styles"));
        }
        {
            std::unique_ptr<QWidget> host(phoneHost());
            auto* scene = new Scene(host.get());
            scene->setGeometry(host->rect());
            bool showing = true;
            std::optional<MailResult> result;
            auto* mail = new MailView(Binding<bool>([&] { return showing; }, [&](bool v) { showing = v; }),
                                      Binding<std::optional<MailResult>>([&] { return result; },
                                                                         [&](const std::optional<MailResult>& r) { result = r; }),
                                      host.get());
            host->show();
            // The empty composer is saved first, then the same composer once filled.
            screenshot::save(host.get(), QStringLiteral("mail_empty"));
            mail->toField()->setText(QStringLiteral("support@example.com"));
            mail->subjectField()->setText(QStringLiteral("Question about my number"));
            mail->bodyField()->setPlainText(QStringLiteral("Hello,\n\nthe messages stopped arriving yesterday.\n\nThanks"));
            screenshot::save(host.get(), QStringLiteral("mail_filled"));
        }
        {
            QTemporaryDir dir;
            const QList<QColor> colors{QColor(239, 68, 68), QColor(16, 185, 129), QColor(59, 130, 246),
                                       QColor(245, 158, 11), QColor(168, 85, 247), QColor(20, 184, 166),
                                       QColor(236, 72, 153)};
            for (int i = 0; i < colors.size(); ++i) {
                // Odd indices give 320×200 landscapes and even ones 200×300 portraits, so the grid
                // shows both shapes.
                QImage img(i % 2 ? QSize(320, 200) : QSize(200, 300), QImage::Format_ARGB32);
                QPainter p(&img);
                QLinearGradient g(0, 0, img.width(), img.height());
                g.setColorAt(0, colors[i]);
                // Each gradient ends in the colour three places further on, wrapping past the end
                // of the list.
                g.setColorAt(1, colors[(i + 3) % colors.size()]);
                p.fillRect(img.rect(), g);
                // A semi-transparent white disc in the centre of each picture.
                p.setBrush(QColor(255, 255, 255, 160));
                p.setPen(Qt::NoPen);
                p.drawEllipse(img.rect().center(), 50, 50);
                // Ends the painter before saving, so all the painting is done before the file is
                // written.
                p.end();
                img.save(dir.filePath(QStringLiteral("photo%1.png").arg(i)));
            }
            ImagePickerView::setLibraryFolder(dir.path());
            std::unique_ptr<QWidget> host(phoneHost());
            // Editing allowed and no selection; the dismissal callback does nothing.
            auto* picker = new ImagePickerView(Binding<std::optional<QImage>>::constant(std::nullopt), true,
                                               ImagePickerView::SourceType::PhotoLibrary, [](bool) {}, host.get());
            host->show();
            QTRY_VERIFY(picker->isLoaded());
            screenshot::save(host.get(), QStringLiteral("picker_library"));
        }
    }
};

// Creates the application object and runs every private slot of TestWrappers in turn.
QTEST_MAIN(TestWrappers)
#include "tst_wrappers.moc"
