// A device's web page: the address Browser opens, and the message when nothing can open it.
#include "gui_test_main.h"
#include "settings/device_web_page.h"
#include "tests/support/modal_script.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DeviceWebPage, AddressIsCutToItsBufferAndAFailureShowsIt)
{
    EnsureApplication();
    EXPECT_EQ(DeviceWebAddress(u"198.18.1.10"), u"http://198.18.1.10/");
    EXPECT_EQ(DeviceWebAddress(std::u16string(200, u'9')).size(), 127u);

    // The offscreen platform has nothing that opens a web page, as a machine without a browser.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "a desktop here could really open the page";
    CModalScript script;
    script.AnswerMessage(true);
    EXPECT_FALSE(OpenDeviceWebPage(u"198.18.1.10"));
    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(script.m_shown.size(), 1u);
    EXPECT_EQ(script.m_shown[0], (SHOWN_MESSAGE_T{u"No web browser could open http://198.18.1.10/.", u"Browser", 48}));
}

} // namespace
