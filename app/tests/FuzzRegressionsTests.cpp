// Settings files found by fuzzing the settings readers, kept as they were found.
#include "app/AppSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

// A rectangle whose width and height (right - left + 1, bottom - top + 1) can be
// counted in its own integers; taken from the edges alone, without overflow.
::testing::AssertionResult Consistent(const QRect& r)
{
    const auto fits = [](std::int64_t span) { return span >= INT32_MIN && span + 1 <= INT32_MAX; };
    if (fits(std::int64_t(r.right()) - r.left()) && fits(std::int64_t(r.bottom()) - r.top()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "edges overflow: left " << r.left() << " right " << r.right()
                                         << " top " << r.top() << " bottom " << r.bottom();
}

// Integers at the ends of the 32-bit range in the rectangle values overflowed while
// the rectangles were built (left + width) or later measured (right - left).
TEST(SettingsFuzzRegressions, ExtremeRectangleValuesKeepTheirEdges)
{
    const char* const files[] = {
        "[Main]\nDataPanel-Left=2147483647\n",
        "[Main]\nDataPanel-Top=2147483647\nDataPanel-Height=2147483647\n",
        "[Main]\nWidth=-2147483648\n",
        "[Main]\nLeft=-2147483648\nWidth=-2147483648\nTop=2147483647\nHeight=2\n",
    };
    QTemporaryDir dir;
    int n = 0;
    for (const char* content : files) {
        SCOPED_TRACE(content);
        // A new file each time: the settings class caches what it parsed per file.
        const QString fileName = dir.filePath(QStringLiteral("settings%1.conf").arg(++n));
        {
            QFile file(fileName);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        TAppSettings values;
        values.WindowBounds = QRect(24, 32, 1200, 800);
        platform::TSettingsStore store(fileName, QStringLiteral("Main"));
        ReadAppSettings(store, values);
        EXPECT_TRUE(Consistent(values.DataPanelFloatRect));
        EXPECT_TRUE(Consistent(values.WindowBounds));
    }
}

} // namespace
