// Shared helpers of the control-core tests: reply packets as devices send them (from
// tests/support/device_replies.h), a private ModelName.ini in a program folder of the test's
// own, and a receiver for the log datagrams.
#pragma once

#include "base/log.h"
#include "base/program_paths.h"
#include "base/wide_text.h"
#include "protocol/cipher.h"
#include "protocol/msg_header.h"
#include "tests/support/device_replies.h"
#include "tests/support/loopback_receiver.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace core_test {

using namespace device_replies;

// The same packet as a byte array that PostCtrlMsg may own.
inline std::uint8_t* ToQueuePayload(const MAC_PACKET_T& packet)
{
    auto* bytes = new std::uint8_t[sizeof(MAC_PACKET_T)];
    std::memcpy(bytes, &packet, sizeof(MAC_PACKET_T));
    return bytes;
}

// Gives the program files of its own for one test: a temporary folder stands in for the folder
// of the executable, so the test writes its config/ModelName.ini there and never the build's,
// which the program and the demo read.
class ModelNameIniFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/lanseeker-core-tests-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_path = m_dir / "config" / "ModelName.ini";
        std::filesystem::create_directories(m_path.parent_path());
        SetModuleDirForTesting(Utf8ToUtf16Lossy(m_dir.string()));
    }

    void TearDown() override
    {
        SetModuleDirForTesting(u"");
        std::error_code ignored;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ignored);
    }

    // Written to a new file and renamed over the old one, as an editor or installer would.
    void WriteIni(const std::string& text)
    {
        const std::filesystem::path temporary = m_path.string() + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << text;
        }
        std::filesystem::rename(temporary, m_path);
    }

    void RemoveIni() { std::filesystem::remove(m_path); }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_path;
};

using LogReceiver = LoopbackReceiver;

} // namespace core_test
