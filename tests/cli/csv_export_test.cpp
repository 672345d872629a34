// The command line's CSV is the window's export, byte for byte, with quotes doubled.
#include "tools/cli/csv_export.h"

#include <gtest/gtest.h>

TEST(CsvExport, HeaderOnlyForNoDevices)
{
    EXPECT_EQ(FormatExportCsv({}), "ID,\"IP\",\"MAC\",\"MODEL\",\"ROOM\",\"FIRMWARE\"\r\n");
}

TEST(CsvExport, RowsNumberedFromOneWithQuotesDoubledAndUtf8Kept)
{
    const std::string csv = FormatExportCsv({
        {"198.18.1.1", "025E00000101", "SIM \"Pro\"", "01, 02", "113.30.10.114"},
        {"198.18.1.2", "025E00000102", "Tür", "", "1.0"},
    });
    EXPECT_EQ(csv,
        "ID,\"IP\",\"MAC\",\"MODEL\",\"ROOM\",\"FIRMWARE\"\r\n"
        "1,\"198.18.1.1\",\"025E00000101\",\"SIM \"\"Pro\"\"\",\"01, 02\",\"113.30.10.114\"\r\n"
        "2,\"198.18.1.2\",\"025E00000102\",\"T\xC3\xBCr\",\"\",\"1.0\"\r\n");
}
