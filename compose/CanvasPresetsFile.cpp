/*
 * Turns a presets XML file into a list of entries. It checks that the file exists, opens and
 * parses it (reporting the error position on failure), then walks only the direct "CanvasSize"
 * children of the root element, skipping incomplete ones.
 */
#include "compose/CanvasPresetsFile.h"

#include <QDomDocument>
#include <QFile>

namespace {

const QString kEntryTag = QStringLiteral("CanvasSize");
const QString kName = QStringLiteral("name");
const QString kMaxEdge = QStringLiteral("maxEdge");
const QString kMaxFileSize = QStringLiteral("maxFS");
const QString kShape = QStringLiteral("shape");

// Base 10 only, so "010" reads as 10; text such as "12px", "abc" or an empty string gives 0.
int decimal(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

QList<CanvasPresetsFile::Entry> CanvasPresetsFile::read(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Canvas presets \"%s\" cannot be read: %s", qUtf8Printable(path),
                 qUtf8Printable(file.errorString()));
        return {};
    }
    // The name given here belongs only to the document object; the root element's name is never
    // checked.
    QDomDocument document(QStringLiteral("CanvasSizes"));
    QString error;
    int errorLine = 0;
    int errorColumn = 0;
    if (!document.setContent(&file, &error, &errorLine, &errorColumn)) {
        qWarning("Canvas presets \"%s\" are not well-formed (line %d, column %d): %s",
                 qUtf8Printable(path), errorLine, errorColumn, qUtf8Printable(error));
        return {};
    }
    QList<Entry> entries;
    const QDomElement root = document.documentElement();
    for (QDomElement element = root.firstChildElement(kEntryTag); !element.isNull();
         element = element.nextSiblingElement(kEntryTag)) {
        // "shape" is not required: attribute() returns an empty string when it is absent.
        if (!element.hasAttribute(kName) || !element.hasAttribute(kMaxEdge)
            || !element.hasAttribute(kMaxFileSize))
            continue;
        entries.append(Entry {element.attribute(kName), element.attribute(kShape),
                              decimal(element.attribute(kMaxEdge)),
                              decimal(element.attribute(kMaxFileSize))});
    }
    return entries;
}
