// The export read back by a real spreadsheet: LibreOffice, headless, opens the CSV with formulas
// evaluated and writes every cell out again as shown. A device text that looks like a formula
// must come back as text, not as what the formula computes.
#include "tools/cli/csv_export.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The cells of one CSV line: fields split at commas outside double quotes, "" inside them one ".
std::vector<std::string> SplitCsvLine(const std::string& line)
{
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"')
            cells.back() += line[++i];
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            cells.emplace_back();
        else if (c != '\r')
            cells.back() += c;
    }
    return cells;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(CsvSpreadsheet, FormulaLikeDeviceTextsStayText)
{
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    char pattern[] = "/tmp/lanseeker-csv-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string hyperlink = "=HYPERLINK(\"http://x\",\"y\")";
    std::ofstream(folder / "devices.csv", std::ios::binary)
        << FormatExportCsv({{"198.18.0.5", "025E00000001", hyperlink, "=1+1", "@SUM(1,2)"}});

    // Import: comma, double quote, UTF-8, from line 1, formulas evaluated (the last option), as
    // a user's spreadsheet may well be set. Export: every cell as shown.
    const std::string command = "cd '" + folder.string()
        + "' && timeout 120 soffice --headless"
          " -env:UserInstallation=file://"
        + folder.string()
        + "/profile"
          " --infilter='CSV:44,34,76,1,,0,false,true,false,false,false,-1,true'"
          " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true'"
          " --outdir out devices.csv >soffice.log 2>&1";
    const int status = std::system(command.c_str());
    const std::string shown = ReadFile(folder / "out" / "devices.csv");
    const std::string log = ReadFile(folder / "soffice.log");
    std::filesystem::remove_all(folder);
    ASSERT_EQ(status, 0) << command << "\n" << log;

    std::istringstream lines(shown);
    std::string header;
    std::string row;
    std::getline(lines, header);
    std::getline(lines, row);
    const std::vector<std::string> cells = SplitCsvLine(row);
    ASSERT_EQ(cells.size(), 6u) << shown;
    EXPECT_EQ(cells[3], "'" + hyperlink);
    EXPECT_EQ(cells[4], "'=1+1");
    EXPECT_EQ(cells[5], "'@SUM(1,2)");
}
