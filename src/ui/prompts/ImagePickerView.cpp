/*
 * Shows a folder of pictures as a full-window grid of square thumbnails, newest first, and hands
 * back the one clicked. The constructor builds a bar, a scroll area holding one ThumbnailGrid, and
 * two hidden note labels, then reads and decodes the folder in a background task whose result goes
 * to showLibrary. showLibrary fills m_thumbnails and the grid's images in the same order, so a
 * grid index is also an index into m_thumbnails. The camera source and an empty folder show the
 * note instead of the grid. pick and cancel both set m_done first, so only the first of them
 * reports, and both end in dismissPicker, which hides the view and deletes it later.
 */
#include "ui/prompts/ImagePickerView.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "platform/Dispatch.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/text/PlainLabel.h"
#include "core/Fonts.h"
#include "core/Theme.h"

namespace {

// The grid is kColumns cells wide with kGap pixels between cells; cellRect, heightForWidth and the
// click test all use these same figures, so drawing, sizing and hit-testing stay in step.
constexpr int kColumns = 4;
constexpr int kGap = 2;
// Thumbnails are made this many pixels square: sharp at twice a cell's size on a phone-wide window.
constexpr int kThumbnailPixels = 200;
// A library this large shows its newest pictures only.
constexpr int kMaxPictures = 400;

// A function-local static, so every picker shares one override, made on first use; empty stands
// for the standard Pictures folder.
QString& libraryFolderOverride()
{
    static QString folder;
    return folder;
}

QColor pickerBackground()
{
    return appearance() == Appearance::Dark ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

// A square thumbnail of the picture at `path`, decoded at about the size it is shown; null when
// the file is no picture.
QImage makeThumbnail(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty()) {
        // Scale to cover a square of kThumbnailPixels, keeping the aspect: a 4000x3000 picture
        // gives 266x200, so the decoder is asked for that instead of the full size, and the
        // shorter side still covers the later square crop.
        const QSize cover = full.scaled(kThumbnailPixels, kThumbnailPixels, Qt::KeepAspectRatioByExpanding);
        // Only shrink: a picture already smaller than the cover size is decoded at its own size
        // and scaled up below.
        if (cover.width() < full.width())
            reader.setScaledSize(cover);
    }
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // Crop to the centred square, then force exactly kThumbnailPixels square, so every cell draws
    // an image of one size.
    return ImagePickerView::centeredSquare(image).scaled(kThumbnailPixels, kThumbnailPixels, Qt::IgnoreAspectRatio,
                                                         Qt::SmoothTransformation);
}

// The thumbnails in rows of four, drawn in one widget; a click names the picture under it.
class ThumbnailGrid : public QWidget {
public:
    QList<QImage> images;
    std::function<void(int)> onPick;

    // With a width of 402, (402 - 3 * 2) / 4 = 99 pixels a cell; the floor of 1 keeps a zero-width
    // grid from giving empty rectangles.
    int cellSide() const { return std::max(1, (width() - (kColumns - 1) * kGap) / kColumns); }
    QRect cellRect(int index) const
    {
        const int side = cellSide();
        // Index 5 falls in column 1 of row 1: with side 99 its cell starts at (101, 101).
        return QRect((index % kColumns) * (side + kGap), (index / kColumns) * (side + kGap), side, side);
    }
    // Rounds up, so 9 images take 3 rows.
    int rows() const { return (static_cast<int>(images.size()) + kColumns - 1) / kColumns; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // The same formula as cellSide, for a width the layout asks about before any resize; n
        // rows take n cells and n - 1 gaps, and no images gives max(0, -2) = 0.
        const int side = std::max(1, (w - (kColumns - 1) * kGap) / kColumns);
        return std::max(0, rows() * (side + kGap) - kGap);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < images.size(); ++i) {
            const QRect cell = cellRect(i);
            // Only cells touching the area to repaint are drawn, each image scaled into its cell.
            if (cell.intersects(event->rect()))
                p.drawImage(cell, images[i]);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // A click in a gap or below the last cell hits no cell and does nothing.
        for (int i = 0; i < images.size(); ++i) {
            if (cellRect(i).contains(event->position().toPoint())) {
                if (onPick)
                    onPick(i);
                return;
            }
        }
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The scroll area resizes the grid to its viewport, so this minimum height is what lets
        // the grid grow taller than the viewport and scroll; it is set only when it differs, to
        // spare a layout pass.
        const int h = heightForWidth(width());
        if (minimumHeight() != h)
            setMinimumHeight(h);
    }
};

}  // namespace

