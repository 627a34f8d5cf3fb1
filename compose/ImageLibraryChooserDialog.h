#pragma once

#include <QDialog>
#include <QString>

class QListView;

/// "Choose Background...": a modal dialog that shows the background library (LibraryModel) as a
/// grid of thumbnails and lets the user pick one file.
///
/// "Ok" is enabled exactly while an item is selected; a double click on an item accepts it at
/// once. Cancelling (the button, Escape or the window's close button) leaves no selected path.
/// Thumbnails that the library makes while the dialog is open appear in it at once.
///
/// GUI thread only.
class ImageLibraryChooserDialog : public QDialog
{
    Q_OBJECT

public:
    /// Runs the dialog modally with the file `initialPath` (an absolute path) selected when the
    /// library holds it; returns the absolute path of the chosen file, or a null string when the
    /// dialog was cancelled. The dialog is destroyed before the function returns.
    static QString getImage(const QString &initialPath);

    /// A top-level dialog (no parent widget) with the window flags `flags`.
    explicit ImageLibraryChooserDialog(const QString &initialPath,
                                       Qt::WindowFlags flags = Qt::WindowFlags());

    /// The absolute path of the selected file; null when nothing is selected or after a cancel.
    QString selectedPath() const { return selected; }

signals:
    void canAccept(bool possible);

public slots:
    /// Forgets the selected path, then closes the dialog as rejected.
    void reject() override;
    /// Takes the path of the first selected item (null without one) and emits canAccept().
    void selectionChanged();

private:
    QListView *listView;
    QString selected;
};
