/*
 * Builds the mail composer sheet and turns its fields into a mailto: link for the desktop mail
 * client. The constructor lays out the bar, the To and Subject rows and the message field inside
 * m_sheet, which resizeEvent places kSheetTop pixels down and paintEvent draws as a rounded card
 * over a dimmed backdrop. send, cancel and the Delete Draft answer all go through finish, which
 * writes the result and then clears isShowing. dismissSheet closes and deletes the view, and it
 * also runs when the owner clears isShowing itself. m_finished lets only the first outcome count,
 * and m_dismissed keeps the close from running twice.
 */
#include "ui/prompts/MailView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <utility>

#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/text/PlainLabel.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/navigation/PhoneWindow.h"
#include "ui/prompts/SystemPrompts.h"
#include "core/Fonts.h"
#include "core/Theme.h"
#include "platform/Application.h"

namespace {

// The sheet starts below the status bar, with the dimmed screen showing above it.
constexpr int kSheetTop = 44;
constexpr qreal kSheetRadius = 10;

QColor separatorColor()
{
    return appearance() == Appearance::Dark ? QColor(84, 84, 88, 166) : QColor(60, 60, 67, 74);
}

QWidget* separator(QWidget* parent)
{
    // A one-pixel line painted by autofill in its window colour, which is set again for each
    // appearance.
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    const auto recolor = [line] {
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, separatorColor());
        line->setPalette(pal);
    };
    recolor();
    view::followAppearance(line, recolor);
    return line;
}

QPushButton* barButton(const QString& title, bool bold, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(styleFont(TextStyle::Body, bold ? QFont::DemiBold : QFont::Normal));
    const auto recolor = [button] {
        QPalette pal = button->palette();
        pal.setColor(QPalette::ButtonText, defaultTint().resolved());
        // Disabled text turns gray, which is how Send shows that it waits for a recipient.
        pal.setColor(QPalette::Disabled, QPalette::ButtonText, systemColors().gray.resolved());
        button->setPalette(pal);
    };
    recolor();
    view::followAppearance(button, recolor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 8px 4px; background: transparent; }"));
    return button;
}

// An edit field's text in the label colour on no background of its own, now and in every
// appearance to come.
void followEditColors(QWidget* field)
{
    const auto recolor = [field] {
        QPalette pal = field->palette();
        // A transparent base lets the sheet's painted fill show through the field.
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, systemColors().label.resolved());
        field->setPalette(pal);
    };
    recolor();
    view::followAppearance(field, recolor);
}

QLineEdit* headerField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setFrame(false);
    field->setFont(styleFont(TextStyle::Body));
    followEditColors(field);
    return field;
}

// A header line: its caption, then the field, which readers know by `name`.
QWidget* headerRow(const QString& label, const QString& name, QLineEdit* field, QWidget* parent)
{
    a11y::name(field, name);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(6);
    auto* caption = new PlainLabel(label, row);
    caption->setFont(styleFont(TextStyle::Body));
    view::keepTextColor(caption, [] { return systemColors().secondaryLabel.resolved(); });
    layout->addWidget(caption);
    // The field is made with the sheet as parent and moved into the row here, where the layout
    // places it after its caption.
    field->setParent(row);
    layout->addWidget(field, 1);
    return row;
}

}  // namespace

MailView::MailView(Binding<bool> isShowing, Binding<std::optional<MailResult>> result, QWidget* parent)
    : QWidget(parent), m_isShowing(std::move(isShowing)), m_result(std::move(result))
{
    // Translucent, so outside what paintEvent paints nothing of this view hides the window below.
    setAttribute(Qt::WA_TranslucentBackground);
    view::fillParent(this);

    m_sheet = new QWidget(this);
    auto* column = new QVBoxLayout(m_sheet);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 0, 12, 0);
    m_cancel = barButton(tr("Cancel"), false, m_sheet);
    m_send = barButton(tr("Send"), true, m_sheet);
    auto* title = new PlainLabel(tr("New Message"), m_sheet);
    title->setFont(styleFont(TextStyle::Headline));
    title->setAlignment(Qt::AlignCenter);
    view::keepTextColor(title, [] { return systemColors().label.resolved(); });
    bar->addWidget(m_cancel);
    bar->addWidget(title, 1);
    bar->addWidget(m_send);
    column->addLayout(bar);
    column->addSpacing(4);
    column->addWidget(separator(m_sheet));

    m_to = headerField(m_sheet);
    m_to->setObjectName(QStringLiteral("to"));
    // Asks input methods for address characters in the To field.
    m_to->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(headerRow(tr("To:"), tr("To"), m_to, m_sheet));
    column->addWidget(separator(m_sheet));
    m_subject = headerField(m_sheet);
    m_subject->setObjectName(QStringLiteral("subject"));
    column->addWidget(headerRow(tr("Subject:"), tr("Subject"), m_subject, m_sheet));
    column->addWidget(separator(m_sheet));

    m_body = new QPlainTextEdit(m_sheet);
    m_body->setObjectName(QStringLiteral("body"));
    a11y::name(m_body, tr("Message"));
    a11y::hide(m_body->viewport());  // the text is read from the field itself
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setFont(styleFont(TextStyle::Body));
    m_body->viewport()->setAutoFillBackground(false);
    followEditColors(m_body);
    m_body->document()->setDocumentMargin(16);
    m_body->setTabChangesFocus(true);  // Tab moves on, as from the fields above
    column->addWidget(m_body, 1);

    // As on the phone, Send waits for a recipient.
    m_send->setEnabled(false);
    connect(m_to, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_send->setEnabled(!text.trimmed().isEmpty()); });
    connect(m_send, &QPushButton::clicked, this, &MailView::send);
    connect(m_cancel, &QPushButton::clicked, this, &MailView::cancel);

    // Closed from outside (the owner sets the flag to false): the sheet goes, nothing is reported.
    m_isShowing.watch(this, [this] {
        // Only a false value closes; finish sets the flag to false as well, and m_dismissed keeps
        // that second close from running again.
        if (!m_isShowing.get())
            dismissSheet();
    });
    view::followAppearance(this, [this] { update(); });  // the sheet is painted here

    // The composer opens with the cursor in To.
    m_to->setFocus();
}

