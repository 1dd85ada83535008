#include "resources/Artwork.h"

#include <QFile>
#include <QString>

// The artwork lives in a static library: referencing its initialiser keeps the linker from
// dropping it. (Q_INIT_RESOURCE must stand outside any namespace.)
static void InitArtwork()
{
    Q_INIT_RESOURCE(artwork);
}

static void EnsureArtwork()
{
    static const bool loaded = (InitArtwork(), true);
    (void)loaded;
}

QPixmap LoadBitmapResource(int id)
{
    EnsureArtwork();
    const QString path = QStringLiteral(":/artwork/bitmap%1.png").arg(id);
    if (id <= 0 || !QFile::exists(path))
        return QPixmap();
    return QPixmap(path);
}

QIcon LoadIconResource(int id)
{
    EnsureArtwork();
    QIcon icon;
    if (id <= 0)
        return icon;
    for (const int size : { 16, 32, 48 }) {
        const QString path = QStringLiteral(":/artwork/icon%1_%2.png").arg(id).arg(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}
