#include "ui/text/HTMLWebView.h"
#include "platform/Dispatch.h"
#include "platform/HtmlRichText.h"
#include "platform/Http.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "core/Fonts.h"
#include "core/Theme.h"
#include "platform/Application.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/view/Appearance.h"

namespace {

// A page that never fetches. Every resource it names is answered here, with a value that stands
// for "nothing": when this answered with no value at all, the text document would fall back to
// reading local files and the app's resources itself, and an image that fails to decode would be
// read straight from its path. Style sheets are asked for while the page is read (on the global
// queue), images while it is laid out (on the main thread): each refusal is kept until the view
// takes the page, and reported as it happens from then on.
class SealedDocument : public QTextDocument {
public:
    std::function<void(const QUrl&)> onRefused;
    QList<QUrl> refusedBefore;

    QVariant loadResource(int type, const QUrl& name) override
    {
        if (onRefused)
            onRefused(name);
        else
            refusedBefore << name;
        // Kept as the page's own, so the page asks for each resource once.
        const QVariant nothing = nothingFor(type);
        addResource(type, name, nothing);
        return nothing;
    }

private:
    static QVariant nothingFor(int type)
    {
        switch (type) {
        case QTextDocument::ImageResource: {
            QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
            blank.fill(Qt::transparent);
            return blank;
        }
        case QTextDocument::StyleSheetResource:
        case QTextDocument::HtmlResource:
        case QTextDocument::MarkdownResource:
            return QString();
        default:
            return QByteArray("");
        }
    }
};

// The colour a browser gives text that names none, whatever the app's appearance.
const QColor kWebDefaultText(0, 0, 0);

// The least contrast text keeps against what is drawn under it (the ratio of the lighter
// colour's relative luminance to the darker's, each plus 0.05). Low enough that the colours mails
// choose for a light page keep theirs (a light grey, a bright green on white), high enough that
// text the page meant for a background it no longer has (black on the dark appearance's screen,
// dark text on a picture never loaded) reads.
constexpr double kMinimumContrast = 2.0;

// Whether a background is drawn as a colour: a background picture never loads (it stays blank),
// whatever brush the page's reader made of it.
bool paints(const QBrush& background)
{
    return background.style() == Qt::SolidPattern && background.color().alpha() > 0;
}

// `top` drawn over the opaque colour `under`.
QColor over(const QColor& top, const QColor& under)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)), float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

QColor over(const QBrush& top, const QColor& under)
{
    return paints(top) ? over(top.color(), under) : under;
}

// What the view draws text in and what lies under it: the colours of the appearance in force.
struct Surroundings {
    QColor behind;  // the screen's background, seen where the page paints none
    QColor label;   // text that names no colour, where the page paints no background
};

// A run of text and the colour it is drawn in.
struct Run {
    int start = 0;
    int end = 0;
    QColor colour;
};

// The runs of `frame` whose text colour changes, for text to read on what is drawn under it:
// - text that names no colour, on a background the page paints (its own, a table's or a cell's,
//   a block's, or the run's), takes a browser's default dark text colour, which the page chose its
//   background for; elsewhere it keeps the view's own colour, which follows the appearance;
// - text whose colour has too little contrast with what is drawn under it (the page's colours,
//   or the screen where the page paints none: a background picture is never loaded) takes black
//   or white, whichever reads better there.
// `under` is the colour drawn under the frame; `onPage` whether the page painted any of it.
void collectRecolouredRuns(QTextFrame* frame, QColor under, bool onPage, const Surroundings& around, QList<Run>& runs)
{
    onPage = onPage || paints(frame->frameFormat().background());
    under = over(frame->frameFormat().background(), under);
    auto* const table = qobject_cast<QTextTable*>(frame);
    const auto cellBackground = [table](int position) {
        return table ? table->cellAt(position).format().background() : QBrush();
    };
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            const QBrush cell = cellBackground(child->firstPosition());
            collectRecolouredRuns(child, over(cell, under), onPage || paints(cell), around, runs);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QBrush cell = cellBackground(block.position());
        const QColor blockUnder = over(block.blockFormat().background(), over(cell, under));
        const bool blockOnPage = onPage || paints(cell) || paints(block.blockFormat().background());
        for (QTextBlock::iterator part = block.begin(); !part.atEnd(); ++part) {
            const QTextFragment fragment = part.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QColor runUnder = over(format.background(), blockUnder);
            const bool named = format.hasProperty(QTextFormat::ForegroundBrush);
            QColor colour = named ? over(format.foreground().color(), runUnder)
                                  : (blockOnPage || paints(format.background()) ? kWebDefaultText : around.label);
            if (contrast(colour, runUnder) < kMinimumContrast)
                colour = contrast(Qt::black, runUnder) >= contrast(Qt::white, runUnder) ? QColor(Qt::black) : QColor(Qt::white);
            else if (named || colour == around.label)
                continue;  // reads as it is
            const int end = fragment.position() + fragment.length();
            if (!runs.isEmpty() && runs.last().end == fragment.position() && runs.last().colour == colour)
                runs.last().end = end;
            else
                runs.append({fragment.position(), end, colour});
        }
    }
}

