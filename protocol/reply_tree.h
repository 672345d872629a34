// The part of a reply's XML the parsers read: the root element, its children and theirs, each
// with its name and the text that is its first child. Read by a small reader for the plain shape
// the devices send, and by the full XML parser for everything else.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct ReplyElement {
    static constexpr std::uint32_t kNoElement = UINT32_MAX;

    std::string_view name;
    // The element's first child when that is text; `hasText` false when it is anything else or
    // missing. The text may be empty only after the full parser turned a "&#0;" into its end.
    std::string_view text;
    bool hasText = false;
    std::uint32_t firstChild = kNoElement;
    std::uint32_t nextSibling = kNoElement;
    std::uint32_t lastChild = kNoElement;

    bool operator==(const ReplyElement&) const = default;
};

// Elements in document order; the root, when there is one, comes first. The views point into the
// text that was read (or into the full parser's per-thread document) until the next read.
class ReplyTree final {
public:
    // Root, children and grandchildren: all the parsers look at.
    static constexpr int kKeptDepth = 3;
    static constexpr std::uint32_t kNone = ReplyElement::kNoElement;

    void Clear() { m_elements.clear(); }
    bool Empty() const { return m_elements.empty(); }
    std::uint32_t Root() const { return m_elements.empty() ? kNone : 0; }
    const ReplyElement& operator[](std::uint32_t index) const { return m_elements[index]; }
    ReplyElement& operator[](std::uint32_t index) { return m_elements[index]; }

    // Adds an element as the last child of `parent` (kNone for the root); returns its index.
    std::uint32_t Add(std::uint32_t parent, std::string_view name);

    bool operator==(const ReplyTree&) const = default;

private:
    std::vector<ReplyElement> m_elements;
};

// The small reader: true when `text` is one plain document (an optional "<?...?>" declaration,
// then elements with simple names, no attributes, entities, comments or CDATA) that it read into
// `tree` exactly as the full parser would. False when it is not sure: the full parser decides.
bool ReadPlainReply(std::string_view text, ReplyTree& tree);

enum class ReplyDocumentStatus { Read, NotXml, NoRoot };
// The full parser (tinyxml2, whitespace kept as the devices send it). The tree's views stay valid
// until the thread reads the next document.
ReplyDocumentStatus ReadReplyDocument(std::string_view text, ReplyTree& tree);

// The small reader when it can, the full parser otherwise.
ReplyDocumentStatus ReadReply(std::string_view text, ReplyTree& tree);