ImagePickerView::ImagePickerView(Binding<std::optional<QImage>> selectedImage, bool allowEditing,
                                 SourceType sourceType, std::function<void(bool)> dismissed, QWidget* parent)
    : QWidget(parent),
      m_selectedImage(std::move(selectedImage)),
      m_allowEditing(allowEditing),
      m_sourceType(sourceType),
      m_dismissed(std::move(dismissed))
{
    setAutoFillBackground(false);
    view::fillParent(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 44, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 6, 12, 10);
    m_title = new PlainLabel(sourceType == SourceType::Camera ? tr("Camera") : tr("Photos"), this);
    m_title->setFont(styleFont(TextStyle::Headline));
    m_title->setAlignment(Qt::AlignCenter);
    auto* cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancel = cancelButton;
    cancelButton->setObjectName(QStringLiteral("cancel"));
    cancelButton->setFlat(true);
    cancelButton->setCursor(Qt::PointingHandCursor);
    cancelButton->setFont(styleFont(TextStyle::Body));
    cancelButton->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 4px; background: transparent; }"));
    connect(cancelButton, &QPushButton::clicked, this, &ImagePickerView::cancel);
    // The title sits in the middle of the bar: a spacer as wide as the button balances it.
    auto* balance = new QWidget(this);
    balance->setFixedWidth(cancelButton->sizeHint().width());
    bar->addWidget(balance);
    bar->addWidget(m_title, 1);
    bar->addWidget(cancelButton);
    column->addLayout(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Widget-resizable keeps the grid as wide as the viewport; with both bars off, no scroll bar
    // takes width from the cells.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* grid = new ThumbnailGrid;
    // pick treats the grid's cell index as an index into m_thumbnails, which showLibrary fills in
    // the same order.
    grid->onPick = [this](int index) { pick(index); };
    m_grid = grid;
    m_scroll->setWidget(m_grid);
    m_grid->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    m_noteTitle = new PlainLabel(this);
    m_noteText = new PlainLabel(this);
    for (QLabel* label : {m_noteTitle, m_noteText}) {
        label->setAlignment(Qt::AlignCenter);
        // The cast holds because both labels are made as PlainLabel just above.
        static_cast<PlainLabel*>(label)->setWrapped(true);
        label->setContentsMargins(32, 0, 32, 0);
        label->hide();
    }
    m_noteTitle->setFont(styleFont(TextStyle::Title3, QFont::DemiBold));
    m_noteText->setFont(styleFont(TextStyle::Subheadline));
    column->addWidget(m_noteTitle);
    column->addSpacing(8);
    column->addWidget(m_noteText);
    applyColors();
    // applyColors runs once now and is handed to view::followAppearance for later appearance
    // changes.
    view::followAppearance(this, [this] { applyColors(); });

    // The camera is never available, so a camera picker shows its note, counts as loaded at once
    // and never starts the folder read; loadedChanged is not emitted on this path.
    if (!isSourceTypeAvailable(sourceType)) {
        showNote(tr("No Camera"), tr("This computer has no camera to take a picture with."));
        m_loaded = true;
        return;
    }

    // The folder is read and the thumbnails decoded off the main thread.
    const QString folder = libraryFolder();
    platform::dispatch::async(
        this,
        [folder] {
            QStringList filters;
            // One wildcard per format the image reader supports, such as "*.png" for png.
            for (const QByteArray& format : QImageReader::supportedImageFormats())
                filters << QStringLiteral("*.") + QString::fromLatin1(format);
            QFileInfoList files = QDir(folder).entryInfoList(filters, QDir::Files | QDir::Readable);
            // Newest modification time first; equal times fall back to file name, so the order is
            // the same on every read.
            std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
                const QDateTime ta = a.lastModified();
                const QDateTime tb = b.lastModified();
                return ta != tb ? ta > tb : a.fileName() < b.fileName();
            });
            QList<Thumbnail> out;
            for (const QFileInfo& file : files) {
                // The cap counts pictures that decoded, not files: an unreadable file is skipped
                // without using a place.
                if (out.size() >= kMaxPictures)
                    break;
                QImage image = makeThumbnail(file.absoluteFilePath());
                if (!image.isNull())
                    out.append(Thumbnail{file.absoluteFilePath(), std::move(image)});
            }
            return out;
        },
        [this](QList<Thumbnail> thumbnails) { showLibrary(std::move(thumbnails)); });
}

ImagePickerView::~ImagePickerView() = default;

bool ImagePickerView::isSourceTypeAvailable(SourceType source)
{
    // Every source but the camera, so the library and the saved-photos album both show the same
    // folder.
    return source != SourceType::Camera;
}

