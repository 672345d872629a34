// The small reader of the plain reply shape. Building the full parser's DOM costs several times
// the decrypt; the replies the devices send are a declaration and a few levels of elements with
// plain text, which this reads in one pass. Whatever it does not know for sure it leaves to the
// full parser, so what it accepts it reads exactly as that parser would.
#include "protocol/reply_tree.h"

#include <cstring>

namespace {

// The full parser's white space: isspace in the C locale.
constexpr bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A subset of XML names; any other name is left to the full parser.
constexpr bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

constexpr bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// Nesting deeper than this is no reply shape: left to the full parser.
constexpr int kMaxDepth = 16;

class PlainReader final {
public:
    PlainReader(std::string_view text, ReplyTree& tree)
        : m_p(text.data())
        , m_end(text.data() + text.size())
        , m_tree(tree)
    {
    }

    bool ReadDocument()
    {
        // A byte order mark is left to the full parser.
        if (m_p < m_end && static_cast<unsigned char>(*m_p) == 0xEF)
            return false;
        SkipSpace();
        if (At("<?")) {
            const char* close = Find(m_p + 2, "?>");
            if (!close)
                return false;
            m_p = close + 2;
            SkipSpace();
        }
        if (!AtElementStart() || !ReadElement(1, ReplyTree::kNone))
            return false;
        SkipSpace();
        return m_p == m_end;
    }

private:
    void SkipSpace()
    {
        while (m_p < m_end && IsSpace(*m_p))
            ++m_p;
    }

    bool At(std::string_view s) const
    {
        return static_cast<std::size_t>(m_end - m_p) >= s.size() && std::memcmp(m_p, s.data(), s.size()) == 0;
    }

    bool AtElementStart() const { return m_end - m_p >= 2 && m_p[0] == '<' && IsNameStart(m_p[1]); }

    const char* Find(const char* from, std::string_view s) const
    {
        const std::string_view rest(from, static_cast<std::size_t>(m_end - from));
        const std::size_t at = rest.find(s);
        return at == std::string_view::npos ? nullptr : from + at;
    }

    // At "<name": reads the element up to its end tag.
    bool ReadElement(int depth, std::uint32_t parent)
    {
        const char* const nameStart = ++m_p;
        while (m_p < m_end && IsNameChar(*m_p))
            ++m_p;
        const std::string_view name(nameStart, static_cast<std::size_t>(m_p - nameStart));
        const std::uint32_t self = depth <= ReplyTree::kKeptDepth ? m_tree.Add(parent, name) : ReplyTree::kNone;
        if (At("/>")) {
            m_p += 2;
            return true;
        }
        if (!At(">"))
            return false; // attributes, white space in the tag, or a name beyond the subset
        ++m_p;
        for (bool firstChild = true;; firstChild = false) {
            const char* const nodeStart = m_p;
            SkipSpace();
            if (m_p == m_end)
                return false;
            if (*m_p != '<') {
                // A text node, with the white space before it, runs to the next markup.
                const char* const markup
                    = static_cast<const char*>(std::memchr(m_p, '<', static_cast<std::size_t>(m_end - m_p)));
                if (!markup)
                    return false;
                const std::string_view text(nodeStart, static_cast<std::size_t>(markup - nodeStart));
                if (text.find('&') != std::string_view::npos)
                    return false; // entities are the full parser's
                if (firstChild && self != ReplyTree::kNone) {
                    m_tree[self].text = text;
                    m_tree[self].hasText = true;
                }
                m_p = markup;
                continue;
            }
            if (At("</"))
                return ReadEndTag(name);
            if (!AtElementStart() || depth == kMaxDepth || !ReadElement(depth + 1, self))
                return false; // comments, CDATA, declarations, or a child it does not read
        }
    }

    bool ReadEndTag(std::string_view name)
    {
        m_p += 2;
        if (static_cast<std::size_t>(m_end - m_p) <= name.size() || std::memcmp(m_p, name.data(), name.size()) != 0
            || m_p[name.size()] != '>')
            return false;
        m_p += name.size() + 1;
        return true;
    }

    const char* m_p;
    const char* const m_end;
    ReplyTree& m_tree;
};

} // namespace

std::uint32_t ReplyTree::Add(std::uint32_t parent, std::string_view name)
{
    const auto index = static_cast<std::uint32_t>(m_elements.size());
    ReplyElement& element = m_elements.emplace_back();
    element.name = name;
    if (parent != kNone) {
        ReplyElement& owner = m_elements[parent];
        if (owner.lastChild == kNone)
            owner.firstChild = index;
        else
            m_elements[owner.lastChild].nextSibling = index;
        owner.lastChild = index;
    }
    return index;
}

bool ReadPlainReply(std::string_view text, ReplyTree& tree)
{
    tree.Clear();
    return PlainReader(text, tree).ReadDocument();
}
