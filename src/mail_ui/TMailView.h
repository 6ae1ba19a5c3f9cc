#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

#include "ads/AdContext.h"
#include "mail/MailRecords.h"
#include "ui/view/Binding.h"

class CopyViewModel;
class EmailBuilderCardView;
class InternetViewModel;
class MailDetailsView;
class MailItemView;
class MailServiceViewModel;
class NativeAdSlot;
class NoMailsFoundView;
class QLabel;
class QStackedLayout;
class TMailAlertViewModel;
template <class T>
class KeyedListModel;
template <class T, class W>
class KeyedRowView;

namespace tmail_detail {
class AddressCardView;
class InboxRow;
}  // namespace tmail_detail

// The EMail tab. Without an address it shows the address builder; with one, the inbox face: the
// address on a card that copies it with a tap, the inbox rows (or the empty state while the inbox
// is empty), an optional ad and a banner at the bottom, and a toolbar button that starts a new
// address. A tap on a row opens the mail's details in the tab's navigation stack. The offline
// notice covers the tab while the network is missing.
//
// The address starts as the one stored under "selected_email"; the tab keeps its own copy from
// then on and hands every new one to MailServiceViewModel::selectedEmail (in memory). Only the
// builder's Create stores an address.
class TMailView : public QWidget {
    Q_OBJECT
public:
    // What the tab takes from the app.
    struct Context {
        TMailAlertViewModel* tMailAlertVM = nullptr;
        MailServiceViewModel* mailServiceVM = nullptr;
        InternetViewModel* internetVM = nullptr;
        CopyViewModel* copyVM = nullptr;
        // The offline notice, given the retry token it sets on "Try again!".
        std::function<QWidget*(Binding<QUuid> tryAgain)> noInternetView;
        // What the tab's ad views need of the app; its banner-tap flag is the one the builder's
        // Create clears.
        AdContext ads;
    };

    static constexpr int kFollowUpMs = 200;
    static constexpr int kInterstitialDelaySeconds = 1;

    explicit TMailView(Context context, QWidget* parent = nullptr);
    ~TMailView() override;

    // The tab's address; absent shows the builder.
    const std::optional<QString>& email() const { return m_email; }
    void setEmail(std::optional<QString> email);

    bool showMailDetails() const { return m_showMailDetails; }
    bool presentAlert() const { return m_presentAlert; }

    // The toolbar button's step: a soft tap, the builder in place of the inbox, a pop-up ad when
    // one is due. The stored address stays.
    void changeAddress();
    // A tap on an inbox row: the mail becomes the selected one and its details open.
    void openMail(const MailInfo& mail);
    // A tap on the address card.
    void copyAddress();

    // The parts, for tests.
    bool showsBuilder() const;
    EmailBuilderCardView* builder() const { return m_builder; }
    QWidget* inboxFace() const { return m_inbox; }
    QAbstractButton* addressCard() const;
    QString addressText() const;
    QLabel* titleLabel() const { return m_title; }
    QAbstractButton* newAddressButton() const { return m_newAddress; }
    NoMailsFoundView* emptyState() const { return m_noMails; }
    MailItemView* row(const QString& mailId) const;
    NativeAdSlot* nativeAdSlot() const { return m_nativeAdSlot; }
    QWidget* offlineNotice() const { return m_offline; }
    // The details screen while it is pushed, else null.
    MailDetailsView* detailsView() const;

    // Re-applies the state and the colours of the appearance in force.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void attachToNavigation();
    void onAppear();
    void onTryAgain();
    void onAlertFlag(bool shouldPresent);
    void showAlert();

    Context m_c;
    std::optional<QString> m_email;
    bool m_showMailDetails = false;
    bool m_presentAlert = false;
    bool m_faceChosen = false;
    bool m_showingBuilder = false;
    bool m_hadMails = false;
    State* m_tryAgain = nullptr;

    QStackedLayout* m_faces = nullptr;
    EmailBuilderCardView* m_builder = nullptr;
    QWidget* m_inbox = nullptr;
    QLabel* m_title = nullptr;
    tmail_detail::AddressCardView* m_card = nullptr;
    KeyedListModel<MailInfo>* m_mails = nullptr;
    KeyedRowView<MailInfo, tmail_detail::InboxRow>* m_list = nullptr;
    NoMailsFoundView* m_noMails = nullptr;
    QWidget* m_emptyBlock = nullptr;
    NativeAdSlot* m_nativeAdSlot = nullptr;
    QPointer<QAbstractButton> m_newAddress;
    QWidget* m_offline = nullptr;
    QPointer<MailDetailsView> m_details;
    bool m_attached = false;
};
