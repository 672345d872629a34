// Image and check buttons: the image per state, hover and leave, the toggle on press, the
// caption offset, and a missing image file.
#include "controls/check_button.h"
#include "controls/img_button.h"
#include "gui_test_main.h"

#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Two solid colours for the inactive and active image files, so one pixel tells which image is
// drawn.
const QColor kInactiveColor(200, 30, 30);
const QColor kActiveColor(30, 160, 60);
// Fills the canvas before rendering; any pixel still this colour was not painted by the control.
const QColor kSentinel(255, 0, 255);

class ButtonFixture : public ::testing::Test {
protected:
    // Each test gets its own temporary directory, and both 60 x 30 images are written there before
    // any button loads them.
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(m_dir.isValid());
        m_inactive = WriteSolidImage(QStringLiteral("inactive.png"), kInactiveColor);
        m_active = WriteSolidImage(QStringLiteral("active.png"), kActiveColor);
    }

    // Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
    // returning void; the caller still gets the path.
    std::u16string WriteSolidImage(const QString& name, const QColor& color)
    {
        QImage image(60, 30, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path.toStdU16String();
    }

    // A path inside the temporary directory that is never written, for the missing-file cases.
    std::u16string Missing() const { return m_dir.filePath(QStringLiteral("missing.png")).toStdU16String(); }

    QTemporaryDir m_dir;
    std::u16string m_inactive;
    std::u16string m_active;
};

// Renders only what the control itself paints over a canvas filled with kSentinel.
QImage RenderOverSentinel(QWidget& widget)
{
    QImage canvas(widget.size(), QImage::Format_ARGB32);
    canvas.fill(kSentinel);
    // Passing no render flags leaves out the window background, so only the control's own painting
    // lands on the sentinel.
    widget.render(&canvas, QPoint(), QRegion(), QWidget::RenderFlags());
    return canvas;
}

void SendEnter(QWidget& widget)
{
    const QPointF point(3, 3);
    QEnterEvent enter(point, point, point);
    QCoreApplication::sendEvent(&widget, &enter);
}

void SendLeave(QWidget& widget)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &leave);
}

