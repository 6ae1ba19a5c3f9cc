#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class QTextBrowser;

// An HTML page drawn over whatever lies behind it: no frame, no background of its own. The page is
// loaded with no base address, so relative links and resources resolve to nothing. Text that names
// no colour takes the label colour of the appearance, except where it lies on a background the
// page paints itself: there it takes a browser's default dark text colour, which the page chose
// its background for (a white newsletter stays readable in the dark appearance). Text of any
// colour that would hardly show on what is drawn under it (black on the dark appearance's screen,
// dark text meant for a background picture, which never loads) is drawn black or white instead.
//
// The HTML comes from outside (the body of a received mail), so the page is sealed: it runs no
// scripts, and it loads no resource at all, neither from the network nor from local files or the
// app's own resources (images stay blank, linked style sheets are empty). A click on a link hands
// it to the desktop's browser, for http and https links only; the page itself never navigates.
//
// Nor can a page hold up the app: it is read on the global queue, bounded on the way
// (platform/HtmlRichText.h: tables and elements nested too deep are laid flat, a page too large or
// too costly to lay out is shown as its text), and shown when it is ready. The page on show stays
// until then; a page that is ready after a newer one was asked for, or after the view has gone, is
// dropped.
class HTMLWebView : public QWidget {
    Q_OBJECT

public:
    explicit HTMLWebView(QString html_string = {}, QWidget* parent = nullptr);
    ~HTMLWebView() override;

    const QString& htmlString() const { return m_html; }
    // Loads `html` again, even when it is the text already on show.
    void setHtmlString(const QString& html);
    // Loads the current text again.
    void refresh();

    // Whether a page asked for is still being read.
    bool isLoading() const { return m_loading; }
    // The text as drawn, without markup.
    QString plainText() const;

signals:
    // Each load of the page, once it is on show.
    void loaded();
    // The page asked for a resource (an image, a style sheet) and got nothing.
    void resourceRefused(const QUrl& url);
    // A link was clicked and given to the desktop.
    void linkOpened(const QUrl& url);

private:
    struct Page;

    // The text and link colours of the appearance in force; the page's own colours stay.
    void applyColors();
    void linkClicked(const QUrl& url);
    void showPage(Page& page);

    QString m_html;
    QTextBrowser* m_browser = nullptr;
    quint64 m_request = 0;  // the last page asked for
    bool m_loading = false;
    std::optional<int> m_scrollOnLoad;  // where the reader was, for the page read again
};
