/*
 * Gives both override colours their keys and labels, translated in the GmColor context, and their
 * defaults, white for foreground and black for background, neither kept persistently.
 */
#include "model/BlendOptions.h"

#include <QCoreApplication>

BlendOptions::BlendOptions()
    : fgOverride_(QStringLiteral("Foreground Override"),
                  QCoreApplication::translate("GmColor", "Foreground Override"),
                  GmColor::NotPersistent, QColor(255, 255, 255)),
      bgOverride_(QStringLiteral("Background Override"),
                  QCoreApplication::translate("GmColor", "Background Override"),
                  GmColor::NotPersistent, QColor(0, 0, 0))
{
}
