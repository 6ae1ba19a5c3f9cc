// ferrow-sandbox [--port N]: serves the made-up configuration server, both receive-SMS
// websites, the temporary-mail service's pictures, the fake-name service, the maker's legal pages
// and the connectivity probe on 127.0.0.1, with links a browser can follow from the start page at "/". It prints the
// environment that points the app at it, logs each request, and every 30 seconds puts a new SMS on
// one number of the first website so refreshes and notifications can be watched. Ctrl-C stops it.
#include "Sandbox.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <mutex>

#include <unistd.h>

namespace {

// The two ends of a pipe, both -1 until pipe() succeeds. The signal handler writes to the write
// end, and a QSocketNotifier on the event loop watches the read end, so quitting happens in
// ordinary code rather than inside the handler.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, so it only calls write(), which may be called from a handler. The result
// is ignored because the handler has no useful way to react to a failed write.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// The logger passed to the sandbox is called from the server's background thread, while the timer
// and the stop slot print from the main thread. The lock keeps their lines from interleaving, and
// the flush makes each line show at once even when stdout is piped.
void printLine(const QString& line)
{
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ferrow-sandbox"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in for every remote place the app reads."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default: a free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    parser.addOption(portOption);
    parser.process(app);

    bool portOk = false;
    // The range is checked here, before the cast to quint16, which would otherwise wrap: 70000
    // would become 70000 - 65536 = 4464. A usage error returns 2, while failing to listen returns
    // 1.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "ferrow-sandbox: --port needs a number from 0 to 65535\n");
        return 2;
    }

    // UnderMount makes the sites' links full addresses on this server, so a browser that starts at
    // the start page stays inside each site's mount.
    sandbox::Sandbox server(sandbox::Sandbox::Links::UnderMount);
    server.setLogger(printLine);
    if (!server.start(static_cast<quint16>(port))) {
        std::fprintf(stderr, "ferrow-sandbox: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }

    const QString base = server.baseUrl().toString();
    printLine(QStringLiteral("Sandbox serving at %1").arg(base));
    printLine(QStringLiteral("Browse the made-up sites from %1/").arg(base));
    printLine(QStringLiteral("Point the app at it with:"));
    printLine(QStringLiteral("  export FERROW_CONFIG_URL=%1/config").arg(base));
    printLine(QStringLiteral("  export FERROW_SITE1_URL=%1/site1").arg(base));
    printLine(QStringLiteral("  export FERROW_SITE2_URL=%1/site2").arg(base));
    printLine(QStringLiteral("  export FERROW_MAIL_URL=%1/mail").arg(base));
    printLine(QStringLiteral("  export FERROW_PROBE_URL=%1/probe").arg(base));
    printLine(QStringLiteral("  export FERROW_FAKENAME_URL=%1/fakename").arg(base));
    printLine(QStringLiteral("  export FERROW_WEB_URL=%1/web").arg(base));

    // Looked up once. Every timer tick adds to this same path, which is also the number that
    // already has a "/2" page.
    const QString busiest = server.busiestNumberPath();
    printLine(QStringLiteral("A new SMS arrives at %1%2 every 30 s.").arg(base, busiest));

    struct Template {
        const char* sender;
        const char* text;
    };
    // Each text holds exactly one %1, which takes the code.
    static constexpr Template kTemplates[] = {
        {"Orbix", "Your Orbix verification code is %1. It expires in 10 minutes."},
        {"Kettlo", "Kettlo: use %1 to confirm your order."},
        {"Voltra", "Voltra code: %1"},
        {"Tripzy", "Tripzy: %1 is your login code."},
        {"Snackr", "Snackr: your code is %1."},
    };
    int next = 0;
    QTimer newMessages;
    newMessages.setInterval(30'000);
    QObject::connect(&newMessages, &QTimer::timeout, [&] {
        // Cycles through the five templates in order: the sixth tick uses the first one again.
        const Template& t = kTemplates[next++ % std::size(kTemplates)];
        // bounded(100000, 1000000) excludes the upper bound, so the code is always six digits,
        // from 100000 to 999999.
        const QString code = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
        const QString text = QString::fromUtf8(t.text).arg(code);
        // addMessage is false when the path names no number, and then nothing is printed for that
        // tick.
        if (server.addMessage(busiest, QString::fromUtf8(t.sender), text))
            printLine(QStringLiteral("New SMS from %1 on %2").arg(QString::fromUtf8(t.sender), busiest));
    });
    newMessages.start();

    // If pipe() fails, no handlers are installed, so SIGINT and SIGTERM keep their default action
    // and end the process without reaching stop().
    if (::pipe(g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
            printLine(QStringLiteral("Stopping."));
            QCoreApplication::quit();
        });
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }

    // The server is stopped only after the event loop returns, so no further timer tick can add a
    // message while it shuts down.
    const int code = QCoreApplication::exec();
    server.stop();
    return code;
}
