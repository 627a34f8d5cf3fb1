#include "app/GasPipe.h"

#include "app/AppKeys.h"

#include <QFile>
#include <QFileInfo>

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
    if (!file.open(QIODevice::ReadOnly))
        throw ControlFileError(path_);
    if (!document_.setContent(&file))
        return false;

    const QString folder = QFileInfo(path_).absolutePath() + QLatin1Char('/');
    ControlFiles &files = controlFiles();
    files.imageInPath = folder + attribute(AppKeys::imageInId, AppKeys::srcAttribute);
    files.imageOutPath = folder + attribute(AppKeys::imageOutId, AppKeys::srcAttribute);
    return true;
}

QString GasPipe::attribute(const QString &id, const QString &attributeName)
{
    return element(id).attribute(attributeName);
}

QDomElement GasPipe::element(const QString &id)
{
    if (!indexed_) {
        indexElements(document_.documentElement());
        indexed_ = true;
    }
    return index_.value(id);
}

void GasPipe::indexElements(const QDomElement &root)
{
    // Depth-first in document order, with an explicit stack: a deeply nested hostile file must
    // not exhaust the call stack. Later elements overwrite earlier ones under the same id.
    std::vector<QDomElement> pending;
    if (!root.isNull())
        pending.push_back(root);
    while (!pending.empty()) {
        const QDomElement element = pending.back();
        pending.pop_back();
        if (element.hasAttribute(AppKeys::idAttribute))
            index_.insert(element.attribute(AppKeys::idAttribute), element);
        std::vector<QDomElement> children;
        for (QDomElement child = element.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement())
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}
