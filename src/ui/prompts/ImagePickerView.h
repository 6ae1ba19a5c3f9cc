#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "ui/view/Binding.h"

class QAbstractButton;
class QLabel;
class QScrollArea;

// The picture picker, a full-window overlay. The photo library is a folder of pictures (the user's
// Pictures folder unless told otherwise), shown as a grid of thumbnails, newest first. A desktop has
// no camera to take a picture with, so the camera source shows only a note saying so.
//
// Picking a picture calls `dismissed` with false, sets `selectedImage` (with editing allowed, to the
// centred square cut from the picture, which is what the phone's edit step gives unless the user
// moves it; else to the picture as it is), and closes the picker. Cancel calls `dismissed` with
// true, closes the picker and leaves `selectedImage` as it was. Closing hides the picker and
// deletes it.
class ImagePickerView : public QWidget {
    Q_OBJECT

public:
    enum class SourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

    ImagePickerView(Binding<std::optional<QImage>> selectedImage, bool allowEditing, SourceType sourceType,
                    std::function<void(bool)> dismissed, QWidget* parent = nullptr);
    ~ImagePickerView() override;

    // Whether this computer offers pictures from `source` (never the camera).
    static bool isSourceTypeAvailable(SourceType source);
    // The folder the library shows, for pickers made from now on; empty is the user's Pictures
    // folder. Returns the folder set before.
    static QString setLibraryFolder(const QString& folder);
    static QString libraryFolder();

    bool allowsEditing() const { return m_allowEditing; }
    SourceType sourceType() const { return m_sourceType; }

    // Whether the library has been read (at once for the camera).
    bool isLoaded() const { return m_loaded; }
    // The pictures on offer, in the order shown.
    QStringList imagePaths() const;

    // Picks the picture at `index` of imagePaths(); out of range does nothing.
    void pick(int index);
    void cancel();

    // The centred square of `image`, as large as fits.
    static QImage centeredSquare(const QImage& image);

signals:
    void loadedChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Thumbnail {
        QString path;
        QImage image;
    };
    // The colours of the appearance in force.
    void applyColors();
    void showLibrary(QList<Thumbnail> thumbnails);
    void showNote(const QString& title, const QString& text);
    void dismissPicker();

    Binding<std::optional<QImage>> m_selectedImage;
    bool m_allowEditing;
    SourceType m_sourceType;
    std::function<void(bool)> m_dismissed;

    QLabel* m_title = nullptr;
    QAbstractButton* m_cancel = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_grid = nullptr;
    QLabel* m_noteTitle = nullptr;
    QLabel* m_noteText = nullptr;
    QList<Thumbnail> m_thumbnails;
    bool m_loaded = false;
    bool m_done = false;
};
