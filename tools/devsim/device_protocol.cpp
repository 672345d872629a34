// Request decoding and reply encoding for the simulated devices.
#include "tools/devsim/device_protocol.h"

#include "protocol/cipher.h"
#include "protocol/msg_header.h"

#include <tinyxml2.h>

#include <algorithm>

namespace {

// Only <, > and & are escaped, which is enough for element text. Quotes pass through unchanged.
void AppendEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
}

// For example, indent "\t", name "Type" and value "a&b" append "\t<Type>a&amp;b</Type>\r\n".
void AppendElement(std::string& out, std::string_view indent, std::string_view name, std::string_view value)
{
    out.append(indent).append("<").append(name).append(">");
    AppendEscaped(out, value);
    out.append("</").append(name).append(">\r\n");
}

} // namespace

// Every "Item" value, in document order, with duplicates kept.
std::vector<std::string> SimRequest::Items() const
{
    std::vector<std::string> items;
    for (const auto& [name, value] : params) {
        if (name == "Item")
            items.push_back(value);
    }
    return items;
}

// Takes the first param with that name. A missing param and an empty one both give "".
std::string SimRequest::Param(std::string_view name) const
{
    const auto found = std::find_if(params.begin(), params.end(), [&](const auto& p) { return p.first == name; });
    return found == params.end() ? std::string() : found->second;
}

// A payload whose header does not read gives 0, and so does one whose id really is 0.
std::uint16_t RequestId(const std::uint8_t* payload, std::size_t length)
{
    HeaderFields header;
    return ReadMsgHeader(payload, length, header) ? header.id : 0;
}

bool DecodeRequest(
    const std::uint8_t* payload, std::size_t length, std::u16string_view keyString, SimRequest& out, std::string& error)
{
    HeaderFields header;
    if (!ReadMsgHeader(payload, length, header)) {
        error = "no message header";
        return false;
    }
    // `out` is reset only after the header has read, so a header failure leaves it as it was.
    out = SimRequest{};
    out.id = header.id;
    // The length claimed by the header is capped at the bytes actually present after the header.
    const std::size_t bodyLength = std::min<std::size_t>(header.bodyLength, length - kMsgHeaderSize);
    std::vector<std::uint8_t> body(payload + kMsgHeaderSize, payload + kMsgHeaderSize + bodyLength);
    // The trailing zero lets Parse treat the body as a C string. Decryption works in place, on the
    // first bodyLength bytes.
    body.push_back(0);
    // Bodies of version 1 or lower are parsed as plain text.
    if (header.version >= 2 && DecryptPayload(body.data(), body.data(), keyString, static_cast<int>(bodyLength)) != 0) {
        error = "body does not decrypt";
        return false;
    }
    // Texts are taken as they are on the wire: a device does not turn "&amp;" back into "&", and
    // a record of what arrived must show what the sender escaped and what it did not.
    tinyxml2::XMLDocument document(false);
    if (document.Parse(reinterpret_cast<const char*>(body.data())) != tinyxml2::XML_SUCCESS) {
        error = "body is not XML (wrong key?)";
        return false;
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    // Anything but a root element named Msg is refused.
    if (!root || std::string_view(root->Name()) != "Msg") {
        error = "root is not Msg";
        return false;
    }
    // A missing or empty Type leaves `type` empty.
    if (const auto* type = root->FirstChildElement("Type"); type && type->GetText())
        out.type = type->GetText();
    if (const auto* params = root->FirstChildElement("Params")) {
        // Children are kept in order, and an element without text gives an empty value.
        for (const auto* child = params->FirstChildElement(); child; child = child->NextSiblingElement())
            out.params.emplace_back(child->Name(), child->GetText() ? child->GetText() : "");
    }
    return true;
}

std::vector<std::uint8_t> EncodeReply(
    std::uint16_t id, std::string_view type, const XmlParams& params, std::u16string_view keyString, bool withIvHeader)
{
    std::string text = "<Msg>\r\n";
    AppendElement(text, "\t", "Type", type);
    AppendElement(text, "\t", "Protocal", "2.0");
    text += "\t<Params>\r\n";
    for (const auto& [name, value] : params)
        AppendElement(text, "\t\t", name, value);
    text += "\t</Params>\r\n</Msg>\r\n";

    // Room for the zero padding the cipher reads, the IV prefix and the terminator it writes.
    std::vector<std::uint8_t> plain(text.size() + 16 + 1, 0);
    std::copy(text.begin(), text.end(), plain.begin());
    // The buffer is sized for the largest case and then cut down to the length the cipher reports.
    std::vector<std::uint8_t> payload(kMsgHeaderSize + plain.size() + kEnvelopePrefixSize, 0);
    int bodyLength = 0;
    EncryptPayload(plain.data(), payload.data() + kMsgHeaderSize, keyString, &bodyLength, withIvHeader);
    // The id is ORed with kSentVersionBits, so the header word carries both the version bits and
    // the message id.
    WriteMsgHeader(
        payload.data(), static_cast<std::uint16_t>(kSentVersionBits | id), static_cast<std::uint16_t>(bodyLength));
    payload.resize(kMsgHeaderSize + static_cast<std::size_t>(bodyLength));
    return payload;
}
