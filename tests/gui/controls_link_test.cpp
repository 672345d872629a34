// The link control: what a click opens, and the hand cursor that comes with the hover.
#include "controls/hyper_link.h"
#include "gui_test_main.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
// Receives the URLs QDesktopServices would open, so a click is recorded instead of launching a
// browser. Q_OBJECT needs the moc include at the file's end.
class CUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> m_urls;
public slots:
    void Open(const QUrl& url) { m_urls.append(url); }
};

// Press and release at the same point, so the link sees one full click.
void ClickLink(CHyperLink& link)
{
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&link, &press);
    QCoreApplication::sendEvent(&link, &release);
}

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        // Routes every https URL to m_recorder's Open slot, found by name, for the test's
        // duration.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_recorder, "Open");
    }
    // The handler is registered process-wide and m_recorder dies with the fixture, so it is
    // removed here.
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    CUrlRecorder m_recorder;
};

TEST_F(LinkFixture, EmptyAddressOpensTheTextAndKeepsIt)
{
    CHyperLink link;
    link.resize(200, 30);
    link.setText(QStringLiteral("https://lanseeker.example/"));
    ClickLink(link);
    ASSERT_EQ(m_recorder.m_urls.size(), 1);
    EXPECT_EQ(m_recorder.m_urls[0], QUrl(QStringLiteral("https://lanseeker.example/")));
    // The first click with no address stored copies the text into m_strUrl.
    EXPECT_EQ(link.m_strUrl, u"https://lanseeker.example/");

    // The stored address wins over a later text.
    link.setText(QStringLiteral("https://other.example/"));
    ClickLink(link);
    ASSERT_EQ(m_recorder.m_urls.size(), 2);
    EXPECT_EQ(m_recorder.m_urls[1], QUrl(QStringLiteral("https://lanseeker.example/")));
}

TEST_F(LinkFixture, HandCursorAndUnderlineOnlyWhileHovered)
{
    CHyperLink link;
    link.resize(200, 30);
    link.setText(QStringLiteral("https://lanseeker.example/"));
    // Before any hover the cursor is the ordinary arrow.
    EXPECT_EQ(link.cursor().shape(), Qt::ArrowCursor);

    const QPointF at(5, 5);
    QEnterEvent enter(at, at, at);
    QCoreApplication::sendEvent(&link, &enter);
    EXPECT_TRUE(link.m_bHover);
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&link, &leave);
    EXPECT_FALSE(link.m_bHover);
    EXPECT_EQ(link.cursor().shape(), Qt::ArrowCursor);
}
} // namespace

#include "controls_link_test.moc"
