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

bool paints(const QBrush& background)
{
    return background.style() != Qt::NoBrush && background.color().alpha() > 0;
}

// The runs of text that name no colour of their own and lie on a background the page paints
// (its own, a table's or a cell's, a block's, or the run's), in `frame`.
void collectTextOnPageBackgrounds(QTextFrame* frame, bool onBackground, QList<std::pair<int, int>>& runs)
{
    onBackground = onBackground || paints(frame->frameFormat().background());
    auto* const table = qobject_cast<QTextTable*>(frame);
    const auto cellPaints = [table](int position) {
        return table && paints(table->cellAt(position).format().background());
    };
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            collectTextOnPageBackgrounds(child, onBackground || cellPaints(child->firstPosition()), runs);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const bool blockOnBackground =
            onBackground || paints(block.blockFormat().background()) || cellPaints(block.position());
        for (QTextBlock::iterator part = block.begin(); !part.atEnd(); ++part) {
            const QTextFragment fragment = part.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                continue;
            if (!blockOnBackground && !paints(format.background()))
                continue;
            const int end = fragment.position() + fragment.length();
            if (!runs.isEmpty() && runs.last().second == fragment.position())
                runs.last().second = end;
            else
                runs.append({fragment.position(), end});
        }
    }
}

// A page that paints a background of its own chose its text colour for it: a browser draws
// the text that names no colour in its default dark colour, and so does this view, where such
// text lies on the page's background. Elsewhere text keeps the view's own colour, which follows
// the appearance (and shows on the screen's background behind the page).
void darkenTextOnPageBackgrounds(QTextDocument& document)
{
    QList<std::pair<int, int>> runs;
    collectTextOnPageBackgrounds(document.rootFrame(), false, runs);
    if (runs.isEmpty())
        return;
    document.setUndoRedoEnabled(false);
    QTextCharFormat dark;
    dark.setForeground(kWebDefaultText);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const auto& [start, end] : std::as_const(runs)) {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(dark);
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
    QThread* const mainThread = thread();
    platform::dispatch::async(
        this,
        [html = m_html, styleSheet, font, mainThread] {
            const platform::html::RichText bounded = platform::html::boundForRichText(html);
            auto page = std::make_shared<Page>();
            page->document.reset(new SealedDocument);
            page->document->setDefaultFont(font);
            page->document->setDefaultStyleSheet(styleSheet);
            if (bounded.kind == platform::html::RichText::Kind::Html) {
                page->document->setHtml(bounded.content);
                darkenTextOnPageBackgrounds(*page->document);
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
