#include "ui/HTMLWebView.h"
#include "platform/Http.h"

#include <QImage>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <functional>
#include <utility>

#include "core/Fonts.h"
#include "core/Theme.h"
#include "platform/Application.h"
#include "ui/Accessibility.h"
#include "ui/Extensions.h"

namespace {

// A browser that never fetches. Every resource the page names is answered here, with a value that
// stands for "nothing": when this answered with no value at all, the text document would fall back
// to reading local files and the app's resources itself, and an image that fails to decode would
// be read straight from its path.
class SealedBrowser : public QTextBrowser {
public:
    std::function<void(const QUrl&)> onRefused;

    QVariant loadResource(int type, const QUrl& name) override
    {
        if (onRefused)
            onRefused(name);
        switch (type) {
        case QTextDocument::ImageResource: {
            static const QImage blank = [] {
                QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
                img.fill(Qt::transparent);
                return img;
            }();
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

}  // namespace

HTMLWebView::HTMLWebView(QString html_string, QWidget* parent) : QWidget(parent), m_html(std::move(html_string))
{
    auto* browser = new SealedBrowser;
    browser->onRefused = [this](const QUrl& url) { emit resourceRefused(url); };
    m_browser = browser;

    // Links are only reported; the page stays where it is and nothing opens by itself.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HTMLWebView::linkClicked);

    // Clear all the way down, so the screen's own background shows through.
    m_browser->setFrameShape(QFrame::NoFrame);
    m_browser->setAutoFillBackground(false);
    m_browser->viewport()->setAutoFillBackground(false);
    applyColors();
    view::followAppearance(this, [this] {
        applyColors();
        // Links take their colour when the page is read: read it again, where the reader was.
        const int scrolled = m_browser->verticalScrollBar()->value();
        refresh();
        m_browser->verticalScrollBar()->setValue(scrolled);
    });
    m_browser->document()->setDefaultFont(systemFont(16));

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
    // The page's reader colours links from the application's palette, not the view's; a default
    // style sheet gives them the tint of the appearance instead. A link's own colour still wins.
    m_browser->document()->setDefaultStyleSheet(
        QStringLiteral("a { color: %1; }").arg(systemColors().blue.resolved().name()));
}

void HTMLWebView::setHtmlString(const QString& html)
{
    m_html = html;
    refresh();
}

void HTMLWebView::refresh()
{
    m_browser->setHtml(m_html);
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
