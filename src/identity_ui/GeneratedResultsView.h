#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "identity/IdentityRecords.h"

class CopyViewModel;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class RoundedPicture;
class TagView;
class TapToCopyText;

namespace navigation_detail {
class SymbolView;
}

// One row of a section: the value's title, small and faint, beside the value on a capsule that
// copies it when tapped (at most two lines, cut after the second; the whole value is copied).
class IDExtraInfoCardView : public QWidget {
    Q_OBJECT
public:
    IDExtraInfoCardView(CopyViewModel* copyVM, QWidget* parent = nullptr);

    void setExtraItem(const ExtraInfo& item);
    const ExtraInfo& extraItem() const { return m_item; }
    QLabel* titleLabel() const { return m_title; }
    TapToCopyText* valueButton() const { return m_value; }

    void refresh();

private:
    QPointer<CopyViewModel> m_copyVM;
    ExtraInfo m_item;
    QLabel* m_title = nullptr;
    TapToCopyText* m_value = nullptr;
};

// One section of an identity: a header (a symbol and the title in capitals, in the accent colour)
// when both are given, over a rounded card of rows, one per entry in order. An empty list still
// draws the empty card. Rows are kept and refilled in place when the entries change.
class ExtraInfoBuilder : public QWidget {
    Q_OBJECT
public:
    ExtraInfoBuilder(CopyViewModel* copyVM, std::optional<QString> headerTitle, std::optional<QString> headerIcon,
                     QWidget* parent = nullptr);

    void setExtrasInfo(const QList<ExtraInfo>& entries);
    // The header, or null for an untitled section.
    QWidget* header() const { return m_header; }
    QLabel* headerLabel() const { return m_headerLabel; }
    QWidget* card() const { return m_card; }
    const QList<IDExtraInfoCardView*>& rows() const { return m_rows; }

    void refresh();

private:
    QPointer<CopyViewModel> m_copyVM;
    QWidget* m_header = nullptr;
    QLabel* m_headerLabel = nullptr;
    navigation_detail::SymbolView* m_headerSymbol = nullptr;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<IDExtraInfoCardView*> m_rows;
};

// A generated identity as the Identity tab shows it: the gender picture beside the tags of the
// options chosen, the name (its first word on a line of its own) and the address, each copying
// itself as stored when tapped, then five sections: untitled, "Phone", "Body Features", "Internet"
// and "Other". The tree is built once; a new identity or new tags refill it in place.
class GeneratedResultsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSize = 80;
    static constexpr int kSpacing = 20;

    GeneratedResultsView(CopyViewModel* copyVM, QWidget* parent = nullptr);

    void setFakeIdentity(const FakeIdentity& identity);
    const FakeIdentity& fakeIdentity() const { return m_identity; }
    // The tags of the header, in order.
    void setConditions(const QStringList& conditions);
    const QStringList& conditions() const { return m_conditions; }

    RoundedPicture* genderPicture() const { return m_picture; }
    const QList<TagView*>& tags() const { return m_tags; }
    TapToCopyText* nameButton() const { return m_name; }
    TapToCopyText* addressButton() const { return m_address; }
    // The five sections in screen order.
    const QList<ExtraInfoBuilder*>& sections() const { return m_sections; }

    void refresh();

private:
    QPointer<CopyViewModel> m_copyVM;
    FakeIdentity m_identity;
    QStringList m_conditions;
    RoundedPicture* m_picture = nullptr;
    QHBoxLayout* m_tagRow = nullptr;
    QList<TagView*> m_tags;
    TapToCopyText* m_name = nullptr;
    navigation_detail::SymbolView* m_pin = nullptr;
    TapToCopyText* m_address = nullptr;
    QList<ExtraInfoBuilder*> m_sections;
};
