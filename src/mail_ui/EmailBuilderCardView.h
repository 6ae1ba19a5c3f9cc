#pragma once

#include <QAbstractButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "ui/view/Binding.h"

class NativeAdSlot;
class QLabel;
class QLineEdit;
class QScrollArea;
class TextButton;

namespace builder_detail {
class SuggestionStrip;
class AddressField;
class CreateButton;
}  // namespace builder_detail

// The EMail tab's face while it holds no address: the user types a user name or picks one of the
// suggested ones (a strip that opens when the user-name field is tapped), picks one of the mail
// service's domains from a second strip, and Create stores the address when the whole of it is an
// address (email_address::isValid); Create stands dimmed while it is not. Cancel puts back the
// address the tab had before (MailServiceViewModel::selectedEmail). A tap elsewhere on the card
// closes the keyboard and the user-name strip.
class EmailBuilderCardView : public QWidget {
    Q_OBJECT
public:
    // `email` is the tab's address, which Create and Cancel write; `bannerTapped` the configuration
    // holder's flag, which Create clears; `nativeAd` makes the place of the ad card that follows
    // the buttons (null: none), which holds a card while native ads are on.
    EmailBuilderCardView(Binding<std::optional<QString>> email, Binding<bool> bannerTapped,
                         std::function<NativeAdSlot*()> nativeAd = {}, QWidget* parent = nullptr);

    const QString& login() const { return m_login; }
    void setLogin(const QString& login);
    const QString& domain() const { return m_domain; }
    void setDomain(const QString& domain);
    bool showLoginSuggestions() const { return m_showLoginSuggestions; }
    void setShowLoginSuggestions(bool show);

    // The address the fields make now, and whether Create would take it.
    QString candidate() const;
    bool isValid() const;

    // Back to the start: no user name, the first domain, the user-name strip closed, and the ad
    // card let go (a new one comes with the next showing).
    void reset();

    // The creation step: stores the candidate and hands it to the tab when it is an address;
    // otherwise nothing happens.
    void create();
    // The cancel step: the tab's address becomes the one it had before, or stays absent.
    void cancel();
    // The keyboard dismissal: the user-name field lets the focus go and the strip closes.
    void dismissKeyboard();

    QLineEdit* loginField() const;
    QLineEdit* domainField() const;
    QAbstractButton* createButton() const;
    QAbstractButton* cancelButton() const;
    QWidget* loginStrip() const;
    QWidget* domainStrip() const;
    // A chip of the user-name strip (`domains` false) or of the domain strip, by its text.
    QAbstractButton* chip(const QString& text, bool domains) const;
    // The chip's two marks: the gradient behind it, and white text.
    bool chipHasBackground(const QString& text, bool domains) const;
    bool chipHasWhiteText(const QString& text, bool domains) const;
    qreal createOpacity() const;
    NativeAdSlot* nativeAdSlot() const { return m_nativeAdSlot; }

    // Re-applies state and the colours of the appearance in force.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Binding<std::optional<QString>> m_email;
    Binding<bool> m_bannerTapped;

    QString m_domain;
    QString m_login;
    bool m_showLoginSuggestions = false;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
    QLabel* m_title = nullptr;
    builder_detail::SuggestionStrip* m_loginStrip = nullptr;
    builder_detail::AddressField* m_loginField = nullptr;
    QLabel* m_at = nullptr;
    builder_detail::AddressField* m_domainField = nullptr;
    builder_detail::SuggestionStrip* m_domainStrip = nullptr;
    builder_detail::CreateButton* m_create = nullptr;
    TextButton* m_cancel = nullptr;
    NativeAdSlot* m_nativeAdSlot = nullptr;
};