bool MailView::canSendMail()
{
    const QString off = qEnvironmentVariable("FERROW_NO_MAIL");
    // Unset, empty or "0" leaves mail on; any other value, such as "1" or "false", turns it off.
    return off.isEmpty() || off == u"0";
}

QUrl MailView::mailtoUrl(const QString& to, const QString& subject, const QString& body)
{
    QByteArrayList recipients;
    // A static, so the pattern is built once for all calls.
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    for (const QString& part : to.split(separators)) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            recipients << QUrl::toPercentEncoding(address, "@");
    }
    QByteArrayList fields;
    QString oneLine = subject;
    // CR LF is replaced first, then lone CR and LF, so a CR LF pair becomes one space, not two:
    // "a\r\nb" gives "a b".
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    if (!oneLine.isEmpty())
        fields << "subject=" + QUrl::toPercentEncoding(oneLine);
    if (!body.isEmpty()) {
        QString crlf = body;
        // All breaks become LF first and each LF then becomes CR LF, so "a\rb\nc" gives
        // "a\r\nb\r\nc" and an existing CR LF is not doubled.
        crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        crlf.replace(u'\n', QStringLiteral("\r\n"));
        fields << "body=" + QUrl::toPercentEncoding(crlf);
    }
    QByteArray encoded = "mailto:" + recipients.join(',');
    if (!fields.isEmpty())
        encoded += '?' + fields.join('&');
    // StrictMode makes fromEncoded reject malformed input and leave the URL invalid, which send
    // reports as a failure.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

void MailView::send()
{
    if (m_finished)
        return;
    const QUrl url = mailtoUrl(m_to->text(), m_subject->text(), m_body->toPlainText());
    // composeMail is only called with a valid URL; an invalid URL and a false result both end as
    // MailError carrying this text.
    if (!url.isValid() || !platform::Application::composeMail(url)) {
        finish(MailComposeResult::Failed, tr("No mail app on this computer took the message."));
        return;
    }
    finish(MailComposeResult::Sent);
}

bool MailView::hasMessage() const
{
    // The recipient alone is not a message: only a non-blank subject or body makes Cancel ask
    // first.
    return !m_subject->text().trimmed().isEmpty() || !m_body->toPlainText().trimmed().isEmpty();
}

void MailView::cancel()
{
    if (m_finished)
        return;
    if (!hasMessage()) {
        finish(MailComposeResult::Cancelled);
        return;
    }
    // A message typed here is not thrown away unasked; the question stands over the composer until
    // it is answered (its Cancel goes back to the message).
    if (presentation::presented(this))
        return;
    // The Delete Draft action holds a QPointer, so an answer given after the composer is gone does
    // nothing.
    const QPointer<MailView> self(this);
    auto* sheet = new prompts::ActionSheetView(QString(), tr("This message has not been sent."),
                                               {{tr("Delete Draft"), [self] {
                                                     if (self)
                                                         self->finish(MailComposeResult::Cancelled);
                                                 }}});
    sheet->presentOver(this);
}

prompts::ActionSheetView* MailView::discardQuestion() const
{
    // The cast gives null when nothing is presented or what is presented is not an action sheet.
    return qobject_cast<prompts::ActionSheetView*>(presentation::presented(this));
}

void MailView::finish(MailComposeResult outcome, const std::optional<QString>& error)
{
    if (m_finished)
        return;
    m_finished = true;
    // The owner may take the sheet down from inside either write.
    QPointer<MailView> self(this);
    // A message wins over the outcome: send's failure path is stored as MailError, and Failed is
    // passed along without being stored itself.
    m_result.set(error ? MailResult(MailError{*error}) : MailResult(outcome));
    // Each QPointer check stops here if the write before it led a watcher to delete the composer.
    if (!self)
        return;
    // Written after the result, so an owner watching this flag already finds the outcome; if the
    // constructor's watch runs on this write, the dismissSheet call below returns at once.
    m_isShowing.set(false);
    if (!self)
        return;
    dismissSheet();
}

void MailView::dismissSheet()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    // m_finished is set too, so after a close from outside, send and cancel report nothing.
    m_finished = true;
    presentation::dismiss(this);  // a question still standing over it goes with it
    hide();
    deleteLater();
}

void MailView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MailView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Dims the whole view with translucent black; the sheet is painted over it in the same pass.
    p.fillRect(rect(), QColor(0, 0, 0, 90));
    const QRectF sheet = QRectF(m_sheet->geometry());
    QPainterPath path;
    // The rectangle reaches the radius past the sheet's bottom, which lies at the view's edge and
    // is clipped, so only the top corners show rounded.
    path.addRoundedRect(sheet.adjusted(0, 0, 0, kSheetRadius), kSheetRadius, kSheetRadius);
    const QColor fill = appearance() == Appearance::Dark ? QColor(28, 28, 30) : QColor(255, 255, 255);
    p.fillPath(path, fill);
}

void MailView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A view shorter than kSheetTop gets a zero-height sheet rather than a negative one.
    m_sheet->setGeometry(0, kSheetTop, width(), std::max(0, height() - kSheetTop));
}
