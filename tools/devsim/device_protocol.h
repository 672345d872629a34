// The device side of the wire protocol: decrypting and reading requests, writing replies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using XmlParams = std::vector<std::pair<std::string, std::string>>;

struct SimRequest {
    std::uint16_t id = 0;
    std::string type; // "Msg"/"Type"
    XmlParams params; // the children of "Params" in document order, "Item" ones included
    std::vector<std::string> Items() const;
    std::string Param(std::string_view name) const;
};

// Reads header and body of a request payload; a body of version 2 or more is decrypted with
// `keyString` first. Element texts are kept raw, entities and all. False with the reason in `error`.
bool DecodeRequest(const std::uint8_t* payload, std::size_t length, std::u16string_view keyString, SimRequest& out,
    std::string& error);
// Only the message id, or 0 for a payload without the header magic.
std::uint16_t RequestId(const std::uint8_t* payload, std::size_t length);

// Header (version 2) and encrypted body of a reply whose XML has the given type and params.
std::vector<std::uint8_t> EncodeReply(
    std::uint16_t id, std::string_view type, const XmlParams& params, std::u16string_view keyString, bool withIvHeader);
