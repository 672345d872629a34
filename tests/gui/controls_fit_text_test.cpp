// Shortening of list cell texts: the "..." rule on a fixed-width measure, and with a real font.
#include "controls/fit_text.h"
#include "gui_test_main.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <ostream>

namespace {
// Ten pixels per UTF-16 unit keeps the expected results easy to work out by hand.
int TenPixelsPerUnit(const QString& text)
{
    return static_cast<int>(text.size()) * 10;
}

struct FIT_CASE_T {
    const char* szName;
    QString text;
    int nWidth;
    int nMargin;
    QString expected;
};

// Cases print by name in test lists and failure messages, not as bytes.
void PrintTo(const FIT_CASE_T& c, std::ostream* os)
{
    *os << c.szName;
}

class FitTextCases : public ::testing::TestWithParam<FIT_CASE_T> { };

TEST_P(FitTextCases, ShortensAsTheRuleSays)
{
    const FIT_CASE_T& c = GetParam();
    EXPECT_EQ(FitTextToWidth(&TenPixelsPerUnit, c.text, c.nWidth, c.nMargin), c.expected);
}

const QString kTwoFaces = QString::fromUtf16(u"\U0001F600\U0001F600");

INSTANTIATE_TEST_SUITE_P(Table, FitTextCases,
    ::testing::Values(FIT_CASE_T{"EmptyStaysEmpty", QString(), 0, 4, QString()},
        FIT_CASE_T{"FitsWithRoomToSpare", QStringLiteral("abc"), 35, 4, QStringLiteral("abc")},
        // 30 + 4 is not less than 34: the text no longer counts as fitting.
        FIT_CASE_T{"ExactlyFullDoesNotFit", QStringLiteral("abc"), 34, 4, QStringLiteral("a...")},
        // Keeps the longest head whose width + 30 + 4 is below 80: four characters.
        FIT_CASE_T{"KeepsAsManyLeadingCharactersAsFit", QStringLiteral("abcdefghij"), 80, 4, QStringLiteral("abcd...")},
        FIT_CASE_T{"OneCharacterAlwaysRemains", QStringLiteral("abcdefghij"), 5, 4, QStringLiteral("a...")},
        FIT_CASE_T{"SingleCharacterThatDoesNotFit", QStringLiteral("x"), 5, 4, QStringLiteral("x...")},
        FIT_CASE_T{"ZeroWidthColumn", QStringLiteral("198.18.0.1"), 0, 4, QStringLiteral("1...")},
        // A character outside the basic plane is never cut in half.
        FIT_CASE_T{"SurrogatePairStaysWhole", kTwoFaces, 10, 4, QString::fromUtf16(u"\U0001F600...")}),
    [](const ::testing::TestParamInfo<FIT_CASE_T>& testInfo) { return std::string(testInfo.param.szName); });

QFontMetrics ArialMetrics(int pixels)
{
    EnsureApplication();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    return QFontMetrics(font);
}

TEST(FitTextWithFont, ShortenedTextFitsTheColumn)
{
    const QFontMetrics metrics = ArialMetrics(18);
    const QString text = QStringLiteral("An exceptionally long model name");
    const int width = metrics.horizontalAdvance(text) / 2;

    const QString shown = FitTextToWidth(metrics, text, width, 4);
    ASSERT_TRUE(shown.endsWith(QStringLiteral("...")));
    EXPECT_TRUE(text.startsWith(shown.chopped(3)));
    EXPECT_LT(metrics.horizontalAdvance(shown) + 4, width + metrics.horizontalAdvance(QStringLiteral("...")));
    EXPECT_EQ(FitTextToWidth(metrics, QStringLiteral("IPC"), width, 4), QStringLiteral("IPC"));
}

TEST(ElideWithDots, CaptionsEndInThreeDotsAndKeepWhatFits)
{
    const QFontMetrics metrics = ArialMetrics(20);
    const QString caption = QStringLiteral("Setting device configurations");
    const int full = metrics.horizontalAdvance(caption);

    EXPECT_EQ(ElideWithDots(metrics, caption, full), caption) << "a caption exactly as wide as its room fits";
    for (const int width : {full - 1, full / 2, 1}) {
        SCOPED_TRACE(width);
        const QString shown = ElideWithDots(metrics, caption, width);
        ASSERT_TRUE(shown.endsWith(QStringLiteral("...")));
        EXPECT_FALSE(shown.contains(QChar(0x2026)));
        EXPECT_TRUE(caption.startsWith(shown.chopped(3)));
        EXPECT_GE(shown.size(), 4);
        if (shown.size() > 4) {
            EXPECT_LE(metrics.horizontalAdvance(shown), width);
        }
    }
}
} // namespace