void SendMouse(QWidget& widget, QEvent::Type type, QPointF at)
{
    // A press reports the left button as held; the release reports no button held, as a real
    // release does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// Horizontal centre of the dark caption pixels on a white canvas.
double CaptionCentre(const QImage& image)
{
    // left starts past the last column and right before the first, so any dark pixel moves both.
    // Dark pixels from x 40 to 110 give 75; a canvas with none gives -1.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < 0 ? -1.0 : (left + right) / 2.0;
}

TEST_F(ButtonFixture, HoverShowsTheActiveImageAndLeaveTheInactiveOne)
{
    CImgButton button;
    button.resize(60, 30);
    button.SetInactiveImage(m_inactive);
    button.SetActiveImage(m_active);

    // (30, 15) is the centre of the 60 x 30 image.
    EXPECT_EQ(button.grab().toImage().pixelColor(30, 15), kInactiveColor);
    SendEnter(button);
    EXPECT_TRUE(button.IsHover());
    EXPECT_EQ(button.grab().toImage().pixelColor(30, 15), kActiveColor);
    SendLeave(button);
    EXPECT_EQ(button.grab().toImage().pixelColor(30, 15), kInactiveColor);
}

TEST_F(ButtonFixture, DisabledButtonNeverShowsItsHoverImage)
{
    CImgButton logo;
    logo.resize(60, 30);
    logo.SetInactiveImage(m_inactive);
    logo.SetActiveImage(m_active);
    logo.setEnabled(false);
    SendEnter(logo);
    EXPECT_EQ(logo.grab().toImage().pixelColor(30, 15), kInactiveColor);
}

TEST_F(ButtonFixture, ImageIsDrawnUnscaledAtTheTopLeft)
{
    CImgButton button;
    // The button is larger than the image so the uncovered strip can be seen.
    button.resize(90, 40); // larger than the 60 x 30 image
    button.SetInactiveImage(m_inactive);
    const QImage shot = RenderOverSentinel(button);
    EXPECT_EQ(shot.pixelColor(59, 29), kInactiveColor);
    // x 60 and y 30 lie just past the image's right and bottom edges; sentinel there shows the
    // image was not stretched to 90 x 40.
    EXPECT_EQ(shot.pixelColor(60, 10), kSentinel);
    EXPECT_EQ(shot.pixelColor(10, 30), kSentinel);
}

TEST_F(ButtonFixture, TextOffsetMovesTheCentredCaptionByHalfTheOffset)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(18);
    auto centreWithOffset = [&](int offset) {
        CImgButton button;
        button.resize(150, 39);
        button.setFont(font);
        button.setText(QStringLiteral("Update"));
        // The offset is written straight into the member, then the button is rendered onto white
        // so CaptionCentre can find the dark text.
        button.m_nTextOffset = offset;
        QImage canvas(button.size(), QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        button.render(&canvas);
        return CaptionCentre(canvas);
    };
    // plain must be positive, so the caption really drew dark pixels. An offset of 26 then moves
    // the centre by 13, within a pixel.
    const double plain = centreWithOffset(0);
    ASSERT_GT(plain, 0);
    EXPECT_NEAR(centreWithOffset(26) - plain, 13.0, 1.0);
}

TEST_F(ButtonFixture, MissingImageLeavesTheImageButtonUnpaintedAndWorking)
{
    CImgButton button;
    button.resize(60, 30);
    button.SetInactiveImage(Missing());
    // An empty active path joins the missing inactive file: nothing may be painted, hovered or
    // not, and the button must still give one click.
    button.SetActiveImage(u"");
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });

    for (const bool hover : {false, true}) {
        if (hover)
            SendEnter(button);
        const QImage shot = RenderOverSentinel(button);
        EXPECT_EQ(shot.pixelColor(0, 0), kSentinel) << "hover " << hover;
        EXPECT_EQ(shot.pixelColor(59, 29), kSentinel) << "hover " << hover;
    }
    SendMouse(button, QEvent::MouseButtonPress, QPointF(30, 15));
    SendMouse(button, QEvent::MouseButtonRelease, QPointF(30, 15));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonFixture, MissingImageGivesTheCheckButtonItsOrdinaryBackground)
{
    CCheckButton check;
    check.resize(60, 30);
    check.m_strUncheckedImage = Missing();
    check.m_strCheckedImage = Missing();
    // With no image to draw, the corner must show the palette's window colour, and the press must
    // still toggle.
    const QColor window = check.palette().color(QPalette::Window);
    EXPECT_EQ(RenderOverSentinel(check).pixelColor(5, 5), window);
    SendMouse(check, QEvent::MouseButtonPress, QPointF(30, 15));
    EXPECT_TRUE(check.m_bChecked);
}

TEST_F(ButtonFixture, CheckButtonTogglesOnEveryPress)
{
    CCheckButton check;
    check.resize(60, 30);
    check.m_strUncheckedImage = m_inactive;
    check.m_strCheckedImage = m_active;
    int clicks = 0;
    QObject::connect(&check, &QAbstractButton::clicked, [&clicks] { ++clicks; });

    SendMouse(check, QEvent::MouseButtonPress, QPointF(30, 15));
    // The state is checked between press and release, so it must already have flipped.
    EXPECT_TRUE(check.m_bChecked) << "the state flips on the press, before the release";
    EXPECT_EQ(check.grab().toImage().pixelColor(30, 15), kActiveColor);
    SendMouse(check, QEvent::MouseButtonRelease, QPointF(30, 15));
    EXPECT_EQ(clicks, 1);

    SendMouse(check, QEvent::MouseButtonPress, QPointF(30, 15));
    EXPECT_FALSE(check.m_bChecked);
    EXPECT_EQ(check.grab().toImage().pixelColor(30, 15), kInactiveColor);
    // Released after dragging off: no click, but the toggle stays.
    SendMouse(check, QEvent::MouseButtonRelease, QPointF(200, 200));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(check.m_bChecked);
}
} // namespace
