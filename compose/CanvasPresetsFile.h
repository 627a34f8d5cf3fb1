#pragma once

#include <QList>
#include <QString>

/// Reader of a canvas presets file ("CanvasSizes.xml"): an XML document whose root element (any
/// name) holds "CanvasSize" elements as direct children, each with the attributes "name",
/// "maxEdge" (the longer canvas side, pixels), "maxFS" (the maximum file size, kilobytes) and
/// optionally "shape". The file is only read, never written.
///
/// Pure function of the file's contents; any thread.
class CanvasPresetsFile
{
public:
    /// One complete "CanvasSize" element.
    struct Entry
    {
        QString name;
        /// The "shape" attribute as written (empty when absent).
        QString shape;
        /// Decimal integers; 0 when the text is not a number or outside the int range.
        int maxEdge = 0;
        int maxFS = 0;
    };

    /// The complete elements in document order (elements lacking "name", "maxEdge" or "maxFS"
    /// are skipped, other children and nested elements ignored). A missing file gives an empty
    /// list quietly; a file that cannot be read or is not well-formed gives an empty list and a
    /// warning in the log naming the file and the cause.
    static QList<Entry> read(const QString &path);
};
