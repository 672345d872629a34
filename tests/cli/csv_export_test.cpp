// The command line's CSV: the window's header and line writer (whose quoting is tested with it),
// rows numbered from one, the devices' UTF-8 texts kept.
#include "tools/cli/csv_export.h"

#include <gtest/gtest.h>

TEST(CsvExport, HeaderOnlyForNoDevices)
{
    EXPECT_EQ(FormatExportCsv({}), "ID,\"IP\",\"MAC\",\"MODEL\",\"ROOM\",\"FIRMWARE\"\r\n");
}

TEST(CsvExport, RowsNumberedFromOneAndUtf8Kept)
{
    const std::string csv = FormatExportCsv({
        {"198.18.1.1", "025E00000101", "SIM Pro", "0102", "113.30.10.114"},
        {"198.18.1.2", "025E00000102", "Tür", "", "1.0"},
    });
    EXPECT_EQ(csv,
        "ID,\"IP\",\"MAC\",\"MODEL\",\"ROOM\",\"FIRMWARE\"\r\n"
        "1,\"198.18.1.1\",\"025E00000101\",\"SIM Pro\",\"0102\",\"113.30.10.114\"\r\n"
        "2,\"198.18.1.2\",\"025E00000102\",\"T\xC3\xBCr\",\"\",\"1.0\"\r\n");
}
