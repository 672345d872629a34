// Replies the small reader leaves alone go through tinyxml2, and what the parsers read of its
// DOM is copied into the same tree.
#include "protocol/reply_tree.h"

#include <tinyxml2.h>

namespace {

using tinyxml2::XMLElement;

// One document per thread, reused so that its node pools are allocated only once.
tinyxml2::XMLDocument& ThreadDocument()
{
    thread_local tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    return document;
}

void AddElement(const XMLElement* element, std::uint32_t parent, int depth, ReplyTree& tree)
{
    const std::uint32_t self = tree.Add(parent, element->Name());
    const tinyxml2::XMLNode* child = element->FirstChild();
    if (const tinyxml2::XMLText* text = child ? child->ToText() : nullptr) {
        tree[self].text = text->Value();
        tree[self].hasText = true;
    }
    if (depth == ReplyTree::kKeptDepth)
        return;
    for (const XMLElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement())
        AddElement(e, self, depth + 1, tree);
}

} // namespace

ReplyDocumentStatus ReadReplyDocument(std::string_view text, ReplyTree& tree)
{
    tree.Clear();
    tinyxml2::XMLDocument& document = ThreadDocument();
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        return ReplyDocumentStatus::NotXml;
    const XMLElement* root = document.FirstChildElement();
    if (!root)
        return ReplyDocumentStatus::NoRoot;
    AddElement(root, ReplyTree::kNone, 1, tree);
    return ReplyDocumentStatus::Read;
}

ReplyDocumentStatus ReadReply(std::string_view text, ReplyTree& tree)
{
    return ReadPlainReply(text, tree) ? ReplyDocumentStatus::Read : ReadReplyDocument(text, tree);
}
