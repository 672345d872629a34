// Fixed-size records that cross the wire protocol, the control core and the windows.
#pragma once

#include <cstdint>
#include <string>

// Request of a Discover.
struct DISCOVER_MSG_T {
    std::int32_t nMsgSeq;
    char16_t szProtocal[16];
    char16_t szType[12];
    char16_t szDeviceID[24];
    char16_t szExtension[12];
    char16_t szFlag[12];
};

// Request of an Authenticate; nType 0 selects "Web".
struct AUTHENTICATE_MSG_T {
    std::int32_t nType;
    char16_t szUser[64];
    char16_t szPwd[64];
    char16_t szUUID[64];
};

// Request of a RemoteControl: szType is the command ("Reboot" or "ResetToFactory").
struct REMOTE_CONTROL_MSG_T {
    char16_t szProtocal[16];
    char16_t szType[16];
    char16_t szItem[8][32];
};

// Device description from a DiscoverAck.
struct DISCOVER_ACK_T {
    std::int32_t nMsgSeq;
    char16_t szProtocal[16];
    char16_t szType[12];
    char16_t szDeviceID[24];
    char16_t szExtension[12];
    char16_t szIP[16];
    char16_t szFW[16];
    char16_t szDeviceName[64];
    char16_t szRTSP[128];
    char16_t szFlag[12];
    char16_t szDiscoverMethod[12];
    char16_t szDeviceCode[12];
    char16_t szMAC[20];
    char16_t szModel[64];
};

struct CONFIG_MODULE_T {
    char16_t szItem[32][96];
};

// A configuration as a list of items: the ReportConfig reply, and the request of
// RequestConfig (keys) and UpdateConfig ("key=value").
struct REPORT_CONFIG_MSG_T {
    char16_t szProtocal[16];
    CONFIG_MODULE_T module;
};

// Acknowledgement of a device; szResult "OK" means success.
struct DEVICE_ACK_T {
    char16_t szProtocal[16];
    char16_t szMsgID[32];
    char16_t szMsgCRC[32];
    char16_t szResult[32];
    char16_t szInfo[256];
};

// AuthenticateAck; nResult 0 accepts the user.
struct COMMON_ACK_T {
    std::int32_t nResult;
    char16_t szUUID[64];
    char16_t szDesc[256];
};

// One row of the device table, linked in first-seen order.
struct DEVICE_ITEM_T {
    char16_t szIP[16];
    char16_t szMAC[20];
    // As wide as the DiscoverAck's model field (a mend: 24 units blanked every longer name, so
    // models that differ only after 23 characters could not be told apart).
    char16_t szModel[64];
    char16_t szDeviceID[12];
    char16_t szFirmware[64];
    DEVICE_ITEM_T* pNext;
    // The whole model name when it does not fit szModel, which then holds it cut (a mend: a
    // longer name was blanked). Set and read through SetModelText and ModelText.
    std::u16string strLongModel;
};
