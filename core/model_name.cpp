// Model names by firmware family from config/ModelName.ini, re-read only when the file changes.
#include "core/model_name.h"

#include "base/ini_reader.h"
#include "base/program_paths.h"
#include "base/wide_text.h"

#include <sys/stat.h>

#include <mutex>
#include <optional>

namespace {

constexpr char16_t kModelNameSection[] = u"ModelName";

// What identifies one version of the file; a rewrite changes at least one of these.
struct FileSignature {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileSignature& other) const
    {
        return device == other.device && inode == other.inode && size == other.size
            && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

struct ModelNameCache {
    std::mutex lock;
    std::optional<FileSignature> signature;
    CIniDocument document;
};

ModelNameCache& Cache()
{
    // Allocated on the heap and never deleted, so the cache stays usable while other statics are
    // being destroyed at exit.
    static auto* const cache = new ModelNameCache();
    return *cache;
}

std::string ModelNameFilePath()
{
    return Utf16ToUtf8(GetModulePath(u"config/ModelName.ini"));
}

} // namespace

std::u16string GetModelName(std::u16string_view firmware)
{
    // Only the part before the first dot is the key, so "3.1.0" looks up "3". Text with no dot, or
    // with a dot at the start, returns empty without touching the file.
    const std::size_t dot = firmware.find(u'.');
    if (dot == std::u16string_view::npos || dot == 0)
        return {};
    const std::u16string_view key = firmware.substr(0, dot);

    const std::string path = ModelNameFilePath();
    ModelNameCache& cache = Cache();
    // One lock covers stat, read and parse, so the signature and the parsed document always change
    // together.
    std::lock_guard lock(cache.lock);
    struct stat status { };
    if (::stat(path.c_str(), &status) != 0) {
        // Forgetting the signature means a file that appears later is always read, even if its
        // metadata happens to match the old one.
        cache.signature.reset();
        return {};
    }
    const FileSignature current{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
    // The file is read only when its device, inode, size or modification time differ from the last
    // parse; otherwise the cached document is reused.
    if (!cache.signature || !(*cache.signature == current)) {
        std::optional<std::string> text = ReadWholeFile(path);
        if (!text) {
            // If the read fails, the signature is reset so the next call retries, while the
            // document from the previous parse is left in place.
            cache.signature.reset();
            return {};
        }
        cache.document = CIniDocument::Parse(*text);
        cache.signature = current;
    }
    return cache.document.Value(kModelNameSection, key);
}
