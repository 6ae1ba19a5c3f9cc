// ferrow-scrape FOLDER: runs the numbers core's scraping engine over saved pages of the first
// receive-SMS website and prints the countries, numbers and messages it finds.
//
// It reads sms24_countries.html (the country list), every sms24_country_*.html (a country's
// numbers) and every sms24_number_*.html (a number's messages) in FOLDER.
#include "numbers/ScrapingUtils.h"
#include "core/StringEx.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

// A single stream on stdout, created on first use and shared by every printer. Each Qt::endl also
// flushes it.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Prints why a file was skipped, either because it could not be opened or because it could not be
// parsed, and then returns nullopt. The caller then prints nothing more for that file.
std::optional<platform::html::Document> load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out() << "Cannot read " << path << ": " << file.errorString() << Qt::endl;
        return std::nullopt;
    }
    platform::Result<platform::html::Document> doc = platform::html::Document::parse(file.readAll());
    if (!doc) {
        out() << "Cannot parse " << path << ": " << doc.error().localizedDescription() << Qt::endl;
        return std::nullopt;
    }
    return doc.value();
}

void printCountries(const QString& path)
{
    const std::optional<platform::html::Document> doc = load(path);
    if (!doc)
        return;
    // The heading is printed before the country list is looked up, so a page without one still
    // gets its heading followed by a note.
    out() << "Countries (" << QFileInfo(path).fileName() << ")" << Qt::endl;
    const std::optional<platform::html::Element> main = ScrapingUtils::countriesMainContent(doc->root());
    if (!main) {
        out() << "  no country list on this page" << Qt::endl;
        return;
    }
    for (const platform::html::Element& country : ScrapingUtils::countryElements(*main)) {
        QString link;
        // The link is the first anchor's href. It stays empty when the selection fails, finds no
        // anchor or the anchor has no href.
        if (const auto anchors = country.selectTag(QStringLiteral("a")); anchors && !anchors.value().isEmpty())
            link = anchors.value().at(0).attribute(QStringLiteral("href")).value_or(QString());
        out() << "  " << ScrapingUtils::countryName(country) << "  " << link << Qt::endl;
    }
}

void printNumbers(const QString& path)
{
    const std::optional<platform::html::Document> doc = load(path);
    if (!doc)
        return;
    // An optional leading "+" and then 9 to 15 digits, spaces, hyphens or parentheses. For
    // example, "+1 555 010 0001" has 14 characters after the "+" and matches. Text of any other
    // shape is skipped.
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9\\s\\-\\(\\)]{9,15}$"));
    out() << "Numbers (" << QFileInfo(path).fileName() << ")" << Qt::endl;
    // The configured strings are removed from each element's text before the pattern check.
    const QStringList removals = ScrapingUtils::config()->phone_number_should_remove;
    for (const platform::html::Element& element : ScrapingUtils::phoneNumberElements(doc->root())) {
        const QString number = ScrapingUtils::removingAll(element.text(), removals);
        if (pattern.match(number).hasMatch())
            out() << "  " << number << Qt::endl;
    }
}

void printMessages(const QString& path)
{
    const std::optional<platform::html::Document> doc = load(path);
    if (!doc)
        return;
    out() << "Messages (" << QFileInfo(path).fileName() << ")" << Qt::endl;
    // Read as the numbers hub reads a page: each message with the time element of its own entry.
    for (const ScrapingUtils::ScrapedMessage& message : ScrapingUtils::scrapeMessages(doc->root())) {
        // Kept when the message has no time or the time does not parse as an ISO date.
        QString when = QStringLiteral("--:--");
        if (const std::optional<double> seconds = message.time ? StringEx::isoDateToSeconds(*message.time) : std::nullopt)
            when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*seconds * 1000)).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        QString content = message.content;
        // Only one leading space is removed.
        if (content.startsWith(QLatin1Char(' ')))
            content.remove(0, 1);
        out() << "  " << when << "  " << message.sender << ": " << content << Qt::endl;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // With no argument, the current folder is read. Any further arguments are ignored.
    const QDir folder(args.size() > 1 ? args.at(1) : QStringLiteral("."));
    if (!folder.exists()) {
        std::fprintf(stderr, "usage: ferrow-scrape FOLDER  (a folder of saved pages)\n");
        return 2;
    }
    // Countries come first, then the country pages and then the number pages, each group in name
    // order. Missing files are simply skipped, and the exit code is 0 even when nothing was
    // printed.
    if (folder.exists(QStringLiteral("sms24_countries.html")))
        printCountries(folder.filePath(QStringLiteral("sms24_countries.html")));
    for (const QString& name : folder.entryList({QStringLiteral("sms24_country_*.html")}, QDir::Files, QDir::Name))
        printNumbers(folder.filePath(name));
    for (const QString& name : folder.entryList({QStringLiteral("sms24_number_*.html")}, QDir::Files, QDir::Name))
        printMessages(folder.filePath(name));
    return 0;
}
