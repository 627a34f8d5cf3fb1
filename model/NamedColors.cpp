/*
 * Makes one persistent GmColor per table entry, in table order, so list indexes match the Index
 * values. The Latin-1 key name is used as both key and description.
 */
#include "model/NamedColors.h"

#include "model/GmColor.h"

namespace namedcolors {

QList<GmColor *> createOptionColors(QObject *parent)
{
    QList<GmColor *> colors;
    for (const Entry &entry : table) {
        const QString key = QString::fromLatin1(entry.keyName);
        colors.append(
            new GmColor(key, key, GmColor::Persistent, QColor(entry.defaultColor), parent));
    }
    return colors;
}

} // namespace namedcolors
