// The body of a received mail as the mail details screen shows it, in the light and the dark
// appearance: read on the global queue, bounded, coloured for the appearance, laid out and drawn
// on the main thread. What the bound promises is checked against what the screen really shows:
// - no table nested deeper than the bound reports;
// - the layout work of the document Qt built (platform::html::layoutWorkOf: its blocks, runs,
//   breaks, pictures and cells, each doubled for every table around it) within the budget and a
//   half, a count that holds without a clock;
// - no control character the view would search every font for;
// - no colour drawn that Qt could not read (it draws those black);
// - a page shown as text no longer than its limit;
// - when fuzzing, the main thread's time for the whole showing within what the budget promises,
//   with room for the instrumentation. Not for a body with the first character of a script this
//   process lays out: the first use of a script has Qt look through every font for it once (half
//   a second for Thaana), what no bound of a body can hold.
#include "FuzzSupport.h"

#include "core/Theme.h"
#include "mail/MailViewModels.h"
#include "mail_ui/MailDetailsView.h"
#include "platform/HtmlRichText.h"
#include "platform/UserDefaults.h"
#include "ui/motion/Animation.h"
#include "ui/navigation/PhoneWindow.h"
#include "ui/text/HTMLWebView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <memory>

using namespace platform::html;

namespace {

// What the budget promises: a page within it lays out in 100 ms of the main thread's time.
constexpr double kPromisedMs = 100;
// The instrumented build (address and undefined-behaviour sanitizers, coverage) runs the layout
// several times slower.
constexpr double kInstrumentationFactor = 6;
// How far the layout work Qt's document holds may exceed the bound's budget.
constexpr double kWorkMargin = 1.5;

double mainThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Screen {
    QTemporaryDir home;
    std::unique_ptr<MailServiceViewModel> mails;
    std::unique_ptr<MailDetailsView> details;
    int shown = 0;

    Screen()
    {
        animation::setEnabled(false);
        platform::UserDefaults::setStandardPath(home.filePath(QStringLiteral("defaults.json")));
        mails = std::make_unique<MailServiceViewModel>();
        details = std::make_unique<MailDetailsView>(mails.get());
        details->resize(PhoneWindow::kPhoneSize);
        details->show();
    }

    QTextBrowser* browser() const { return details->body()->findChild<QTextBrowser*>(); }

    // Runs the event loop until the body is on show.
    void waitForBody() const
    {
        while (details->body()->isLoading()) {
            QEventLoop wait;
            QObject::connect(details->body(), &HTMLWebView::loaded, &wait, &QEventLoop::quit);
            QTimer::singleShot(50, &wait, &QEventLoop::quit);
            wait.exec();
        }
    }

    // Shows a mail with `body`, laid out to its end and drawn; returns the main thread's time.
    double show(const QString& body)
    {
        MailInfo mail;
        mail.id = QStringLiteral("m%1").arg(++shown);
        mail.subject = QStringLiteral("Fuzzed");
        mail.created_at = QStringLiteral("2024-05-01T07:03:00+0000");
        mail.has_html = true;
        mail.content = body;
        mails->setSelectedMail(mail);
        const double before = mainThreadCpuMs();
        details->loadSelectedMail();
        waitForBody();
        QTextDocument* document = browser()->document();
        (void)document->documentLayout()->blockBoundingRect(document->lastBlock());
        QImage picture(details->size(), QImage::Format_ARGB32_Premultiplied);
        details->render(&picture);
        QCoreApplication::processEvents();
        return mainThreadCpuMs() - before;
    }
};

Screen* screen = nullptr;

int tableDepth(QTextFrame* frame)
{
    int deepest = 0;
    for (QTextFrame* child : frame->childFrames())
        deepest = std::max(deepest, tableDepth(child));
    return deepest + (qobject_cast<QTextTable*>(frame) ? 1 : 0);
}

// The first brush of the document set to a colour Qt could not read, if any.
bool drawsUnreadColour(const QTextDocument& document, QString& where)
{
    const auto unread = [](const QTextFormat& format, int property) {
        return format.hasProperty(property) && format.brushProperty(property).style() != Qt::NoBrush &&
               !format.brushProperty(property).color().isValid();
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (unread(block.blockFormat(), QTextFormat::BackgroundBrush)) {
            where = QStringLiteral("block background at %1").arg(block.position());
            return true;
        }
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (unread(format, QTextFormat::BackgroundBrush) || unread(format, QTextFormat::ForegroundBrush)) {
                where = QStringLiteral("text \"%1\"").arg(it.fragment().text().left(40));
                return true;
            }
        }
    }
    return false;
}

// Whether `text` holds a script the process meets for the first time; all it holds are met now.
bool meetsNewScript(const QString& text)
{
    static QSet<int> met;
    bool fresh = false;
    for (const char32_t c : text.toUcs4()) {
        const int script = QChar::script(c);
        if (!met.contains(script)) {
            met.insert(script);
            fresh = true;
        }
    }
    return fresh;
}

bool isViewControl(QChar c)
{
    return (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == u'\x7f';
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::setUpEnvironment();
    // Taken down by the replay before the statics of Qt's own; libFuzzer never takes them down.
    auto* const app = new QApplication(*argc, *argv);
    screen = new Screen;
    fuzz::endSteps().push_back([app] {
        delete screen;
        delete app;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString html = QString::fromUtf8(fuzz::bytes(data, size));
    const RichTextLimits limits;
    const RichText bounded = boundForRichText(html, limits);
    const bool newScript = meetsNewScript(html);

    for (const Appearance look : {Appearance::Light, Appearance::Dark}) {
        if (appearance() != look) {
            setAppearance(look);
            screen->waitForBody();  // the mail on show, read again in the new colours
        }
        const double ms = screen->show(html);
        const QTextDocument& document = *screen->browser()->document();
        const QString text = document.toPlainText();
        const qsizetype control = std::find_if(text.begin(), text.end(), isViewControl) - text.begin();
        FUZZ_CHECK(control == text.size(), QStringLiteral("U+%1 at %2").arg(text.at(control).unicode(), 4, 16, QLatin1Char('0')).arg(control));
        if (bounded.kind == RichText::Kind::Text) {
            FUZZ_CHECK(bounded.content.size() <= limits.maxTextChars + 1, QString::number(bounded.content.size()));
        } else {
            const int built = tableDepth(document.rootFrame());
            FUZZ_CHECK(built <= bounded.tableDepth,
                       QStringLiteral("Qt built tables %1 deep, the bound reported %2").arg(built).arg(bounded.tableDepth));
            const double work = layoutWorkOf(document);
            FUZZ_CHECK(work <= limits.layoutBudget * kWorkMargin,
                       QStringLiteral("Qt's document holds %1 units of layout work, the bound counted %2").arg(work).arg(bounded.layoutWork));
            QString where;
            FUZZ_CHECK(!drawsUnreadColour(document, where), where);
        }
#ifdef FERROW_FUZZING
        FUZZ_CHECK(newScript || ms <= kPromisedMs * kInstrumentationFactor,
                   QStringLiteral("%1 ms of the main thread (%2 units counted)").arg(ms).arg(bounded.layoutWork));
#else
        (void)ms;
        (void)newScript;
#endif
    }
    return 0;
}