void recolourText(QTextDocument& document, const Surroundings& around)
{
    QList<Run> runs;
    collectRecolouredRuns(document.rootFrame(), around.behind, false, around, runs);
    if (runs.isEmpty())
        return;
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const Run& run : std::as_const(runs)) {
        QTextCharFormat format;
        format.setForeground(run.colour);
        cursor.setPosition(run.start);
        cursor.setPosition(run.end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
}

// Deletes a document on the thread it belongs to.
struct DeleteOnItsThread {
    void operator()(QTextDocument* document) const
    {
        if (QThread::currentThread() == document->thread() || !QCoreApplication::instance())
            delete document;
        else
            document->deleteLater();
    }
};

}  // namespace

// A page read on the global queue, handed to the main thread.
struct HTMLWebView::Page {
    std::unique_ptr<SealedDocument, DeleteOnItsThread> document;
};

HTMLWebView::HTMLWebView(QString html_string, QWidget* parent) : QWidget(parent), m_html(std::move(html_string))
{
    m_browser = new QTextBrowser;

    // Links are only reported; the page stays where it is and nothing opens by itself.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HTMLWebView::linkClicked);

    // No scroll bar down the side, as no scroll area of the app has one: it would narrow the page
    // once the page is long, and the page would be laid out all over again at the new width.
    m_browser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Clear all the way down, so the screen's own background shows through.
    m_browser->setFrameShape(QFrame::NoFrame);
    m_browser->setAutoFillBackground(false);
    m_browser->viewport()->setAutoFillBackground(false);
    applyColors();
    view::followAppearance(this, [this] {
        applyColors();
        // Links take their colour when the page is read: read it again, where the reader was.
        const int scrolled = m_scrollOnLoad.value_or(m_browser->verticalScrollBar()->value());
        refresh();
        m_scrollOnLoad = scrolled;
    });

    // Readers meet the page's text as one text, named as a page; the drawing surface under it is
    // nothing of its own.
    a11y::name(m_browser, tr("Page"));
    a11y::hide(m_browser->viewport());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);

    refresh();
}

void HTMLWebView::applyColors()
{
    QPalette pal = m_browser->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Text, systemColors().label.resolved());
    pal.setColor(QPalette::Link, systemColors().blue.resolved());
    m_browser->setPalette(pal);
}

void HTMLWebView::setHtmlString(const QString& html)
{
    m_html = html;
    refresh();
}

HTMLWebView::~HTMLWebView() = default;

void HTMLWebView::refresh()
{
    m_scrollOnLoad.reset();
    m_loading = true;
    const quint64 request = ++m_request;
    // The page's reader colours links from the application's palette, not the view's; a default
    // style sheet gives them the tint of the appearance instead. A link's own colour still wins.
    const QString styleSheet = QStringLiteral("a { color: %1; }").arg(systemColors().blue.resolved().name());
    const QFont font = systemFont(16);
    const Surroundings around{themeColors().background.resolved(), systemColors().label.resolved()};
    QThread* const mainThread = thread();
    platform::dispatch::async(
        this,
        [html = m_html, styleSheet, font, around, mainThread] {
            const platform::html::RichText bounded = platform::html::boundForRichText(html);
            auto page = std::make_shared<Page>();
            page->document.reset(new SealedDocument);
            page->document->setDefaultFont(font);
            page->document->setDefaultStyleSheet(styleSheet);
            if (bounded.kind == platform::html::RichText::Kind::Html) {
                page->document->setHtml(bounded.content);
                recolourText(*page->document, around);
            } else {
                page->document->setPlainText(bounded.content);
            }
            page->document->moveToThread(mainThread);
            return page;
        },
        [this, request](const std::shared_ptr<Page>& page) {
            if (request == m_request)
                showPage(*page);
        });
}

void HTMLWebView::showPage(Page& page)
{
    SealedDocument* document = page.document.release();
    document->setParent(m_browser);
    const QPointer<QTextDocument> previous = m_browser->document();
    m_browser->setDocument(document);
    if (previous && previous != document && previous->parent() == m_browser)
        delete previous;
    if (m_scrollOnLoad)
        m_browser->verticalScrollBar()->setValue(*std::exchange(m_scrollOnLoad, std::nullopt));
    m_loading = false;
    const QList<QUrl> refused = std::exchange(document->refusedBefore, {});
    document->onRefused = [this](const QUrl& url) { emit resourceRefused(url); };
    for (const QUrl& url : refused)
        emit resourceRefused(url);
    emit loaded();
}

QString HTMLWebView::plainText() const
{
    return m_browser->toPlainText();
}

void HTMLWebView::linkClicked(const QUrl& url)
{
    // Only web pages leave the app: no javascript:, file:, data: or app-internal links, and no
    // relative ones (there is no base address to resolve them against).
    if (!platform::http::isWebAddress(url))
        return;
    if (platform::Application::openURL(url))
        emit linkOpened(url);
}
