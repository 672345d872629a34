// Renders the artwork: every image of the table at 1x and 2x into Resources/UI, and the program
// icon. Usage: lanseeker-artgen <Resources/UI folder> <icon file>
#include "art_painters.h"
#include "art_table.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {
// Renders one table item at the given scale. The image is the item's size times the scale, and the
// painter is scaled to match, so PaintArtItem always draws in 1x units: a 100×24 item at scale 2
// becomes a 200×48 PNG.
bool Render(const ART_ITEM_T& item, int scale, const QString& fileName)
{
    QImage image(item.nWidth * scale, item.nHeight * scale, QImage::Format_ARGB32_Premultiplied);
    // Starting transparent keeps every pixel the painter leaves untouched see-through in the saved
    // PNG.
    image.fill(Qt::transparent);
    {
        // The painter is scoped so it is destroyed, and painting ends, before the image is saved.
        QPainter painter(&image);
        painter.scale(scale, scale);
        PaintArtItem(painter, item);
    }
    return image.save(fileName, "PNG");
}

bool RenderIcon(const QString& fileName)
{
    constexpr int kIconSize = 256;
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        PaintAppIcon(painter, kIconSize);
    }
    return image.save(fileName, "PNG");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <image folder> <icon file>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    int failures = 0;
    // A failed item is counted and the loop goes on, so one unwritable file does not stop the
    // rest. If the 1x write fails, the || skips the 2x one.
    for (const ART_ITEM_T& item : ArtTable()) {
        const QString stem = folder + QLatin1Char('/') + QString::fromLatin1(item.szName);
        if (!Render(item, 1, stem + QStringLiteral(".png")) || !Render(item, 2, stem + QStringLiteral("@2x.png"))) {
            std::fprintf(stderr, "cannot write %s\n", item.szName);
            ++failures;
        }
    }
    if (!RenderIcon(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        ++failures;
    }
    // Bad usage exits with 2. An uncreatable folder or any failed write exits with 1.
    return failures == 0 ? 0 : 1;
}
