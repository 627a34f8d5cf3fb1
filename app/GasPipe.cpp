#include "app/GasPipe.h"

#include "app/AppKeys.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace {

struct ControlFiles
{
    std::vector<std::unique_ptr<GasPipe>> all;
    GasPipe *current = nullptr;
    QString imageInPath;
    QString imageOutPath;
};

ControlFiles &controlFiles()
{
    static ControlFiles files;
    return files;
}

enum class Shape { Accepted, NotWellFormed, TooDeep, TooLarge };

bool isNameCharacter(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
        || c == '_' || c == ':' || c == '-' || c == '.';
}

// References to entities that the document itself declares: "&name;" except character references
// and the five predefined ones. Counted in the raw text, comments included (an overcount only).
qint64 declaredEntityReferences(const QByteArray &content)
{
    static const QByteArrayList predefined {"amp", "lt", "gt", "quot", "apos"};
    if (!content.contains("<!ENTITY"))
        return 0; // nothing to expand: no internal declarations, and outside ones are not read
    qint64 count = 0;
    for (qsizetype at = content.indexOf('&'); at >= 0; at = content.indexOf('&', at + 1)) {
        qsizetype end = at + 1;
        while (end < content.size() && isNameCharacter(content[end]))
            ++end;
        if (end == at + 1 || end == content.size() || content[end] != ';')
            continue;
        if (!predefined.contains(content.mid(at + 1, end - at - 1)))
            ++count;
    }
    return count;
}

// One pass of the stream reader over the whole text, in time linear in its size, before the
// document builder (whose time grows with the square of the depth) sees it. The reader expands a
// run of references into one text before handing it over, so the expansion is bounded first: each
// reference may expand to the reader's limit for one entity. Expanded text then counts towards
// the size as it arrives.
Shape shapeOf(const QByteArray &content)
{
    QXmlStreamReader reader(content);
    reader.setNamespaceProcessing(false); // as the document builder reads it
    const qint64 expansion = declaredEntityReferences(content) * reader.entityExpansionLimit();
    if (content.size() + expansion > GasPipe::maximumFileBytes)
        return Shape::TooLarge;
    int depth = 0;
    qint64 characters = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > GasPipe::maximumNesting)
                return Shape::TooDeep;
            characters += reader.name().size();
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                characters += attribute.qualifiedName().size() + attribute.value().size();
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            characters += reader.text().size();
            break;
        }
        if (characters > GasPipe::maximumFileBytes)
            return Shape::TooLarge;
    }
    return reader.hasError() ? Shape::NotWellFormed : Shape::Accepted;
}

// Whether writing `path` would create or replace a file, found without creating anything.
bool outputCanBeCreated(const QString &path)
{
    const QFileInfo target(path);
    if (target.exists())
        return target.isFile() && target.isWritable();
    if (path.endsWith(QLatin1Char('/')))
        return false;
    const QFileInfo folder(target.absolutePath());
    return folder.isDir() && folder.isWritable();
}

// Depth-first in document order, with an explicit stack: nesting is bounded, but the index must
// not depend on that. Later elements overwrite earlier ones under the same id.
QMap<QString, QDomElement> indexOf(const QDomElement &root)
{
    QMap<QString, QDomElement> index;
    std::vector<QDomElement> pending;
    if (!root.isNull())
        pending.push_back(root);
    while (!pending.empty()) {
        const QDomElement element = pending.back();
        pending.pop_back();
        if (element.hasAttribute(AppKeys::idAttribute))
            index.insert(element.attribute(AppKeys::idAttribute), element);
        std::vector<QDomElement> children;
        for (QDomElement child = element.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement())
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return index;
}

bool refuse(const QString &path, const QString &reason)
{
    qWarning("%s", qPrintable(QStringLiteral("Control file %1 refused: %2").arg(path, reason)));
    return false;
}

} // namespace

ControlFileError::ControlFileError(const QString &path)
    : std::runtime_error(
        QStringLiteral("Unable to open XML control file: %1").arg(path).toStdString())
{
}

GasPipe::GasPipe(const QString &path) : path_(path) { }

GasPipe *GasPipe::create(const QString &path)
{
    ControlFiles &files = controlFiles();
    files.all.push_back(std::unique_ptr<GasPipe>(new GasPipe(path)));
    files.current = files.all.back().get();
    return files.current;
}

GasPipe *GasPipe::instance()
{
    return controlFiles().current;
}

QString GasPipe::imageInPath()
{
    return controlFiles().imageInPath;
}

QString GasPipe::imageOutPath()
{
    return controlFiles().imageOutPath;
}

bool GasPipe::read()
{
    QFile file(path_);
    if (!QFileInfo(path_).isFile() || !file.open(QIODevice::ReadOnly))
        throw ControlFileError(path_);
    const QString limit = QStringLiteral("%1 MiB").arg(maximumFileBytes / (1024 * 1024));
    if (file.size() > maximumFileBytes)
        return refuse(path_, QStringLiteral("larger than ") + limit);
    // One byte past the size taken, so that a file grown since shows; the buffer is allocated for
    // the whole request, so the request is never the bound itself.
    const QByteArray content = file.read(file.size() + 1);
    if (content.size() > maximumFileBytes)
        return refuse(path_, QStringLiteral("larger than ") + limit);

    switch (shapeOf(content)) {
    case Shape::NotWellFormed:
        return false;
    case Shape::TooDeep:
        return refuse(path_, QStringLiteral("elements nested deeper than %1").arg(maximumNesting));
    case Shape::TooLarge:
        return refuse(path_, QStringLiteral("expands to more than ") + limit);
    case Shape::Accepted:
        break;
    }
    QDomDocument parsed;
    if (!parsed.setContent(content))
        return false;

    // The index is made once per object; a later read looks the ids up where the first one did.
    const QMap<QString, QDomElement> index = indexed_ ? index_ : indexOf(parsed.documentElement());
    const QString folder = QFileInfo(path_).absolutePath() + QLatin1Char('/');
    const QString imageIn
        = folder + index.value(AppKeys::imageInId).attribute(AppKeys::srcAttribute);
    const QString imageOut
        = folder + index.value(AppKeys::imageOutId).attribute(AppKeys::srcAttribute);
    if (!outputCanBeCreated(imageOut))
        return refuse(path_, QStringLiteral("its output %1 cannot be created").arg(imageOut));

    document_ = parsed;
    if (!indexed_) {
        index_ = index;
        indexed_ = true;
    }
    ControlFiles &files = controlFiles();
    files.imageInPath = imageIn;
    files.imageOutPath = imageOut;
    return true;
}

QString GasPipe::attribute(const QString &id, const QString &attributeName)
{
    return element(id).attribute(attributeName);
}

QDomElement GasPipe::element(const QString &id)
{
    if (!indexed_) {
        index_ = indexOf(document_.documentElement());
        indexed_ = true;
    }
    return index_.value(id);
}