QString ImagePickerView::setLibraryFolder(const QString& folder)
{
    // std::exchange stores the new folder and returns the old one, so a caller can put it back
    // afterwards.
    return std::exchange(libraryFolderOverride(), folder);
}

QString ImagePickerView::libraryFolder()
{
    const QString& chosen = libraryFolderOverride();
    return chosen.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) : chosen;
}

QStringList ImagePickerView::imagePaths() const
{
    QStringList paths;
    for (const Thumbnail& t : m_thumbnails)
        paths << t.path;
    return paths;
}

QImage ImagePickerView::centeredSquare(const QImage& image)
{
    const int side = std::min(image.width(), image.height());
    // For a 300x200 image the side is 200 and the copy starts at (50, 0); an odd difference rounds
    // toward the top left.
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

void ImagePickerView::showLibrary(QList<Thumbnail> thumbnails)
{
    m_thumbnails = std::move(thumbnails);
    auto* grid = static_cast<ThumbnailGrid*>(m_grid);
    grid->images.clear();
    for (const Thumbnail& t : m_thumbnails)
        grid->images << t.image;
    // Sizes the grid for its current width now; its resizeEvent keeps the height right for later
    // widths.
    grid->setMinimumHeight(grid->heightForWidth(grid->width()));
    grid->updateGeometry();
    grid->update();
    // An empty folder hides the grid behind a note naming the folder with the platform's
    // separators.
    if (m_thumbnails.isEmpty())
        showNote(tr("No Photos"), tr("Pictures you put in %1 show up here.").arg(QDir::toNativeSeparators(libraryFolder())));
    // m_loaded is set before the signal, so its receivers already see isLoaded() true.
    m_loaded = true;
    emit loadedChanged();
}

void ImagePickerView::applyColors()
{
    view::setTextColor(m_title, systemColors().label.resolved());
    QPalette cancelPal = m_cancel->palette();
    cancelPal.setColor(QPalette::ButtonText, defaultTint().resolved());
    m_cancel->setPalette(cancelPal);
    view::setTextColor(m_noteTitle, systemColors().label.resolved());
    view::setTextColor(m_noteText, systemColors().secondaryLabel.resolved());
    update();
}

void ImagePickerView::showNote(const QString& title, const QString& text)
{
    m_scroll->hide();
    m_noteTitle->setText(title);
    m_noteText->setText(text);
    m_noteTitle->show();
    m_noteText->show();
    // The note stands in the middle of the space below the bar.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Stretches before the title and after the text centre the two labels vertically in the room
    // the hidden scroll area leaves.
    column->insertStretch(column->indexOf(m_noteTitle), 1);
    column->addStretch(1);
}

void ImagePickerView::pick(int index)
{
    // An out-of-range index returns before m_done is set, so a later valid pick or cancel still
    // counts.
    if (m_done || index < 0 || index >= m_thumbnails.size())
        return;
    m_done = true;
    // The file is read again at full size, since the thumbnail was cut down; if it no longer
    // reads, the picker still closes and writes an empty optional.
    QImageReader reader(m_thumbnails[index].path);
    reader.setAutoTransform(true);
    const QImage original = reader.read();
    std::optional<QImage> chosen;
    if (!original.isNull())
        chosen = m_allowEditing ? centeredSquare(original) : original;

    // The owner may take the picker down from inside the callback: what is still needed is copied.
    QPointer<ImagePickerView> self(this);
    const auto dismissed = m_dismissed;
    const auto selected = m_selectedImage;
    // dismissed(false) runs before the binding is set, so the owner learns of the close before the
    // new picture arrives.
    if (dismissed)
        dismissed(false);
    selected.set(chosen);
    // The QPointer is null if either call deleted the view, and dismissPicker is then skipped.
    if (self)
        self->dismissPicker();
}

void ImagePickerView::cancel()
{
    if (m_done)
        return;
    m_done = true;
    QPointer<ImagePickerView> self(this);
    const auto dismissed = m_dismissed;
    // Cancel reports true and leaves the binding as it was.
    if (dismissed)
        dismissed(true);
    if (self)
        self->dismissPicker();
}

void ImagePickerView::dismissPicker()
{
    hide();
    // deleteLater rather than delete, as this can run inside a button's clicked signal or the
    // grid's mouse handler.
    deleteLater();
}

void ImagePickerView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ImagePickerView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Autofill is off, so this opaque black or white fill is the only background the view gets.
    p.fillRect(rect(), pickerBackground());
}
