#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QMap>
#include <QObject>
#include <QString>

#include <stdexcept>

/// Raised by GasPipe::read when the control file cannot be opened; main() ends the run with exit
/// code 12 on it. what() is "Unable to open XML control file: " + the path (UTF-8).
class ControlFileError : public std::runtime_error
{
public:
    explicit ControlFileError(const QString &path);
};

/// The XML control file that drives a run in control-file mode ("--xmlgp"), and that a file-open
/// request for a ".ctlx" file names.
///
/// Any well-formed XML document serves; elements are found by their "id" attribute wherever they
/// stand. The element "imageIn" names the input PNG and "imageOut" the output path, each in its
/// "src" attribute, relative to the control file's folder: read() joins folder + "/" + src as plain
/// text, whatever src holds (a missing element or attribute gives the folder followed by "/").
///
/// A host's control file is small and shallow, and reading it must neither hang nor swamp the
/// program: a file above `maximumFileBytes`, one that could grow beyond that when its entities
/// are expanded (each reference to an entity it declares counts as the 4,096 characters one
/// entity may expand to), and one whose elements nest deeper than `maximumNesting` levels (the
/// root element is level 1) are refused in one linear pass before the document is built. So is a
/// file whose output cannot be created, so that the user's work is never made for a path that takes
/// no file.
///
/// The current object and the two image paths are process-wide. Objects live until the end of
/// the process (the list that owns them goes with static destruction). GUI thread only.
class GasPipe : public QObject
{
    Q_OBJECT

public:
    /// The largest control file read, in bytes (4 MiB), and the largest document its entities
    /// may expand to, in characters.
    static constexpr qint64 maximumFileBytes = qint64(4) * 1024 * 1024;
    /// The deepest nesting of elements read.
    static constexpr int maximumNesting = 256;

    /// Makes a control-file object for `path` (as given) and makes it the current one; it is kept
    /// until the end of the process.
    static GasPipe *create(const QString &path);
    /// A control-file object for `path` that is not the current one; its owner deletes it.
    explicit GasPipe(const QString &path);
    /// The current control-file object, or null before the first create().
    static GasPipe *instance();

    /// The absolute image paths set by the last successful read(); empty before it.
    static QString imageInPath();
    static QString imageOutPath();

    /// Reads and parses the file. True when parsed (both image paths are then set). False, with
    /// the document, the index and the paths as they were, when the file is not well-formed XML
    /// (silently) or is refused: above the size or nesting bounds, or its "imageOut" path names
    /// no file that could be created (its folder missing or not writable, a folder, a read-only
    /// file); a refusal is logged with qWarning. Throws ControlFileError when the file cannot be
    /// opened or is no regular file (a pipe or device could block the read for ever).
    bool read();

    /// The value of `attributeName` of the element with `id`; empty when there is no such element
    /// or attribute.
    QString attribute(const QString &id, const QString &attributeName);
    /// The element with `id` (the later one in document order when several share it), or a null
    /// element. The id index is built on the first lookup and not rebuilt by a later read().
    QDomElement element(const QString &id);

private:
    QString path_;
    QDomDocument document_;
    QMap<QString, QDomElement> index_;
    bool indexed_ = false;
};
