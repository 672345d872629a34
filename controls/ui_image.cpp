// Loading of the artwork files.
#include "controls/ui_image.h"

#include "base/program_paths.h"

#include <QFileInfo>
#include <QImageReader>

namespace {
QImage ReadImage(const QString& fileName)
{
    QImageReader reader(fileName);
    // Orientation metadata in the file is not applied, so the artwork is drawn exactly as its
    // pixels are stored.
    reader.setAutoTransform(false);
    return reader.read();
}
} // namespace

QImage LoadUiImage(const std::u16string& path, qreal devicePixelRatio)
{
    if (path.empty())
        return {};
    const QString fileName = QString::fromStdU16String(path);
    if (devicePixelRatio > 1.0) {
        const QFileInfo info(fileName);
        const QString highRes
            = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("@2x.") + info.suffix();
        QImage image = ReadImage(highRes);
        if (!image.isNull()) {
            // The ratio is fixed at 2 whatever the screen's ratio is (1.5 too), so a
            // 200-pixel-wide file spans 100 logical pixels.
            image.setDevicePixelRatio(2.0);
            return image;
        }
    }
    // Reached at a ratio of 1 or below, or when no @2x file could be read; this image keeps ratio
    // 1.
    return ReadImage(fileName);
}

std::u16string UiImagePath(std::u16string_view fileName)
{
    std::u16string relative = u"Resources/UI/";
    relative += fileName;
    return GetModulePath(relative);
}
