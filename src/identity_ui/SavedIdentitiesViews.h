#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <optional>

#include "identity/IdentityRecords.h"
#include "identity_ui/IdentityWidgets.h"
#include "ui/view/Binding.h"
#include "ui/lists/KeyedListModel.h"
#include "ui/lists/KeyedRowView.h"

class GradientCapsuleButton;
class QLabel;
class QLineEdit;
class RequestViewModel;
class TextButton;
class VisualEffectView;

namespace navigation_detail {
class SymbolView;
}

// The "Identity Name" dialog over the Identity tab: a frosted card with a name field and the
// "Cancel" and "Save" buttons over a half-transparent backdrop. "Save" with a name and an identity
// on the tab saves that identity under the name (as typed, spaces included), empties the field,
// closes the dialog and shows the saved check mark; with an empty name, or no identity, it does
// nothing. "Cancel" closes the dialog and keeps the name for the next opening. Return (in the
// field too) and Enter press "Save", Escape "Cancel". A tap anywhere off the field ends editing. It
// keeps no state: all it changes goes through its bindings.
class SaveIdentityAlertView : public IdentityOverlay {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Identity Name");
    static inline const QString kPlaceholder = QStringLiteral("Enter name");
    static constexpr int kCardWidth = 240;
    static constexpr int kCardPadding = 20;

    SaveIdentityAlertView(RequestViewModel* requestVM, Binding<QString> saveNameText, Binding<bool> saveDialog,
                          Binding<bool> savedCheckMarkAnimation, Binding<std::optional<FakeIdentity>> fakeIdentity,
                          QWidget* parent = nullptr);

    // The Identity tab's namespace: the Save button grows out of the tab's own save button there,
    // and the dialog opens and closes as a state change of the tab.
    void setNameSpace(QWidget* space);

    QLabel* titleLabel() const { return m_title; }
    QLineEdit* nameField() const { return m_field; }
    QAbstractButton* saveButton() const;
    QAbstractButton* cancelButton() const;
    QWidget* card() const { return m_card; }

    void saveTapped();
    void cancelTapped();

    void refresh();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void saveIdentity(const QString& name, const FakeIdentity& identity);

    QPointer<RequestViewModel> m_requestVM;
    QPointer<QWidget> m_nameSpace;
    Binding<QString> m_saveNameText;
    Binding<bool> m_saveDialog;
    Binding<bool> m_savedCheckMarkAnimation;
    Binding<std::optional<FakeIdentity>> m_fakeIdentity;
    QWidget* m_card = nullptr;
    VisualEffectView* m_blur = nullptr;
    QLabel* m_title = nullptr;
    QLineEdit* m_field = nullptr;
    TextButton* m_cancel = nullptr;
    GradientCapsuleButton* m_save = nullptr;
};

// One saved identity in the saved list: the gender picture, the saved name and the identity's
// name on a faint card, and under it, at the trailing end, how long ago it was saved. A tap (or
// Space) opens it. Readers meet a button named by the saved name, the identity's name and the age.
class SavedIdentityMenuItemView : public QAbstractButton {
    Q_OBJECT
public:
    explicit SavedIdentityMenuItemView(QWidget* parent = nullptr);

    // Fills the row; the age is worked out against the current time.
    void setSavedIdentity(const IdentityHistory& savedIdentity);
    const IdentityHistory& savedIdentity() const { return m_entry; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* fullNameLabel() const { return m_fullName; }
    QLabel* dateLabel() const { return m_date; }

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IdentityHistory m_entry;
    QWidget* m_card = nullptr;
    RoundedPicture* m_picture = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_fullName = nullptr;
    navigation_detail::SymbolView* m_clock = nullptr;
    QLabel* m_date = nullptr;
};

// The "Your Saved Identities" list over the Identity tab: the title, the saved identities of the
// numbers hub newest first, and "OK", over a dark backdrop. A tap on a row puts that identity on
// the tab and closes the list; "OK" closes it, and so does Escape (Return presses the row or button
// that has the focus). Every showing works the ages out again.
class SavedIdentitiesView : public IdentityOverlay {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Your Saved Identities");
    using Rows = KeyedRowView<IdentityHistory, SavedIdentityMenuItemView>;

    SavedIdentitiesView(RequestViewModel* requestVM, Binding<bool> showSavedIdentities,
                        Binding<std::optional<FakeIdentity>> fakeIdentity, QWidget* parent = nullptr);

    // The Identity tab's namespace: "OK" grows out of the tab's saved-identities button there, and
    // the list opens and closes as a state change of the tab.
    void setNameSpace(QWidget* space);

    // The key of a saved identity in the list: its whole value.
    static QString keyOf(const IdentityHistory& entry);

    QLabel* titleLabel() const { return m_title; }
    Rows* list() const { return m_list; }
    QAbstractButton* okButton() const;

    void restoreIdentity(const IdentityHistory& entry);
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<RequestViewModel> m_requestVM;
    QPointer<QWidget> m_nameSpace;
    Binding<bool> m_showSavedIdentities;
    Binding<std::optional<FakeIdentity>> m_fakeIdentity;
    QLabel* m_title = nullptr;
    KeyedListModel<IdentityHistory>* m_model = nullptr;
    Rows* m_list = nullptr;
    GradientButton* m_ok = nullptr;
};
