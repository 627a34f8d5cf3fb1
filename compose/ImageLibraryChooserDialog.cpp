/*
 * A modal picker over the shared LibraryModel. The list view's selection model drives
 * selectionChanged(), which stores the chosen item's path from Qt::UserRole and emits canAccept()
 * to switch the Ok button. Ok and a double click accept the dialog. reject() clears the stored
 * path, so getImage() returns the null string after any cancel.
 */
#include "compose/ImageLibraryChooserDialog.h"

#include "compose/LibraryModel.h"

#include <QBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>

namespace {

constexpr int kDialogWidth = 430;
constexpr int kDialogHeight = 480;
constexpr int kIconSide = 120;
/// The item texts are set smaller than the dialog's own text.
constexpr qreal kListFontFactor = 0.8;

} // namespace

QString ImageLibraryChooserDialog::getImage(const QString &initialPath)
{
    ImageLibraryChooserDialog dialog(initialPath);
    // The stored path is returned only for an accepted run; every other outcome returns the null
    // string.
    if (dialog.exec() == QDialog::Accepted)
        return dialog.selectedPath();
    return QString();
}

ImageLibraryChooserDialog::ImageLibraryChooserDialog(const QString &initialPath,
                                                     Qt::WindowFlags flags)
    : QDialog(nullptr, flags), listView(new QListView)
{
    setWindowTitle(tr("Choose Background..."));
    resize(kDialogWidth, kDialogHeight);

    listView->setViewMode(QListView::IconMode);
    listView->setResizeMode(QListView::Adjust);
    listView->setLayoutMode(QListView::Batched);
    listView->setUniformItemSizes(true);
    listView->setIconSize(QSize(kIconSide, kIconSide));
    listView->setSelectionMode(QAbstractItemView::SingleSelection);
    listView->setTextElideMode(Qt::ElideNone);

    auto *okButton = new QPushButton(QStringLiteral("Ok"));
    // Starts disabled; only canAccept(true) from selectionChanged() enables it.
    okButton->setEnabled(false);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(this, &ImageLibraryChooserDialog::canAccept, okButton, &QPushButton::setEnabled);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"));
    // Goes through the overridden reject(), so the stored path is cleared before closing.
    connect(cancelButton, &QPushButton::clicked, this, &ImageLibraryChooserDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(listView, 1);
    layout->addLayout(buttons);

    QFont listFont = font();
    // Items get 0.8 of the dialog's point size, so a 10-point dialog font gives 8 points.
    listFont.setPointSizeF(listFont.pointSizeF() * kListFontFactor);
    listView->setFont(listFont);

    LibraryModel *library = LibraryModel::instance();
    listView->setModel(library);
    // Connected after setModel(), because setting a model gives the view a new selection model.
    connect(listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ImageLibraryChooserDialog::selectionChanged);
    connect(listView, &QListView::doubleClicked, this, &QDialog::accept);

    const QModelIndex initial = library->indexOf(initialPath);
    if (initial.isValid()) {
        listView->selectionModel()->select(initial, QItemSelectionModel::Select);
        // Stores the initial path and enables Ok before the dialog is first shown.
        selectionChanged();
    }
}

void ImageLibraryChooserDialog::reject()
{
    selected = QString();
    QDialog::reject();
}

void ImageLibraryChooserDialog::selectionChanged()
{
    const QModelIndexList indexes = listView->selectionModel()->selectedIndexes();
    // A selected item whose UserRole path is empty counts as no selection and keeps Ok disabled.
    selected = indexes.isEmpty()
        ? QString()
        : listView->model()->data(indexes.first(), Qt::UserRole).toString();
    emit canAccept(!selected.isEmpty());
}
